#!/bin/sh
# Shared set-up of run.sh and test.sh: installs the missing Debian packages of PURPOSE (run or
# test, see packages.sh), configures and builds in build/ (which also lays out the data folder
# build/Bd/). The targets after PURPOSE are built; without any, everything is.
#
#   scripts/setup.sh run|test [TARGET...]
set -eu
[ "$#" -ge 1 ] || { echo "usage: $0 run|test [TARGET...]" >&2; exit 2; }
purpose=$1
shift

cd "$(dirname "$0")/.."
./scripts/packages.sh "$purpose"

# The stamp is written only after a configure that succeeded, so a configure that failed (a
# package missing at the time, say) is run again on the next call.
stamp=build/.configured
if [ ! -f "$stamp" ] || [ ! -f build/CMakeCache.txt ] || [ ! -f build/Makefile ]; then
    rm -f "$stamp"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    touch "$stamp"
fi
if [ "$#" -gt 0 ]; then
    cmake --build build -j"$(nproc)" --target "$@"
else
    cmake --build build -j"$(nproc)"
fi
