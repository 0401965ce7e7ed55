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
#   - the widget-free test programs of the cross build pass under Wine, and so does the check of the
#     kit's minizip and ReadStat (its zip read by Python's zipfile, its .sav by PSPP);
#   - the installer and the uninstaller remove only the program's own files (a folder holding
#     other files gets the program in its own subfolder), refuse while a copy runs, and the
#     installer refuses Windows 7 with its message.
# Screenshots of the windows are left in build-windows/screens/ to be looked at.
#
#   packaging/windows/test-wine.sh          (after packaging/windows/build-windows.sh)
#   packaging/windows/test-wine.sh CASE...  only those cases, e.g. install foreign_folder
#
# USTOYAN_WINE_KEEP=1 keeps the test's folder (its Wine prefix, data folders and files) to look at.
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
PRODUCT_TITLE='Устоянь' # the installer's windows and boxes
MESSAGE_OLD_WINDOWS='нужна 64-разрядная Windows 10 версии 1809 или более новая'
MESSAGE_OTHER_FILES='уже есть другие файлы; они останутся как есть'
MESSAGE_RUNNING='сейчас работает (её окно или ustoyan-bd.exe)'

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ustoyan-wine.XXXXXX")
chmod 711 "$WORK" # the server test's cluster belongs to the user postgres when run as root
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEQT_FORCE_STDERR_LOGGING=1
export LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8
passed=0
failed=0
xvfb_pid=""

say() { echo "[$(date +%H:%M:%S)] $*"; }
since() { LC_ALL=C awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'; }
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
    [ -n "${USTOYAN_WINE_KEEP:-}" ] && { echo "kept $WORK"; return; }
    rm -rf "$WORK"
}
trap cleanup EXIT

start_x() {
    # Xvfb takes the first display number free for it (-displayfd) and says which: a number in use
    # elsewhere, even by an X server under another root (a chroot shares the abstract sockets
    # with the host), is never taken, so two runs at once never click into each other's windows.
    local display
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    display=$(head -n 1 "$WORK/display")
    if [ -n "$display" ]; then
        export DISPLAY=":$display"
        for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
    fi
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
    check "the list of the installed files is in place" test -f "$programs/ustoyan-files.txt"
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
        since "$started" >"$WORK/$name.seconds"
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
    local_data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"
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
    sqlite3 -separator '|' "$folder/ustoyan.sqlite" \
        'SELECT NN, F, I, O, CH, LOG, PRSten, KPSten, MNSten, Leg4Sten, Leg4Grup FROM Result ORDER BY NN' >"$WORK/stored.txt"
    check "the XLSX is read cell for cell by openpyxl (sheet «Результаты»: every stored result, its card and scores, 165 answers)" \
        /usr/bin/python3 - "$out/Результаты обследований.xlsx" "$WORK/stored.txt" <<'EOF'
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
rows = list(book["Результаты"].iter_rows(values_only=True))
header = rows[0]
columns = ["№ записи", "Фамилия", "Имя", "Отчество", "№ В/Ч", "Бал лжи", "Повед. регуляция",
           "Коммуникативный потенциал", "М-н нормативность", "Балы 4-ого уровня", "Уровень боеготовности"]
stored = [line.rstrip("\n").split("|") for line in open(sys.argv[2], encoding="utf-8")]
assert len(rows) - 1 == len(stored), (len(rows) - 1, len(stored))
for row, expected in zip(rows[1:], stored):
    record = dict(zip(header, row))
    got = ["" if record[c] is None else str(record[c]) for c in columns]
    assert got == expected, (got, expected)
    answers = [record["Q%d" % n] for n in range(1, 166)]
    assert all(a not in (None, "") for a in answers), answers
print(len(stored), "results read back:", stored)
EOF
    check "ustoyan-bd export to «Результаты.csv»" wine "$tool" export "$(win_of "$folder")" "$(win_of "$out/Результаты.csv")"
    if [ "$folder" = "$PORTABLE/Bd" ]; then
        local pdf="$out/Заключения.pdf"
        check "ustoyan-bd conclusions to «Заключения.pdf»" wine "$tool" conclusions "$(win_of "$folder")" "$(win_of "$pdf")"
        check "the conclusions PDF is A4" bash -c "pdfinfo '$pdf' | grep -q 'Page size:.*(A4)'"
        check "the conclusions PDF has its text as text (the examinee's surname)" \
            bash -c "pdftotext '$pdf' - | grep -q 'Иванов'"
    fi
    check "ustoyan-bd backup to «копия базы.sqlite»" wine "$tool" backup "$(win_of "$folder")" "$(win_of "$out/копия базы.sqlite")"
    check "the backup is a sound SQLite database" bash -c "sqlite3 '$out/копия базы.sqlite' 'PRAGMA integrity_check' | grep -qx ok"
}

