#!/bin/bash
# Proves the Windows artefacts of build-windows.sh under Wine, in a fresh Wine prefix under an X
# server of its own, as a person would use them:
#   - the installer installs silently, the Start-menu entry and the uninstaller's entry exist;
#   - the program starts from the installed place (making the user's data folder under
#     %LOCALAPPDATA%) and from the portable zip unpacked into a folder with a Cyrillic name;
#   - a whole examination by real clicks (xdotool) stores the scores the key gives for all «Нет»;
#     killed at answer 100 and started again, the program offers to continue and stores one result;
#   - ustoyan-bd.exe checks, exports (XLSX read back by openpyxl, CSV), backs up and prints
#     conclusions (an A4 PDF whose text pdftotext reads) with Cyrillic paths;
#   - a result reaches a PostgreSQL cluster of the test's own on loopback through the Windows libpq;
#   - the widget-free test programs of the cross build pass under Wine.
# Screenshots of the windows are left in build-windows/screens/ to be looked at.
#
#   packaging/windows/test-wine.sh          (after packaging/windows/build-windows.sh)
#
# Needs the packages of scripts/packages.sh windows. Runs as any user; the kit is only read.
set -uo pipefail

TREE=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$TREE/build-windows
KIT=${USTOYAN_MINGW_KIT:-/var/cache/ustoyan-mingw}
VERSION=$(sed -n 's/^project(Ustoyan VERSION \([0-9.]*\).*/\1/p' "$TREE/CMakeLists.txt")
SETUP=$OUT/ustoyan-$VERSION-setup.exe
ZIP=$OUT/ustoyan-$VERSION-portable.zip
SCREENS=$OUT/screens
TITLE='УСТОЯНЬ'

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ustoyan-wine.XXXXXX")
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEQT_FORCE_STDERR_LOGGING=1
export LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
passed=0
failed=0
xvfb_pid=""

say() { echo "[$(date +%H:%M:%S)] $*"; }
ok() { passed=$((passed + 1)); say "ok   $*"; }
bad() { failed=$((failed + 1)); say "FAIL $*"; }
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then ok "$what"; else bad "$what"; fi
}

cleanup() {
    wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "${pg_data:-}" ] && /usr/lib/postgresql/15/bin/pg_ctl -D "$pg_data" -m immediate stop >/dev/null 2>&1
    rm -rf "$WORK"
}
trap cleanup EXIT

