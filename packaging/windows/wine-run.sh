#!/bin/bash
# Runs a cross-built Windows program under Wine with the cross kit's DLLs (Qt, SQLite, libpq,
# OpenSSL) and the MinGW runtime on its path: the CMake cross build's emulator (laying out the data
# folder, running the test programs) and the Wine test's starter.
#
#   wine-run.sh PROGRAM.exe [ARGUMENT...]
#
# USTOYAN_MINGW_KIT names the kit (default /var/cache/ustoyan-mingw); WINEPREFIX the Wine prefix
# (default ~/.cache/ustoyan-wine, made on first use). Wine hands a variable WINEQT_X to the
# program as QT_X and drops a plain QT_X, so every QT_ variable set here is passed on that way.
set -eu
kit=${USTOYAN_MINGW_KIT:-/var/cache/ustoyan-mingw}
export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/ustoyan-wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engine is needed; without these Wine offers to download them on first use.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

windows_path() { local p=$1; echo "Z:${p//\//\\}"; }
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
export WINEPATH="$(windows_path "$kit/qt/bin");$(windows_path "$kit/prefix/bin");$(windows_path "$runtime");$(windows_path /usr/x86_64-w64-mingw32/lib)${WINEPATH:+;$WINEPATH}"

while IFS='=' read -r name _; do
    case $name in QT_*) export "WINE$name=${!name}" ;; esac
done < <(env)
# Qt's messages go to the standard error, not to the Windows debugger channel.
export WINEQT_FORCE_STDERR_LOGGING=1
# Under a C locale Wine's console code page is 1252; Russian text needs a Russian locale.
if locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    export LC_ALL=ru_RU.UTF-8
fi
exec wine "$@"