# ---------------------------------------------------------------------------------------------
# The examination by real clicks. Coordinates are the windows' own layout (ui/windows/Unit1.cpp: start
# window 640x296, "Обследуемый" at 280,188 121x29, "Старт" at 484,264 153x29; Unit3 "Инструкция"
# its button at 108,404 129x37; Unit2 questions «Нет» at 400,120 120x29; Unit5 the results
# window's "Заключение" the third tool button of 159x36 at 0,204).

# The offset of the client area inside the X window Wine made for it (its own frame, if any).
client_click() {
    local id=$1 client_w=$2 client_h=$3 x=$4 y=$5 w h border
    eval "$(xdotool getwindowgeometry --shell "$id")"
    w=$WIDTH
    h=$HEIGHT
    border=$(( (w - client_w) / 2 ))
    xdotool mousemove --window "$id" $((x + border)) $((y + h - client_h - border)) click 1
}

# Clicks in the start window (640 wide, its buttons placed from the top): once results wait for
# the psychologist it grows a line at its foot, so its height is taken as it is.
start_click() {
    local id=$1 HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$id")"
    client_click "$id" 640 "$HEIGHT" "$2" "$3"
}

# A key pressed in a window given the focus (there is no window manager to give it).
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.3
    xdotool key "$2"
}

choose_person_and_start() {
    local start=$1 chooser instruction
    start_click "$start" 340 202
    chooser=$(wait_window 'Обследуемые лица' 30) || return 1
    sleep 1
    press "$chooser" Escape
    sleep 1
    start_click "$start" 560 278
    instruction=$(wait_window 'Инструкция' 30) || return 1
    sleep 1
    screenshot instruction
    client_click "$instruction" 328 453 172 422
}

# Answers «Нет» COUNT times in the question window.
answer_no() {
    local count=$1 questions i
    questions=$(wait_window 'Выберите наиболее' 30) || return 1
    for i in $(seq "$count"); do
        client_click "$questions" 531 155 460 134
        [ "$i" -eq 1 ] && screenshot question
        sleep 0.15
    done
}

expected_scores() { # LOG PR KP MN Leg4 PRSten KPSten MNSten Leg4Sten Leg4Grup for all «Нет»
    echo "13|23|11|6|40|6|7|9|7|1"
}

stored_scores() { # the scores stored for surname $2 in database $1
    sqlite3 "$1" "SELECT LOG, PR, KP, MN, Leg4, PRSten, KPSten, MNSten, Leg4Sten, Leg4Grup FROM Result WHERE F = '$2'"
}

# Starts PROGRAM, chooses the register's first person and answers all 165 questions «Нет» by
# clicks; prints the start window's id. NAME prefixes the screenshots.
examine_all_no() {
    local program=$1 name=$2 start
    start=$(start_program "$program" "$name-start") || { bad "$name: the program opened its start window"; return 1; }
    if ! choose_person_and_start "$start" || ! answer_no 165; then
        bad "$name: the examination was walked through by clicks"
        screenshot "$name-failed"
        stop_programs
        return 1
    fi
    sleep 3
    echo "$start"
}

test_examination() {
    local db="$PORTABLE/Bd/ustoyan.sqlite" start
    sqlite3 "$db" "INSERT INTO FIO (F, I, O, CH, Prim) VALUES ('Иванов', 'Пётр', 'Сергеевич', '54321', 'проверка под Wine')"
    start=$(examine_all_no "$PORTABLE/ustoyan.exe" exam) || return
    screenshot after-examination
    check "one result stored for all «Нет» with the key's scores ($(expected_scores))" \
        test "$(stored_scores "$db" 'Иванов')" = "$(expected_scores)"
    if results=$(wait_window 'Обработка результатов' 5) || { start_click "$start" 340 154 && results=$(wait_window 'Обработка результатов' 20); }; then
        sleep 1
        screenshot results
        # 806 × 278: the five fixed buttons, then the row of «Действия» below them.
        client_click "$results" 806 278 399 224
        if wait_window 'Предварительный просмотр' 30 >/dev/null; then
            sleep 2
            screenshot conclusion-preview
            ok "the conclusion's preview opened"
        else
            bad "the conclusion's preview opened"
        fi
    else
        bad "the results window opened"
    fi
    stop_programs
}

