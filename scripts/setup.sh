#!/bin/sh
# Shared set-up of run.sh and test.sh: installs the missing Debian packages, configures and
# builds in build/ (which also lays out the data folder build/Bd/). Arguments name the targets
# to build; without any, everything is built.
set -eu

PACKAGES="g++ cmake make qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n fonts-liberation2 poppler-utils libxlsxwriter-dev libqt6sql6-psql postgresql python3-openpyxl sqlite3 libsqlite3-dev ccache xvfb libx11-dev"

missing=""
for package in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

cd "$(dirname "$0")/.."
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "$#" -gt 0 ]; then
    cmake --build build -j"$(nproc)" --target "$@"
else
    cmake --build build -j"$(nproc)"
fi
