#!/bin/sh
# The Debian packages each purpose needs, each listed here once, and their installation:
#
#   scripts/packages.sh run       build and run the program (./run.sh)
#   scripts/packages.sh test      build and run the test suite and the benchmark (./test.sh)
#   scripts/packages.sh package   build the Debian package (packaging/build-deb.sh)
#   scripts/packages.sh windows   build the Windows program and prove it under Wine
#                                 (packaging/windows/build-windows.sh, test-wine.sh)
#   scripts/packages.sh shots     make the user's guide's pictures (docs/shots/make-shots.sh)
#
# Only what is missing is installed, without recommended packages; apt-get runs through sudo
# when not run as root. The running list holds no database server and starts no service.
set -eu

# Building and running: compiler and build tools, Qt with its SQL drivers and Russian texts, the
# libraries the store and the exports link (libsodium hashes the operator's password, ReadStat
# writes the SPSS and Stata files), the
# fonts the windows are drawn in, and Python 3, which turns the pictures into pixels at build time.
# zlib's minizip unpacks the XLSX and ODS personnel lists the register is loaded from.
RUNNING="g++ make cmake pkg-config python3
    qt6-base-dev qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-psql
    libsqlite3-dev libpq-dev libxlsxwriter-dev zlib1g-dev libsodium-dev libreadstat-dev libminizip-dev
    fonts-liberation2 fonts-dejavu-core"

# Testing adds the PostgreSQL server the server tests start clusters of, the readers the tests
# check documents with (poppler's pdftotext/pdfinfo, openpyxl, the sqlite3 shell, PSPP for the
# SPSS files and pandas for the Stata files, which PSPP does not read), the compiler cache, and for
# the benchmark and screen checks an X server of its own with the X11 headers; gdb's gcore takes
# the core images the password's memory test searches.
TESTING="$RUNNING
    postgresql poppler-utils python3-openpyxl sqlite3 pspp python3-pandas ccache
    xvfb xauth libx11-dev gdb"

# Packaging adds dpkg-dev (dpkg-buildflags, dpkg-shlibdeps) and file, which CPack's Debian
# generator uses to find the programs whose libraries become dependencies.
PACKAGING="$RUNNING
    dpkg-dev file"

# Windows adds the MinGW-w64 cross compiler, Ninja and the tools the cross kit's sources need
# (dpkg-dev for apt-get source, Tcl for SQLite's amalgamation, Perl for OpenSSL and Qt, the
# autotools for libsodium, whose source package has no configure script), NSIS and
# zip for the installer and the portable folder, and for the Wine test Wine (64-bit; Debian's
# "wine" runs it) in an X server of its own with xdotool and ImageMagick's screenshots, the
# document readers and the sqlite3 shell, a Russian locale, the PostgreSQL server the seat
# test starts a cluster of (with a certificate made by openssl), and PSPP, which reads the .sav
# the kit's ReadStat writes under Windows.
WINDOWS="$RUNNING
    g++-mingw-w64-x86-64-posix ninja-build dpkg-dev tcl perl autoconf automake libtool qt6-base-dev-tools
    nsis zip unzip
    wine wine64 xvfb xauth xdotool imagemagick poppler-utils python3-openpyxl sqlite3 locales
    postgresql openssl pspp"

# The guide's pictures: the running list, and an X server of its own, xdotool that drives the
# program as a person would, ImageMagick's import that takes the windows, and the sqlite3 shell
# that fills the pictures' register.
SHOTS="$RUNNING
    xvfb xauth xdotool imagemagick sqlite3"

usage() { echo "usage: $0 run|test|package|windows|shots" >&2; exit 2; }

[ "$#" -eq 1 ] || usage
case "$1" in
    run) wanted=$RUNNING ;;
    test) wanted=$TESTING ;;
    package) wanted=$PACKAGING ;;
    windows) wanted=$WINDOWS ;;
    shots) wanted=$SHOTS ;;
    *) usage ;;
esac

missing=""
for package in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -n "$missing" ] || exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -qq
# shellcheck disable=SC2086 # the list is split into package names on purpose
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