# Killed at answer 100, started again: the offer to continue, accepted, and one result.
test_interrupted_examination() {
    local db="$PORTABLE/Bd/ustoyan.sqlite" start offer
    sqlite3 "$db" "DELETE FROM FIO; INSERT INTO FIO (F, I, O, CH, Prim) VALUES ('Петров', 'Илья', 'Андреевич', '54321', '')"
    start=$(start_program "$PORTABLE/ustoyan.exe" resume-start) || { bad "the program started for the interrupted examination"; return; }
    if ! choose_person_and_start "$start" || ! answer_no 100; then
        bad "the interrupted examination reached answer 100"
        stop_programs
        return
    fi
    stop_programs
    wine "$PORTABLE/ustoyan.exe" >"$WORK/resume.log" 2>&1 &
    if offer=$(wait_window '^Устоянь$' 60); then
        sleep 2
        screenshot resume-offer
        press "$offer" Return # the offer's default answer is to continue
        answer_no 65 || true
        sleep 3
    fi
    check "the interrupted examination was continued and stored once with the key's scores" \
        test "$(stored_scores "$db" 'Петров')" = "$(expected_scores)"
    stop_programs
}

# A PostgreSQL cluster of the test's own on loopback (TLS on, a self-signed certificate), reached
# by the Windows tool through the kit's libpq: the tables made by init-server, the portable
# folder's results carried there by copy-to-server and counted by psql.
test_server() {
    local bin=/usr/lib/postgresql/15/bin port=$((40000 + RANDOM % 20000)) tool="$PORTABLE/ustoyan-bd.exe"
    local folder="$WORK/Мои документы/Сервер" sslmode=require run=()
    [ -x "$bin/initdb" ] || { bad "PostgreSQL 15 is installed for the server test"; return; }
    pg_data=$WORK/pg
    mkdir -p "$pg_data" "$folder"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$pg_data"
        run=(runuser -u postgres --)
    fi
    "${run[@]}" "$bin/initdb" -D "$pg_data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
    (cd "$pg_data" && openssl req -new -x509 -days 2 -nodes -subj /CN=127.0.0.1 -keyout server.key -out server.crt \
        >/dev/null 2>&1 && chmod 600 server.key && { [ -z "${run[*]}" ] || chown postgres: server.key server.crt; })
    printf "listen_addresses='127.0.0.1'\nport=%s\nssl=on\nlog_connections=on\nunix_socket_directories='%s'\n" "$port" "$pg_data" \
        >>"$pg_data/postgresql.conf"
    # TCP only with TLS: a connection that works was encrypted.
    printf 'hostssl all all 127.0.0.1/32 trust\nlocal all all trust\n' >"$pg_data/pg_hba.conf"
    "${run[@]}" "$bin/pg_ctl" -D "$pg_data" -l "$pg_data/log" -w start >/dev/null || { bad "the test's PostgreSQL cluster started"; return; }
    pg_port=$port
    "${run[@]}" "$bin/psql" -h "$pg_data" -p "$port" -U postgres -qc 'CREATE DATABASE ustoyan' postgres
    printf '[server]\nhost=127.0.0.1\nport=%s\ndatabase=ustoyan\nuser=postgres\nsslmode=%s\nconnect_timeout=5\n' \
        "$port" "$sslmode" >"$folder/server.ini"
    check "ustoyan-bd init-server over TLS from Windows" wine "$tool" init-server "$(win_of "$folder")"
    check "ustoyan-bd copy-to-server carries the portable folder's results to the server" \
        wine "$tool" copy-to-server "$(win_of "$PORTABLE/Bd")" "$(win_of "$folder")"
    local there here
    there=$(server_sql "SELECT count(*) FROM \"Result\"")
    here=$(sqlite3 "$PORTABLE/Bd/ustoyan.sqlite" 'SELECT count(*) FROM Result')
    check "the server holds the results the seat had ($here)" test "${there:-x}" = "$here"
    test_seat_examination "$port" "$sslmode"
}

# Runs one statement on the test's server as its superuser and prints the rows (fields by |).
server_sql() {
    "${run[@]}" /usr/lib/postgresql/15/bin/psql -h "$pg_data" -p "$pg_port" -U postgres -d ustoyan -Atc "$1" 2>/dev/null
}

# A seat's own program folder: the portable folder unpacked once more, its Bd\server.ini naming
# the test's server and the seat's login. Prints the folder.
seat_folder() {
    local login=$1 port=$2 sslmode=$3 parent="$WORK/Рабочее место $1"
    mkdir -p "$parent"
    unzip -q "$ZIP" -d "$parent"
    printf '[server]\nhost=127.0.0.1\nport=%s\ndatabase=ustoyan\nuser=%s\nsslmode=%s\nconnect_timeout=5\n' \
        "$port" "$login" "$sslmode" >"$parent/ustoyan-$VERSION/Bd/server.ini"
    echo "$parent/ustoyan-$VERSION"
}

