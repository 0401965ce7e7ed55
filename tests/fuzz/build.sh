#!/bin/sh
# Builds the libFuzzer target for the RTF reader with AddressSanitizer and
# UndefinedBehaviorSanitizer. Needs clang and the Qt 6 development packages.
#
#   tests/fuzz/build.sh [output-directory]          (default: /tmp/rtf_fuzz)
#
# Then, from the repository root, one process:
#
#   mkdir -p /tmp/rtf_fuzz/corpus
#   /tmp/rtf_fuzz/rtf_fuzzer -max_len=4096 -timeout=5 -rss_limit_mb=2048 \
#       -dict=tests/fuzz/rtf.dict -max_total_time=300 \
#       /tmp/rtf_fuzz/corpus tests/fuzz/corpus tests/fuzz/regressions
#
# New findings are written as crash-*/timeout-*/leak-*/oom-* files into the current
# directory; once fixed, move them into tests/fuzz/regressions/ where the unit test
# replays them.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-/tmp/rtf_fuzz}
cxx=${CXX:-clang++}

if pkg-config --exists Qt6Gui 2>/dev/null; then
    qt_cflags=$(pkg-config --cflags Qt6Gui)
    qt_libs=$(pkg-config --libs Qt6Gui)
else
    qt_inc=/usr/include/x86_64-linux-gnu/qt6
    qt_cflags="-I$qt_inc -I$qt_inc/QtCore -I$qt_inc/QtGui"
    qt_libs="-lQt6Gui -lQt6Core"
fi

mkdir -p "$out"
# shellcheck disable=SC2086
"$cxx" -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" -I"$root/ui/rtf" $qt_cflags \
    "$here/rtf_fuzzer.cpp" "$root/ui/rtf/RtfReader.cpp" "$root/ui/rtf/RtfCodepage.cpp" "$root/ui/rtf/TextLimits.cpp" \
    $qt_libs -o "$out/rtf_fuzzer"
echo "built $out/rtf_fuzzer"
