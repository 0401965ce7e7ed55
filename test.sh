#!/bin/sh
# Installs what testing needs and is missing, builds, and runs the whole test suite.
set -eu
cd "$(dirname "$0")"
./scripts/setup.sh test
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