# A whole examination by clicks at a Windows seat whose results go to the server over TLS: the
# result is there once with the key's scores and the seat's login, and a second seat reading the
# results (ustoyan-bd.exe export from its own folder) does not see it.
test_seat_examination() {
    local port=$1 sslmode=$2 seat other start
    server_sql 'CREATE ROLE seat01 LOGIN IN ROLE ustoyan_seat; CREATE ROLE seat02 LOGIN IN ROLE ustoyan_seat' >/dev/null
    # The register holds the seat's examinee alone, so the start window's first person is theirs.
    server_sql "DELETE FROM \"FIO\"; INSERT INTO \"FIO\" (\"F\", \"I\", \"O\", \"CH\", \"Prim\") VALUES ('Сидоров', 'Олег', 'Ильич', '54321', 'место 1')" >/dev/null
    seat=$(seat_folder seat01 "$port" "$sslmode")
    other=$(seat_folder seat02 "$port" "$sslmode")
    start=$(examine_all_no "$seat/ustoyan.exe" seat) || return
    screenshot seat-after-examination
    stop_programs
    check "the seat's result is on the server once, with the key's scores and the seat's login" \
        test "$(server_sql "SELECT \"LOG\", \"PR\", \"KP\", \"MN\", \"Leg4\", \"PRSten\", \"KPSten\", \"MNSten\", \"Leg4Sten\", \"Leg4Grup\", \"StoredBy\" FROM \"Result\" WHERE \"F\" = 'Сидоров'")" \
        = "$(expected_scores)|seat01"
    check "ssl was used by the seat's connection" \
        bash -c "grep -q 'connection authorized: user=seat01.*SSL enabled' '$pg_data/log'"
    local csv="$WORK/второе место.csv"
    check "the second seat's export from the server" wine "$other/ustoyan-bd.exe" export "$(win_of "$other/Bd")" "$(win_of "$csv")"
    check "the second seat does not see the first seat's result" \
        bash -c "[ -f '$csv' ] && ! grep -q 'Сидоров' '$csv' && [ \"\$(wc -l <'$csv')\" -eq 1 ]"
}

# Start-up until the start window is mapped, against a bare Qt window built with the same kit
# (bench/floor/BareWindow.cpp), alternately, in the same folder and run.
test_startup_ratio() {
    local rounds=${ROUNDS:-5} i ours=() floor=() t0 id
    [ -f "$OUT/build/bare-window.exe" ] || { bad "the bare Qt window is built"; return; }
    cp "$OUT/build/bare-window.exe" "$PORTABLE/"
    for i in $(seq "$rounds"); do
        t0=$(date +%s.%N)
        wine "$PORTABLE/bare-window.exe" >/dev/null 2>&1 &
        wait_window 'Bare Qt window' 60 >/dev/null && floor+=("$(since "$t0")")
        wine taskkill /F /IM bare-window.exe >/dev/null 2>&1; wineserver -w
        t0=$(date +%s.%N)
        wine "$PORTABLE/ustoyan.exe" >/dev/null 2>&1 &
        wait_window "$TITLE" 60 >/dev/null && ours+=("$(since "$t0")")
        stop_programs
    done
    rm -f "$PORTABLE/bare-window.exe"
    local median_ours median_floor
    median_ours=$(printf '%s\n' "${ours[@]}" | sort -n | sed -n "$(( (${#ours[@]} + 1) / 2 ))p")
    median_floor=$(printf '%s\n' "${floor[@]}" | sort -n | sed -n "$(( (${#floor[@]} + 1) / 2 ))p")
    say "start-up under Wine, median of $rounds: ustoyan.exe $median_ours s, bare Qt window $median_floor s, ratio $(LC_ALL=C awk -v a="$median_ours" -v b="$median_floor" 'BEGIN { printf "%.2f", a / b }')"
}

# The operator's password at a Windows console and through a pipe: typed at a Wine console
# (its standard input a pty), «Ключ-2024» reaches the tool as the console keeps it (UTF-16,
# ReadConsoleW) whatever its code page, and the tool's Russian shows (WriteConsoleW); piped, it
# is taken in UTF-8 and refused in cp1251 (what cmd's echo writes to a file) by name of the byte.
console_password_is() { # console_password_is DATABASE PASSWORD: the stored hash is that password's
    /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import ctypes, ctypes.util, sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute(
    "SELECT Value FROM UstoyanSettings WHERE Name = 'OperatorPasswordHash'").fetchone()
sodium = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
assert sodium.sodium_init() >= 0
typed = sys.argv[2].encode()
sys.exit(0 if row and sodium.crypto_pwhash_str_verify(row[0].encode(), typed, ctypes.c_ulonglong(len(typed))) == 0 else 1)
PYTHON
}