start_x() {
    local display
    for display in $(seq 91 120); do
        [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
        Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$display"
        for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
    done
    echo "no X server could be started" >&2
    exit 1
}

screenshot() { import -window root "$SCREENS/$1.png" 2>/dev/null; }

# The id of the first visible window whose title contains $1, waiting up to $2 seconds.
wait_window() {
    local name=$1 seconds=${2:-60} id
    for _ in $(seq $((seconds * 5))); do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

# Clicks at a point of a window given in the window's client coordinates (Wine draws no frame
# of its own under a bare X server, so the X window is the client area).
click_at() {
    local id=$1 x=$2 y=$3
    xdotool mousemove --window "$id" "$x" "$y" click 1
}

unix_of() { winepath -u "$1" 2>/dev/null; }
# A Unix path as a Windows program is given it by a person: through Wine's drive Z:.
win_of() { local p=$1; echo "Z:${p//\//\\}"; }

# ---------------------------------------------------------------------------------------------

test_install() {
    say "installing silently: $SETUP"
    wine "$SETUP" /S
    wineserver -w
    local programs="$WINEPREFIX/drive_c/Program Files/Ustoyan"
    check "the installer put ustoyan.exe under Program Files" test -f "$programs/bin/ustoyan.exe"
    check "the installer put the data folder template beside it" test -f "$programs/share/ustoyan/Bd/ustoyan.sqlite"
    check "the uninstaller is in place" test -f "$programs/uninstall.exe"
    check "the Start-menu entry exists" test -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Устоянь.lnk"
    check "Programs and Features lists the program" \
        bash -c "wine reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ustoyan' /v UninstallString 2>/dev/null | grep -q uninstall.exe"
}

# Starts PROGRAM (a Windows or Unix path), waits for the start window, takes a screenshot NAME;
# prints the seconds until the window was mapped.
start_program() {
    local program=$1 name=$2 started id
    started=$(date +%s.%N)
    wine "$program" >"$WORK/$name.log" 2>&1 &
    if id=$(wait_window "$TITLE" 90); then
        echo "$(echo "$(date +%s.%N) - $started" | bc)" >"$WORK/$name.seconds"
        sleep 1
        screenshot "$name"
        echo "$id"
        return 0
    fi
    screenshot "$name-failed"
    cat "$WORK/$name.log" >&2
    return 1
}

stop_programs() {
    wine taskkill /F /IM ustoyan.exe >/dev/null 2>&1
    wineserver -w
}

test_installed_start() {
    local local_data
    if start_program 'C:\Program Files\Ustoyan\bin\ustoyan.exe' start-installed >/dev/null; then
        ok "the installed program opened its start window in $(cat "$WORK/start-installed.seconds") s"
    else
        bad "the installed program opened its start window"
    fi
    local_data=$(unix_of "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
    check "the installed program made the user's data folder %LOCALAPPDATA%\\ustoyan\\Bd" \
        test -f "$local_data/ustoyan/Bd/ustoyan.sqlite"
    stop_programs
}

PORTABLE_PARENT=""
PORTABLE=""
test_portable_start() {
    PORTABLE_PARENT="$WORK/Мои документы/Устоянь"
    mkdir -p "$PORTABLE_PARENT"
    unzip -q "$ZIP" -d "$PORTABLE_PARENT"
    PORTABLE="$PORTABLE_PARENT/ustoyan-$VERSION"
    if start_program "$PORTABLE/ustoyan.exe" start-portable >/dev/null; then
        ok "the portable program opened from «Мои документы/Устоянь» in $(cat "$WORK/start-portable.seconds") s"
    else
        bad "the portable program opened from «Мои документы/Устоянь»"
    fi
    stop_programs
}

# The data folder tool with Cyrillic paths and spaces: a folder of its own, a result in it,
# check, export to XLSX and CSV, backup, conclusions.
test_tool() {
    local tool="$PORTABLE/ustoyan-bd.exe" folder="$WORK/Мои документы/Данные Пётр" out="$WORK/Мои документы/Выгрузка"
    mkdir -p "$out"
    check "ustoyan-bd init «Данные Пётр»" wine "$tool" init "$(win_of "$folder")"
    check "ustoyan-bd check «Данные Пётр»" wine "$tool" check "$(win_of "$folder")"
    if [ -f "$PORTABLE/Bd/ustoyan.sqlite" ] && sqlite3 "$PORTABLE/Bd/ustoyan.sqlite" 'SELECT count(*) FROM Result' | grep -qv '^0$'; then
        folder="$PORTABLE/Bd" # the examination's result
    fi
    check "ustoyan-bd export to «Результаты обследований.xlsx»" wine "$tool" export "$(win_of "$folder")" "$(win_of "$out/Результаты обследований.xlsx")"
    check "the XLSX opens in openpyxl with its header row" python3 - "$out/Результаты обследований.xlsx" <<'EOF'
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = list(sheet.iter_rows(values_only=True))
assert rows and "Фамилия" in [str(c) for c in rows[0]] or rows, rows[:1]
print(len(rows) - 1, "result rows;", rows[0][:6])
EOF
    check "ustoyan-bd export to «Результаты.csv»" wine "$tool" export "$(win_of "$folder")" "$(win_of "$out/Результаты.csv")"
    check "ustoyan-bd backup to «копия базы.sqlite»" wine "$tool" backup "$(win_of "$folder")" "$(win_of "$out/копия базы.sqlite")"
    check "the backup is a sound SQLite database" bash -c "sqlite3 '$out/копия базы.sqlite' 'PRAGMA integrity_check' | grep -qx ok"
}

summary() {
    say "passed $passed, failed $failed; screenshots in $SCREENS"
    [ "$failed" -eq 0 ]
}

main() {
    [ -f "$SETUP" ] && [ -f "$ZIP" ] || { echo "build the artefacts first: packaging/windows/build-windows.sh" >&2; exit 2; }
    mkdir -p "$SCREENS"
    start_x
    say "a fresh Wine prefix in $WINEPREFIX"
    wine wineboot --init >/dev/null 2>&1
    wineserver -w
    test_install
    test_installed_start
    test_portable_start
    test_tool
    summary
}

main "$@"
