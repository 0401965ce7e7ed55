#!/bin/sh
# Builds the Debian package ustoyan_<version>_<arch>.deb: configures a Release build of its own
# (build-deb/, or the folder given as the first argument) with Debian's hardening flags, builds
# what the package holds and runs CPack. The tests are not built there; ./test.sh runs them.
# Installs what packaging needs and is missing first (scripts/packages.sh package: what running
# needs, and dpkg-dev).
set -eu
cd "$(dirname "$0")/.."
folder=${1:-build-deb}

./scripts/packages.sh package

flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }

mkdir -p "$folder"
# The folder is a build product: git leaves it out without a change to the repository's lists.
[ -f "$folder/.gitignore" ] || echo '*' > "$folder/.gitignore"

cmake -S . -B "$folder" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
cmake --build "$folder" -j"$(nproc)" --target ustoyan ustoyan-bd install_files
(cd "$folder" && cpack -G DEB)
ls "$folder"/ustoyan_*.deb