test_console_password() {
    local tool="$PORTABLE/ustoyan-bd.exe" folder="$WORK/Пароль консоли" log="$WORK/console-password.log"
    wine "$tool" init "$(win_of "$folder")" >/dev/null 2>&1
    /usr/bin/python3 - "$log" wine "$tool" operator-password "$(win_of "$folder")" <<'PYTHON'
import os, pty, select, sys, time
log, command = sys.argv[1], sys.argv[2:]
pid, master = pty.fork()
if pid == 0:
    os.execvp(command[0], command)
shown = b""
def until(wanted, seconds=60):
    global shown
    end = time.time() + seconds
    while wanted not in shown and time.time() < end:
        if select.select([master], [], [], 0.5)[0]:
            try:
                shown += os.read(master, 4096)
            except OSError:
                break
    return wanted in shown
# A Wine console draws on the pty with escape sequences (the prompt's last space among them).
for prompt in ("Новый пароль психолога:", "Повторите пароль:"):
    if not until(prompt.encode()):
        break
    time.sleep(0.3)  # the echo is turned off after the question
    os.write(master, "Ключ-2024\r".encode())
until(b"\x01never", 20)
if os.waitpid(pid, os.WNOHANG) == (0, 0):
    os.kill(pid, 9)  # still asking: what was typed did not arrive
    os.waitpid(pid, 0)
open(log, "wb").write(shown)
PYTHON
    check "a Cyrillic password typed at a Wine console is stored as typed («Ключ-2024»)" \
        console_password_is "$folder/ustoyan.sqlite" 'Ключ-2024'
    check "the tool's Russian shows at the console («Пароль психолога для папки …»)" \
        grep -q 'Пароль психолога для папки' "$log"
    check "the console did not show the typed password" bash -c "! grep -q 'Ключ-2024' '$log'"

    printf 'Пароль-2025\nПароль-2025\n' | wine "$tool" operator-password "$(win_of "$folder")" >/dev/null 2>&1
    check "a password piped in UTF-8 is taken («Пароль-2025»)" console_password_is "$folder/ustoyan.sqlite" 'Пароль-2025'
    printf '\xca\xeb\xfe\xf7-2024\r\n\xca\xeb\xfe\xf7-2024\r\n' |
        wine "$tool" operator-password "$(win_of "$folder")" >"$WORK/cp1251.out" 2>"$WORK/cp1251.err"
    check "a password piped in cp1251 is refused, by name of the byte (0xCA at 1)" \
        grep -q 'Пароль не в кодировке UTF-8: байт 0xCA на позиции 1' "$WORK/cp1251.err"
    check "the refused password changed nothing" console_password_is "$folder/ustoyan.sqlite" 'Пароль-2025'
}

# The widget-free test programs of the cross build, each under Wine with the kit's DLLs.
test_programs() {
    local program name
    for name in $(sed -n '/^set(WINDOWS_TESTS/,/)/p' "$TREE/tests/CMakeLists.txt" | tr -d '()' | sed 's/set//; s/WINDOWS_TESTS//'); do
        program=$OUT/build/tests/$name.exe
        [ -f "$program" ] || { bad "$name is built (build-windows.sh builds the test programs)"; continue; }
        if (cd "$OUT/build/tests" && QT_QPA_PLATFORM=offscreen USTOYAN_MINGW_KIT=$KIT \
                timeout 900 "$TREE/packaging/windows/wine-run.sh" "$program" >"$WORK/$name.log" 2>&1); then
            ok "$name passes under Wine ($(grep -a '^Totals' "$WORK/$name.log" | tail -n 1))"
        else
            bad "$name under Wine:"
            grep -a -E '^(FAIL|Totals)|Loc:' "$WORK/$name.log" | head -n 20
        fi
    done
}

test_uninstall() {
    local local_data
    local_data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/ustoyan"
    wine 'C:\Program Files\Ustoyan\uninstall.exe' /S
    wineserver -w
    sleep 2
    wineserver -w
    check "the silent uninstall removed the program" test ! -e "$WINEPREFIX/drive_c/Program Files/Ustoyan/bin/ustoyan.exe"
    check "the silent uninstall removed the Start-menu entry" \
        test ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Устоянь.lnk"
    check "the uninstall kept the user's data" test -f "$local_data/Bd/ustoyan.sqlite"
}

# ---------------------------------------------------------------------------------------------
# The installer and the uninstaller in folders that hold other files, beside a running copy and
# on an older Windows. Each answers with an exit code in silent mode (ustoyan.nsi's head).

# Runs the installer silently into the folder $1 (a Windows path); prints its exit code.
install_into() {
    wine "$SETUP" /S "/D=$1" >/dev/null 2>&1
    echo $?
}

# A listing of every file under the Unix folder $1 with its change time, which any write (even
# of the same bytes) moves on.
file_states() {
    find "$1" -type f -exec stat -c '%n %z %s' {} + 2>/dev/null | LC_ALL=C sort
}
export -f file_states

