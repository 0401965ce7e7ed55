#!/bin/bash
# Builds the Windows program on Debian 12: a MinGW-w64 cross kit (Qt 6.4.2 and the libraries the
# program links, each from Debian's own source package), then ustoyan.exe and ustoyan-bd.exe with
# the project's CMake files, the program folder, an NSIS installer and a portable zip:
#
#   build-windows/ustoyan-<version>-setup.exe
#   build-windows/ustoyan-<version>-portable.zip
#
#   packaging/windows/build-windows.sh [--kit-only]
#
# Run as root (or through sudo): it installs the packages of purpose "windows" (scripts/packages.sh)
# and adds a deb-src entry beside the machine's own apt sources. The kit is built once into
# $USTOYAN_MINGW_KIT (default /var/cache/ustoyan-mingw), never into the tree; each of its parts
# is stamped when built, so a run after a failure resumes with the part that failed, and a later
# run only rebuilds the program. Its first build takes about an hour on two cores.
# The whole output is also logged to $USTOYAN_MINGW_KIT/build.log (each part's own build output
# to $USTOYAN_MINGW_KIT/logs/PART.log).
set -euo pipefail

TREE=$(cd "$(dirname "$0")/../.." && pwd)
KIT=${USTOYAN_MINGW_KIT:-/var/cache/ustoyan-mingw}
JOBS=${USTOYAN_MINGW_JOBS:-$(nproc)}
TRIPLET=x86_64-w64-mingw32
TOOLCHAIN=$TREE/packaging/windows/mingw-toolchain.cmake
PREFIX=$KIT/prefix       # zlib, SQLite, OpenSSL, libpq, minizip, libxlsxwriter, libsodium, ReadStat
QT=$KIT/qt               # qtbase for Windows
OUT=$TREE/build-windows

# The source packages, each pinned to one Debian version and the SHA-256 of its .dsc: apt checks
# the .dsc against the signed archive index, and dpkg-source each tarball against the .dsc. The
# versions are those of the main archive (bookworm and its point releases), which every mirror
# keeps; the security archive is not mirrored everywhere.
SOURCES=(
    "zlib 1:1.2.13.dfsg-1 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8"
    "sqlite3 3.40.1-2+deb12u2 ee3459ae9d00939741c7708fc1b8ce1bde12d8c3fb1dfa005bbbc8651d884e23"
    "openssl 3.0.20-1~deb12u2 a614474a2773c23b10c0d65f4eccbcf93fdac4749afb7c26d76e1b0340154d3d"
    "postgresql-15 15.18-0+deb12u1 d940b57dd029ef0712212164410fcb51854c883f3fc0c3a11486acdfd2ca5947"
    "libxlsxwriter 1.1.4-2 8e53fa5625ec415e16f62411036de83eed6ec93a3499c4e159d5b119dbbc81ba"
    "libsodium 1.0.18-1+deb12u1 2c23c57b5a9385dab5a1916014c9b5f2cdd7dadeb8a35b28c1bfb603ce7095c4"
    "qt6-base 6.4.2+dfsg-10 1b4b5c8610a553d4211fa81e268b1a3b0a6339ae5444fdb7e60d7616da651970"
    "minizip 1.1-8+deb12u1 1a518d106083cac24385382a34e0452b5a659919206a147a6f66d85d60adf135"
    "readstat 1.1.8-1 9e11a9f2c83f94caa75b0f9e79c115b43a98144341532045d6dbb739045b1df9"
)

say() { echo "[$(date +%H:%M:%S)] $*"; }
die() { say "FAILED: $*" >&2; exit 1; }

# ---------------------------------------------------------------------------------------------
# Machine set-up

ensure_deb_src() {
    local list=/etc/apt/sources.list.d/ustoyan-deb-src.sources
    [ -f "$list" ] && return 0
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # The same mirrors and suites as the machine's own entries, for sources.
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
    else
        local mirror
        mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
        {
            echo "Types: deb-src"
            echo "URIs: ${mirror:-http://deb.debian.org/debian}"
            echo "Suites: bookworm bookworm-updates"
            echo "Components: main"
            echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
            echo
            echo "Types: deb-src"
            echo "URIs: http://deb.debian.org/debian-security"
            echo "Suites: bookworm-security"
            echo "Components: main"
            echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        } >"$list"
    fi
    say "added $list"
    apt-get update -qq
}

# ---------------------------------------------------------------------------------------------
# The kit: each part is built once; its stamp records the source version it was built from.

stamp_of() { echo "$KIT/stamps/$1"; }
is_built() { [ -f "$(stamp_of "$1")" ] && [ "$(cat "$(stamp_of "$1")")" = "$2" ]; }

version_of() {
    local entry
    for entry in "${SOURCES[@]}"; do
        set -- $entry
        [ "$1" = "$PKG" ] && { echo "$2"; return; }
    done
    die "no pinned version for $PKG"
}

# Fetches and unpacks one pinned source package into $KIT/src/NAME (patches applied); echoes nothing.
fetch_source() {
    local name=$1 entry pkg version sum dsc
    for entry in "${SOURCES[@]}"; do
        set -- $entry
        [ "$1" = "$name" ] && { pkg=$1; version=$2; sum=$3; }
    done
    [ -n "${pkg:-}" ] || die "no pinned source for $name"
    local dir=$KIT/src/$name
    if [ -f "$dir/.unpacked" ] && [ "$(cat "$dir/.unpacked")" = "$version" ]; then return 0; fi
    rm -rf "$dir" "$KIT/src/dl-$name"
    mkdir -p "$KIT/src/dl-$name"
    (cd "$KIT/src/dl-$name" && apt-get source -qq --download-only "$pkg=$version") \
        || die "apt-get source $pkg=$version (is the version still on the mirror?)"
    dsc=$(ls "$KIT/src/dl-$name"/*.dsc)
    echo "$sum  $dsc" | sha256sum -c --quiet - || die "$dsc does not have the pinned SHA-256"
    # dpkg-source checks every tarball against the .dsc's checksums (without Debian's keyring
    # installed it only warns that it cannot check the uploader's signature) and applies the patches.
    dpkg-source -x "$dsc" "$dir"
    echo "$version" >"$dir/.unpacked"
    rm -rf "$KIT/src/dl-$name"
}

# Runs one part: NAME FUNCTION SOURCE [REVISION]; its output goes to logs/NAME.log, its time is
# reported. A new REVISION of a part's recipe rebuilds it from its source, freshly unpacked.
part() {
    local name=$1 build=$2 version
    PKG=$3
    version=$(version_of)${4:+ r$4}
    if is_built "$name" "$version"; then
        say "kit: $name $version already built"
        return 0
    fi
    local start=$SECONDS log=$KIT/logs/$name.log
    say "kit: building $name $version (log $log)"
    [ -f "$(stamp_of "$name")" ] && rm -rf "$KIT/src/$3" # an earlier recipe's leftovers
    rm -f "$(stamp_of "$name")"
    # Not run as an if's condition, where bash would ignore set -e inside the part.
    local status=0
    set +e
    (set -ex; fetch_source "$3"; cd "$KIT/src/$3"; "$build") >"$log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
        tail -n 30 "$log" >&2
        die "kit part $name; see $log"
    fi
    echo "$version" >"$(stamp_of "$name")"
    say "kit: $name built in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s"
    echo "$name $((SECONDS - start))" >>"$KIT/times"
}

CC_W="$TRIPLET-gcc-posix"
CXX_W="$TRIPLET-g++-posix"

build_zlib() {
    # Static, so the program carries no zlib DLL of its own.
    local objs=() f
    mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
        inftrees trees uncompr zutil; do
        $CC_W -O2 -c "$f.c" -o "$f.o"
        objs+=("$f.o")
    done
    rm -f libz.a
    $TRIPLET-ar rcs libz.a "${objs[@]}"
    cp libz.a "$PREFIX/lib/"
    cp zlib.h zconf.h "$PREFIX/include/"
    cat >"$PREFIX/lib/pkgconfig/zlib.pc" <<EOF
prefix=$PREFIX
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
EOF
}

build_sqlite() {
    # The amalgamation is generated from Debian's full source on the build machine (tclsh),
    # then compiled once into sqlite3.dll, which Qt's SQLite driver and the store share.
    mkdir -p bld && cd bld
    [ -f Makefile ] || ../configure --disable-tcl >/dev/null
    make sqlite3.c
    $CC_W -O2 -shared -o sqlite3.dll sqlite3.c \
        -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS5 \
        -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_SECURE_DELETE \
        -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_MAX_SCHEMA_RETRY=25 \
        -Wl,--out-implib,libsqlite3.dll.a
    $TRIPLET-strip --strip-unneeded sqlite3.dll
    mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$PREFIX/bin"
    cp sqlite3.h ../src/sqlite3ext.h "$PREFIX/include/" 2>/dev/null || cp sqlite3.h sqlite3ext.h "$PREFIX/include/"
    cp libsqlite3.dll.a "$PREFIX/lib/"
    cp sqlite3.dll "$PREFIX/bin/"
    cat >"$PREFIX/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$PREFIX
Name: SQLite
Description: SQL database engine
Version: 3.40.1
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
EOF
}

build_openssl() {
    CC=gcc-posix ./Configure mingw64 --cross-compile-prefix=$TRIPLET- --prefix="$PREFIX" \
        --libdir=lib shared no-tests no-engine no-legacy
    make -j"$JOBS" build_libs
    make install_dev install_runtime_libs
    $TRIPLET-strip --strip-unneeded "$PREFIX"/bin/libcrypto-3-x64.dll "$PREFIX"/bin/libssl-3-x64.dll
}

# Only the client library and the headers. First built without TLS (build_libpq_plain), so that
# Qt, the longest part, need not wait for OpenSSL: Qt's PostgreSQL driver only links libpq.dll,
# which the build with OpenSSL (build_libpq) then replaces.
build_libpq_plain() {
    LIBPQ_PLAIN=1 build_libpq
}

build_libpq() {
    local tls=(--with-ssl=openssl)
    [ -n "${LIBPQ_PLAIN:-}" ] && tls=()
    make distclean >/dev/null 2>&1 || true
    ./configure --host=$TRIPLET --prefix="$PREFIX" CC=$CC_W \
        CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" "${tls[@]}" \
        --without-readline --without-zlib --without-icu --without-llvm --without-gssapi --disable-nls
    make -C src/interfaces/libpq -j"$JOBS" all-lib
    # The check that libpq calls no exit() reads the DLL with the build machine's nm.
    touch src/interfaces/libpq/libpq-refs-stamp
    make -C src/interfaces/libpq install
    make -C src/include install
    $TRIPLET-strip --strip-unneeded "$PREFIX/bin/libpq.dll" 2>/dev/null \
        || $TRIPLET-strip --strip-unneeded "$PREFIX/lib/libpq.dll"
    [ -f "$PREFIX/bin/libpq.dll" ] || cp "$PREFIX/lib/libpq.dll" "$PREFIX/bin/"
}

build_minizip() {
    # Static; the source Debian's libminizip-dev is built from (zlib's contrib/minizip with
    # Debian's fixes), with the Win32 file functions, which open UTF-16 names. Installed as
    # Debian installs it: the headers in include/minizip, a pkg-config file "minizip".
    local objs=() f
    # A zip made for writing is opened sharing reads: the program holds each file it exports
    # (open for reading, so that no other program deletes or renames it while it is written),
    # and an exclusive open of it would fail with a sharing violation.
    perl -0pi -e 's/(\*lpdwCreationDisposition = CREATE_ALWAYS;)/$1\n        *lpdwShareMode = FILE_SHARE_READ;/' iowin32.c
    grep -A1 'CREATE_ALWAYS;' iowin32.c | grep -q 'lpdwShareMode = FILE_SHARE_READ'
    for f in ioapi mztools unzip zip iowin32; do
        $CC_W -O2 -I"$PREFIX/include" -c "$f.c" -o "$f.o"
        objs+=("$f.o")
    done
    rm -f libminizip.a
    $TRIPLET-ar rcs libminizip.a "${objs[@]}"
    mkdir -p "$PREFIX/include/minizip" "$PREFIX/lib/pkgconfig"
    cp libminizip.a "$PREFIX/lib/"
    cp crypt.h ioapi.h mztools.h unzip.h zip.h iowin32.h "$PREFIX/include/minizip/"
    # zlib is required (not private) since both libraries are static.
    cat >"$PREFIX/lib/pkgconfig/minizip.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include/minizip
Name: minizip
Description: Minizip zip file manipulation library
Requires: zlib
Version: $(sed -n 's/^AC_INIT(\[minizip\], \[\([0-9.]*\)\].*/\1/p' configure.ac)
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir}
EOF
}