# The list ustoyan-files.txt in the installed folder $1 names exactly the files the installer put
# there (itself and the uninstaller aside).
lists_installed() {
    [ -f "$1/ustoyan-files.txt" ] && diff <(tail -n +4 "$1/ustoyan-files.txt" | tr -d '\r' | tr '\\' / | LC_ALL=C sort) \
        <(cd "$1" && find . -type f ! -name ustoyan-files.txt ! -name uninstall.exe | sed 's|^\./||' | LC_ALL=C sort)
}

test_foreign_folder() {
    local tools="$WINEPREFIX/drive_c/Tools" code before
    mkdir -p "$tools/bin" "$tools/share/other"
    printf 'MZ another program\r\n' >"$tools/bin/other-tool.exe"
    printf 'данные другой программы\r\n' >"$tools/share/other/data.txt"
    before=$(file_states "$tools")
    code=$(install_into 'C:\Tools')
    wineserver -w
    check "the installer into C:\\Tools, which holds other files, ends well (exit code $code)" test "$code" = 0
    check "the program went into a folder of its own, C:\\Tools\\Ustoyan" test -f "$tools/Ustoyan/bin/ustoyan.exe"
    check "the installer left C:\\Tools\\bin\\other-tool.exe and share\\other\\data.txt untouched" \
        test "$(file_states "$tools" | grep -v "^$tools/Ustoyan/")" = "$before"
    check "the installed folder lists every file installed (ustoyan-files.txt)" lists_installed "$tools/Ustoyan"
    code=$(install_into 'C:\Tools')
    wineserver -w
    check "installing again into C:\\Tools reinstalls into C:\\Tools\\Ustoyan (exit code $code)" \
        bash -c "[ '$code' = 0 ] && [ -f '$tools/Ustoyan/bin/ustoyan.exe' ] && [ ! -e '$tools/Ustoyan/Ustoyan' ]"
    check "the reinstallation left the other files untouched" \
        test "$(file_states "$tools" | grep -v "^$tools/Ustoyan/")" = "$before"
    echo 'a file of the user' >"$tools/Ustoyan/bin/заметки.txt"
    wine 'C:\Tools\Ustoyan\uninstall.exe' /S
    wineserver -w
    sleep 2
    wineserver -w
    check "the silent uninstall removed the program from C:\\Tools\\Ustoyan" test ! -e "$tools/Ustoyan/bin/ustoyan.exe"
    check "the uninstall removed the program's files only: a file the user put into bin\\ stays" \
        bash -c "[ -f '$tools/Ustoyan/bin/заметки.txt' ] && [ ! -e '$tools/Ustoyan/share' ] && [ \$(find '$tools/Ustoyan' -type f | wc -l) = 1 ]"
    check "the uninstall left C:\\Tools\\bin\\other-tool.exe and share\\other\\data.txt untouched" \
        test "$(file_states "$tools" | grep -v "^$tools/Ustoyan/")" = "$before"
    rm -rf "$tools/Ustoyan"

    local busy="$WINEPREFIX/drive_c/Busy"
    mkdir -p "$busy/Ustoyan"
    echo 'x' >"$busy/readme.txt"
    echo 'y' >"$busy/Ustoyan/notes.txt"
    before=$(file_states "$busy")
    code=$(install_into 'C:\Busy')
    wineserver -w
    check "a folder whose Ustoyan holds other files too is refused (exit code $code, expected 5), nothing written" \
        bash -c "[ '$code' = 5 ] && [ \"\$(find '$busy' -type f | wc -l)\" = 2 ] && [ ! -e '$busy/bin' ] && [ ! -e '$busy/Ustoyan/bin' ]"
    check "the refused folder's files are untouched" test "$(file_states "$busy")" = "$before"
}

# The same by the installer's pages, as a person installs: the folder page names a folder that
# holds other files, «Установить» tells where the program goes instead, and it goes there.
test_folder_page() {
    local folder="$WINEPREFIX/drive_c/Werkzeug" code before page box
    mkdir -p "$folder/bin"
    printf 'MZ another program\r\n' >"$folder/bin/other-tool.exe"
    before=$(file_states "$folder")
    WINEDEBUG=trace+win timeout 120 wine "$SETUP" '/D=C:\Werkzeug' >"$WORK/folder-page.log" 2>&1 &
    local installer=$!
    if page=$(wait_window "$PRODUCT_TITLE" 30); then
        sleep 2
        screenshot installer-folder-page
        press "$page" Return # «Установить»
        sleep 2
        box=$(xdotool search --onlyvisible --name "$PRODUCT_TITLE" 2>/dev/null | grep -vx "$page" | tail -n 1)
        screenshot installer-folder-other-files
        [ -n "$box" ] && press "$box" Return # «OK»: into the folder Ustoyan
        for _ in $(seq 60); do [ -f "$folder/Ustoyan/uninstall.exe" ] && break; sleep 0.5; done
        sleep 2
        screenshot installer-done
        press "$page" Return # «Закрыть»
    fi
    wait "$installer"
    code=$?
    [ "$code" = 124 ] && wineserver -k
    wineserver -w
    check "the folder page: «$MESSAGE_OTHER_FILES», then installed into C:\\Werkzeug\\Ustoyan (exit code $code)" \
        bash -c "[ '$code' = 0 ] && [ -f '$folder/Ustoyan/bin/ustoyan.exe' ] && window_texts '$WORK/folder-page.log' | grep -qF '$MESSAGE_OTHER_FILES'"
    check "the installation by the pages left C:\\Werkzeug\\bin\\other-tool.exe untouched" \
        test "$(file_states "$folder" | grep -v "^$folder/Ustoyan/")" = "$before"
}

# A copy started from the installed folder (a new one, C:\Kopia): the installer and the uninstaller refuse and write
# nothing; once it is closed, the installation goes ahead.
test_running_copy() {
    local folder="$WINEPREFIX/drive_c/Kopia" code before
    code=$(install_into 'C:\Kopia')
    wineserver -w
    [ "$code" = 0 ] && [ -f "$folder/bin/ustoyan.exe" ] || { bad "the program was installed for the running-copy case (exit code $code)"; return; }
    if ! start_program 'C:\Kopia\bin\ustoyan.exe' running-copy >/dev/null; then
        bad "the installed program started for the running-copy case"
        return
    fi
    before=$(file_states "$folder")
    code=$(install_into 'C:\Kopia')
    check "the installer refuses while the program runs (exit code $code, expected 3)" test "$code" = 3
    check "the refused installer replaced no file under the running program" test "$(file_states "$folder")" = "$before"
    wine 'C:\Kopia\uninstall.exe' /S '_?=C:\Kopia' >/dev/null 2>&1
    code=$?
    check "the uninstaller refuses while the program runs (exit code $code, expected 3)" test "$code" = 3
    check "the refused uninstaller removed no file" test "$(file_states "$folder")" = "$before"
    # Started by a person: the installer asks to close the program; «Отмена» ends it.
    WINEDEBUG=trace+win timeout 60 wine "$SETUP" '/D=C:\Kopia' >"$WORK/running-copy-box.log" 2>&1 &
    local installer=$! box
    if box=$(wait_window "$PRODUCT_TITLE" 30); then
        sleep 1
        screenshot installer-running-copy
        press "$box" Escape
    fi
    wait "$installer"
    code=$?
    check "started by a person, the installer asks to close the program («$MESSAGE_RUNNING») and, cancelled, ends (exit code $code, expected 3)" \
        bash -c "[ '$code' = 3 ] && window_texts '$WORK/running-copy-box.log' | grep -qF '$MESSAGE_RUNNING'"
    check "and replaced no file" test "$(file_states "$folder")" = "$before"
    if wait_window "$TITLE" 2 >/dev/null; then ok "the running program is still open"; else bad "the running program is still open"; fi
    stop_programs

    # The tool too: ustoyan-bd.exe waiting for a password on a pipe that stays open and silent.
    local tool_folder="$WORK/Папка инструмента" pipe="$WORK/password.pipe" writer
    wine 'C:\Kopia\bin\ustoyan-bd.exe' init "$(win_of "$tool_folder")" >/dev/null 2>&1
    mkfifo "$pipe"
    sleep 600 >"$pipe" &
    writer=$!
    wine 'C:\Kopia\bin\ustoyan-bd.exe' operator-password "$(win_of "$tool_folder")" <"$pipe" >"$WORK/tool-waiting.log" 2>&1 &
    local tool=$!
    sleep 3
    before=$(file_states "$folder")
    code=$(install_into 'C:\Kopia')
    check "the installer refuses while ustoyan-bd.exe runs (exit code $code, expected 3) and replaces no file" \
        bash -c "[ '$code' = 3 ] && [ \"\$(file_states '$folder')\" = '$before' ]"
    kill "$writer"
    wait "$tool"
    code=$(install_into 'C:\Kopia')
    wineserver -w
    check "with the program closed the installation goes ahead (exit code $code)" test "$code" = 0
    wine 'C:\Kopia\uninstall.exe' /S
    wineserver -w
    sleep 2
    wineserver -w
    check "then the uninstall removes it" test ! -e "$folder/bin/ustoyan.exe"
}

# The texts windows were given, from Wine's trace (WINEDEBUG=trace+win) in the file $1, one a line.
window_texts() {
    /usr/bin/python3 - "$1" <<'PY'
import re, sys
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    found = re.search(r'trace:win:set_window_text L"(.*)"', line)
    if found:
        print(re.sub(r"\\([0-9a-f]{4})", lambda code: chr(int(code.group(1), 16)), found.group(1)))
PY
}
export -f window_texts