# ReadStat converts a file's strings with iconv, which Windows lacks: the kit's own (kit/iconv.c,
# over the system's code pages) is built with it. A change to that file rebuilds this part.
ICONV_REVISION=$(cat "$TREE/packaging/windows/kit/iconv.c" "$TREE/packaging/windows/kit/iconv.h" | sha256sum | cut -c1-12)

build_readstat() {
    # Static, from the library's list of sources in Makefile.am (the command-line programs and
    # the tests are not built); zsav (zlib) included, as in Debian's build.
    local sources objs=() f o iconv=$KIT/src/iconv
    rm -rf "$iconv" bld
    mkdir -p "$iconv" bld
    cp "$TREE/packaging/windows/kit/iconv.h" "$TREE/packaging/windows/kit/iconv.c" "$iconv/"
    $CC_W -O2 -std=c99 -Wall -Werror -c "$iconv/iconv.c" -o "$iconv/iconv.o"
    rm -f "$PREFIX/lib/libiconv.a"
    $TRIPLET-ar rcs "$PREFIX/lib/libiconv.a" "$iconv/iconv.o"
    sources=$(awk '/^libreadstat_la_SOURCES \+?= \\$/ { on = 1; next }
        on { more = /\\$/; sub(/\\$/, ""); if (NF) print $1; on = more }' Makefile.am)
    echo "$sources" | grep -qx 'src/spss/readstat_sav_write.c'
    echo "$sources" | grep -qx 'src/spss/readstat_zsav_write.c'
    for f in $sources; do
        o=bld/$(echo "${f%.c}" | tr / _).o
        $CC_W -O2 -std=gnu99 -DHAVE_ZLIB=1 -I"$iconv" -I"$PREFIX/include" -c "$f" -o "$o"
        objs+=("$o")
    done
    rm -f "$PREFIX/lib/libreadstat.a"
    $TRIPLET-ar rcs "$PREFIX/lib/libreadstat.a" "${objs[@]}"
    cp src/readstat.h "$PREFIX/include/"
    cat >"$PREFIX/lib/pkgconfig/readstat.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: readstat
Description: Library for reading and writing SPSS, Stata and SAS files
Requires: zlib
Version: $(sed -n 's/^AC_INIT(\[ReadStat\],\[\([0-9.]*\)\].*/\1/p' configure.ac)
Libs: -L\${libdir} -lreadstat -liconv
Cflags: -I\${includedir}
EOF
}

build_xlsxwriter() {
    # Static, with the kit's minizip (as Debian's is built with Debian's), so that a program
    # linking both gets one copy of it; tmpfileplus gives temporary files in the user's TEMP folder.
    # Upstream builds MinGW with _WIN32 undefined, which opens the workbook through the ANSI
    # fopen(): a file name outside the system's code page (Cyrillic on an English Windows) would
    # fail. With _WIN32 kept and minizip's Win32 file functions compiled in, the UTF-8 name is
    # opened through _wfopen and CreateFileW, as with MSVC.
    perl -0pi -e 's/#ifdef __MINGW32__\n#undef _WIN32\n#endif\n//g' src/packager.c src/utility.c
    perl -0pi -e 's/if\(MSVC\)(\s+list\(APPEND LXW_SOURCES third_party\/minizip\/iowin32.c\))/if(WIN32)$1/' CMakeLists.txt
    grep -B1 'third_party/minizip/iowin32.c' CMakeLists.txt | grep -q 'if(WIN32)'
    if grep -q '#undef _WIN32' src/packager.c src/utility.c; then exit 1; fi
    rm -rf bld
    cmake -S . -B bld -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DUSTOYAN_MINGW_PREFIX="$PREFIX" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
        -DUSE_SYSTEM_MINIZIP=ON -DMINIZIP_ROOT="$PREFIX" -DMINIZIP_LIBRARY="$PREFIX/lib/libminizip.a" \
        -DMINIZIP_INCLUDE_DIR="$PREFIX/include" \
        -DZLIB_ROOT="$PREFIX" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
    cmake --build bld -j"$JOBS"
    cmake --install bld
    # No copy of minizip inside: a program's own use of minizip links the kit's one.
    if $TRIPLET-nm "$PREFIX/lib/libxlsxwriter.a" | grep -qE ' T (zipOpen|fill_win32_filefunc64W)'; then exit 1; fi
    cat >"$PREFIX/lib/pkgconfig/xlsxwriter.pc" <<EOF
prefix=$PREFIX
Name: xlsxwriter
Description: A C library for creating Excel XLSX files
Version: 1.1.4
Requires: minizip zlib
Libs: -L\${prefix}/lib -lxlsxwriter
Cflags: -I\${prefix}/include
EOF
}

build_sodium() {
    # Debian's tarball is the repository's, without a generated configure script (Debian's own
    # build runs autoreconf as well).
    [ -x configure ] || autoreconf -fi
    ./configure --host=$TRIPLET --prefix="$PREFIX" CC=$CC_W --disable-shared --enable-static \
        --disable-dependency-tracking
    make -j"$JOBS"
    make install
}

build_qt() {
    # Debian's +dfsg tarball has no bundled SQLite (the kit's sqlite3.dll serves) and no
    # tablet (wintab) headers, so tablet events are off. pkg-config is off so that no library
    # of the build machine is found; the image and text libraries are Qt's bundled ones (FreeType
    # among them, which the offscreen platform of the test programs draws its fonts with).
    # Debian's Qt 6.4.2 is the host Qt: its moc, rcc and uic serve the cross build.
    # Without Direct2D, Qt 6.4's Gui builds no DirectWrite font engine while the windows platform
    # and the print engine would still call one: DirectWrite is off too, and GDI draws the fonts,
    # as it does by default.
    rm -rf bld
    cmake -G Ninja -S . -B bld \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DUSTOYAN_MINGW_PREFIX="$PREFIX" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_INSTALL_PREFIX="$QT" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_pkg_config=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_icu=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF \
        -DFEATURE_directwrite=OFF -DFEATURE_directwrite3=OFF \
        -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF -DFEATURE_openssl=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_doubleconversion=OFF \
        -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
        -DSQLite3_INCLUDE_DIR="$PREFIX/include" -DSQLite3_LIBRARY="$PREFIX/lib/libsqlite3.dll.a" \
        -DFEATURE_sql_psql=ON -DPostgreSQL_INCLUDE_DIR="$PREFIX/include" \
        -DPostgreSQL_TYPE_INCLUDE_DIR="$PREFIX/include" \
        -DPostgreSQL_LIBRARY="$PREFIX/lib/libpq.a" \
        -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF \
        -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF
    grep -E "SQLite|PostgreSQL|Windows|Offscreen|tablet" bld/config.summary || true
    cmake --build bld -j"$JOBS"
    cmake --install bld --strip
}

build_kit() {
    local start=$SECONDS
    mkdir -p "$KIT/stamps" "$KIT/logs" "$KIT/src" "$PREFIX" 
    say "kit in $KIT ($JOBS jobs)"
    # Qt as early as it can be: it takes most of the time, and everything else of the program's
    # build waits for it.
    part zlib build_zlib zlib
    part sqlite build_sqlite sqlite3
    part libpq-plain build_libpq_plain postgresql-15
    part qtbase build_qt qt6-base 2
    part openssl build_openssl openssl
    part libpq build_libpq postgresql-15
    part minizip build_minizip minizip 2
    part libxlsxwriter build_xlsxwriter libxlsxwriter 3
    part libsodium build_sodium libsodium
    part readstat build_readstat readstat "1-$ICONV_REVISION"
    say "kit ready in $(( (SECONDS - start) / 60 )) min (each part's first build time: $KIT/times)"
}

# ---------------------------------------------------------------------------------------------
# The program, its folder, the installer and the zip

# What the program folder holds besides the two programs, each in one list (there is no
# windeployqt for a cross build): Qt's libraries and plugins, the libraries the kit built, and
# the MinGW runtime. A missing file stops the script.
QT_LIBRARIES="Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Sql.dll Qt6PrintSupport.dll"
QT_PLUGINS="platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll
    sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll imageformats/qico.dll"
KIT_LIBRARIES="sqlite3.dll libpq.dll libssl-3-x64.dll libcrypto-3-x64.dll"
MINGW_RUNTIME="libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll"
QT_TRANSLATIONS="qtbase_ru.qm"

project_version() {
    sed -n 's/^project(Ustoyan VERSION \([0-9.]*\).*/\1/p' "$TREE/CMakeLists.txt"
}

ensure_locale() {
    # Wine's console shows Russian text only under a Russian locale.
    locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' && return 0
    sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen >/dev/null
}

# Release build of both programs; the data folder Bd/ is laid out by the cross-built tool itself,
# run under Wine (the toolchain's emulator) in a Wine prefix of the build's own.
build_program() {
    local start=$SECONDS build=$OUT/build
    say "program: building ustoyan.exe and ustoyan-bd.exe in $build"
    export USTOYAN_MINGW_KIT=$KIT PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
    export WINEPREFIX=$OUT/wine
    if [ ! -f "$build/.configured" ]; then
        cmake -G Ninja -S "$TREE" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
            -DUSTOYAN_MINGW_PREFIX="$PREFIX" -DUSTOYAN_MINGW_QT="$QT" -DCMAKE_PREFIX_PATH="$QT" \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DCMAKE_BUILD_TYPE=Release
        touch "$build/.configured"
    fi
    cmake --build "$build" -j"$JOBS" --target ustoyan ustoyan-bd data_folder
    $TRIPLET-strip --strip-unneeded "$build/ustoyan.exe" "$build/ustoyan-bd.exe"
    # The start-up floor of test-wine.sh: a bare Qt window built with the same kit.
    $CXX_W -std=c++17 -O2 -s -o "$build/bare-window.exe" "$TREE/bench/floor/BareWindow.cpp" \
        -I"$QT/include" -I"$QT/include/QtCore" -I"$QT/include/QtGui" -I"$QT/include/QtWidgets" \
        -L"$QT/lib" -lQt6Widgets -lQt6Gui -lQt6Core
    say "program: built in $(( SECONDS - start )) s"
}

# The widget-free test programs (tests/CMakeLists.txt: WINDOWS_TESTS) and the kit's check of
# minizip and ReadStat (packaging/windows/kit), for test-wine.sh; built after the two files are made.
build_test_programs() {
    local start=$SECONDS
    cmake --build "$OUT/build" -j"$JOBS" --target kit-libraries $(sed -n '/^set(WINDOWS_TESTS/,/)/p' "$TREE/tests/CMakeLists.txt" \
        | tr -d '()' | sed 's/set//; s/WINDOWS_TESTS//')
    say "test programs: built in $(( SECONDS - start )) s"
}

copy_listed() {
    local from=$1 to=$2 file
    shift 2
    for file in "$@"; do
        [ -f "$from/$file" ] || die "$from/$file is missing"
        mkdir -p "$to/$(dirname "$file")"
        cp "$from/$file" "$to/$file"
    done
}

# The installed layout: bin\ holds the programs with everything they load, share\ustoyan\Bd the
# data folder's template, from which the program makes each user's own data folder
# (%LOCALAPPDATA%\ustoyan\Bd), as an installed program does on Linux. The portable folder has
# Bd\ beside the program instead, and keeps its data there.
lay_out_folder() {
    local stage=$OUT/stage bin runtime
    bin=$stage/bin
    rm -rf "$stage"
    mkdir -p "$bin/translations" "$stage/share/ustoyan"
    cp "$OUT/build/ustoyan.exe" "$OUT/build/ustoyan-bd.exe" "$bin/"
    # shellcheck disable=SC2086 # the lists are split into file names on purpose
    copy_listed "$QT/bin" "$bin" $QT_LIBRARIES
    # shellcheck disable=SC2086
    copy_listed "$QT/plugins" "$bin/plugins" $QT_PLUGINS
    # shellcheck disable=SC2086
    copy_listed "$PREFIX/bin" "$bin" $KIT_LIBRARIES
    runtime=$(dirname "$($TRIPLET-g++-posix -print-libgcc-file-name)")
    # shellcheck disable=SC2086
    copy_listed "$runtime" "$bin" libstdc++-6.dll libgcc_s_seh-1.dll
    copy_listed /usr/$TRIPLET/lib "$bin" libwinpthread-1.dll
    (cd "$bin" && $TRIPLET-strip --strip-unneeded $MINGW_RUNTIME)
    # Qt's own Russian texts (dialogs, context menus) are the same files for every platform.
    # shellcheck disable=SC2086
    copy_listed /usr/share/qt6/translations "$bin/translations" $QT_TRANSLATIONS
    printf '[Paths]\nPrefix=.\nPlugins=plugins\nTranslations=translations\n' >"$bin/qt.conf"
    cp -r "$OUT/build/Bd" "$stage/share/ustoyan/Bd"
    find "$stage/share/ustoyan/Bd" -name 'ustoyan.sqlite-*' -delete
    # The user's guide: doc\ru of the program folder (bin\..\doc\ru), where the program finds it.
    mkdir -p "$stage/doc" && cp -r "$TREE/docs/ru" "$stage/doc/ru"

    local version portable
    version=$(project_version)
    portable=$OUT/portable/ustoyan-$version
    rm -rf "$OUT/portable"
    mkdir -p "$portable"
    cp -r "$bin/." "$portable/"
    cp -r "$stage/share/ustoyan/Bd" "$portable/Bd"
    cp -r "$stage/doc" "$portable/doc"
    say "folder: $(du -sh "$bin" | cut -f1) in $bin"
}

# The installer's lists, from the installed layout: files.nsh installs each file, unfiles.nsh
# removes exactly those and then each folder they made, deepest first, if it is left empty;
# ustoyan-files.txt, installed beside them, names them for a person (and marks the folder as the
# program's). A name NSIS would read as a variable ($) or that cannot be quoted stops the script.
write_installer_lists() {
    local stage=$1 lists=$2 file dir last=""
    (cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$lists/files"
    if grep -n '[$"`]' "$lists/files"; then die "a file name the installer's lists cannot hold"; fi
    : >"$lists/files.nsh"
    : >"$lists/unfiles.nsh"
    {
        printf '\xef\xbb\xbfФайлы программы «Устоянь», установленные в эту папку. Программа удаления\r\n'
        printf 'удаляет только их (и этот список), ничего другого в папке не трогает.\r\n\r\n'
    } >"$lists/ustoyan-files.txt"
    while read -r file; do
        dir=$(dirname "$file")
        if [ "$dir" != "$last" ]; then
            if [ "$dir" = . ]; then echo 'SetOutPath "$INSTDIR"'; else echo "SetOutPath \"\$INSTDIR\\${dir//\//\\}\""; fi >>"$lists/files.nsh"
            last=$dir
        fi
        echo "File \"$file\"" >>"$lists/files.nsh"
        echo "Delete \"\$INSTDIR\\${file//\//\\}\"" >>"$lists/unfiles.nsh"
        printf '%s\r\n' "${file//\//\\}" >>"$lists/ustoyan-files.txt"
    done <"$lists/files"
    (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) | while read -r dir; do
        echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$lists/unfiles.nsh"
    done
}

# The name of the mark a running copy holds, as the program's source spells it.
running_mark() {
    sed -n 's/.*Name\[\] = L"\(.*\)";/\1/p' "$TREE/store/platform/RunningMark.h" | sed 's/\\\\/\\/g'
}


make_installer() {
    local version setup lists=$OUT/installer mark
    version=$(project_version)
    setup=$OUT/ustoyan-$version-setup.exe
    mark=$(running_mark)
    [ -n "$mark" ] || die "no running mark in store/platform/RunningMark.h"
    rm -f "$setup"
    rm -rf "$lists"
    mkdir -p "$lists"
    write_installer_lists "$OUT/stage" "$lists"
    (cd "$OUT/stage" && makensis -V2 -NOCD -INPUTCHARSET UTF8 -DVERSION="$version" -DOUTFILE="$setup" \
        -DICON="$OUT/build/packaging/windows/ustoyan.ico" -DFILES="$lists/files.nsh" \
        -DUNFILES="$lists/unfiles.nsh" -DFILELIST="$lists/ustoyan-files.txt" -DRUNNING_MARK="$mark" \
        "$TREE/packaging/windows/ustoyan.nsi")
    say "installer: $setup ($(du -h "$setup" | cut -f1), $(wc -l <"$lists/files") files)"
}

make_portable_zip() {
    local version zipfile
    version=$(project_version)
    zipfile=$OUT/ustoyan-$version-portable.zip
    rm -f "$zipfile"
    (cd "$OUT/portable" && zip -q -r -9 "$zipfile" "ustoyan-$version")
    say "portable: $zipfile ($(du -h "$zipfile" | cut -f1))"
}

# ---------------------------------------------------------------------------------------------

main() {
    local kit_only=0
    [ "${1:-}" = "--kit-only" ] && kit_only=1
    [ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=USTOYAN_MINGW_KIT,USTOYAN_MINGW_JOBS "$0" "$@"
    mkdir -p "$KIT"
    exec > >(tee -a "$KIT/build.log") 2>&1
    say "build-windows.sh started"
    "$TREE/scripts/packages.sh" windows
    ensure_deb_src
    ensure_locale
    build_kit
    [ "$kit_only" -eq 1 ] && return 0
    build_program
    lay_out_folder
    make_installer
    make_portable_zip
    [ "${USTOYAN_WINDOWS_TESTS:-1}" = 1 ] && build_test_programs
    say "done in $(( SECONDS / 60 )) min: $(ls "$OUT"/*-setup.exe "$OUT"/*-portable.zip)"
}

# The whole script is read before it runs (main is called on the last line), so editing it
# while a long kit build runs does not disturb that build.
main "$@"
exit