# Windows 7 as Wine reports it: the installer refuses, silently with its code, and otherwise with
# its message in Russian (the box is shown, looked at in the screenshot and answered).
test_old_windows() {
    local old="$WINEPREFIX/drive_c/Old" code box
    wine winecfg /v win7 >/dev/null 2>&1
    wineserver -w
    code=$(install_into 'C:\Old')
    wineserver -w
    check "on Windows 7 the silent installer refuses (exit code $code, expected 4) and writes nothing" \
        bash -c "[ '$code' = 4 ] && [ ! -e '$old' ]"
    # Wine's trace of the window texts set shows what the box says (their first 80 letters).
    WINEDEBUG=trace+win timeout 60 wine "$SETUP" "/D=C:\\Old" >"$WORK/old-windows.log" 2>&1 &
    local installer=$!
    if box=$(wait_window "$PRODUCT_TITLE" 30); then
        sleep 1
        screenshot installer-old-windows
        press "$box" Return
    fi
    wait "$installer"
    code=$?
    [ "$code" = 124 ] && wineserver -k # still open after a minute: it did not stop
    check "on Windows 7 the installer says why in Russian («${MESSAGE_OLD_WINDOWS}») and stops (exit code $code, expected 4)" \
        bash -c "[ '$code' = 4 ] && [ ! -e '$old' ] && window_texts '$WORK/old-windows.log' | grep -qF '$MESSAGE_OLD_WINDOWS'"
    wine winecfg /v win10 >/dev/null 2>&1
    wineserver -w
}

# The widget-free check of the kit's minizip, ReadStat and iconv (packaging/windows/kit), its
# files then read by the real readers: Python's zipfile and PSPP.
test_kit_libraries() {
    local program=$OUT/build/packaging/windows/kit-libraries.exe folder="$WORK/Мои документы/Проба библиотек"
    [ -f "$program" ] || { bad "kit-libraries.exe is built (build-windows.sh builds it)"; return; }
    mkdir -p "$folder"
    if (cd "$folder" && USTOYAN_MINGW_KIT=$KIT "$TREE/packaging/windows/wine-run.sh" "$program" "$(win_of "$folder")" >"$WORK/kit-libraries.log" 2>&1); then
        ok "the kit's minizip, ReadStat and iconv under Windows ($(grep -c '^ok' "$WORK/kit-libraries.log") checks)"
    else
        bad "the kit's minizip, ReadStat and iconv under Windows:"
        grep -a FAIL "$WORK/kit-libraries.log"
    fi
    check "Python's zipfile reads «список.csv» from the zip minizip wrote under Windows" \
        /usr/bin/python3 -c "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.namelist() == ['список.csv'], z.namelist(); assert z.read('список.csv').decode().startswith('Фамилия;Имя'); assert z.testzip() is None" "$folder/проба.zip"
    printf "GET FILE='%s'.\nDISPLAY DICTIONARY.\nLIST.\n" "$folder/проба.sav" >"$WORK/sav.sps"
    check "PSPP reads the .sav ReadStat wrote under Windows: labels, value labels and values in Russian" \
        bash -c "LC_ALL=C.UTF-8 pspp -O format=csv '$WORK/sav.sps' >'$WORK/sav.csv' 2>&1 && grep -qx 'F,1,Фамилия,Nominal,.*' '$WORK/sav.csv' && grep -q '^Q1,2,Ответ на вопрос 1,' '$WORK/sav.csv' && grep -qx ',1.00,Да' '$WORK/sav.csv' && grep -qx 'Ответ на вопрос 1,.00,Нет' '$WORK/sav.csv' && grep -qx 'Петров,1.00' '$WORK/sav.csv' && grep -qx 'Ёлкин,.00' '$WORK/sav.csv'"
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
    # A new prefix of Debian's Wine 8 reports Windows 7 (6.1.7601), which the installer refuses:
    # the program needs Windows 10 1809 or later, so the test's Windows is Windows 10.
    wine winecfg /v win10 >/dev/null 2>&1
    wineserver -w
    if [ "$#" -gt 0 ]; then
        # Only the cases named (install, portable_start, foreign_folder, ...), in that order.
        local case
        for case in "$@"; do "test_$case"; done
        summary
        return
    fi
    test_install
    test_installed_start
    test_portable_start
    test_startup_ratio
    test_examination
    test_interrupted_examination
    test_tool
    test_server
    test_console_password
    test_programs
    test_kit_libraries
    test_uninstall
    test_foreign_folder
    test_folder_page
    test_running_copy
    test_old_windows
    summary
}

main "$@"
