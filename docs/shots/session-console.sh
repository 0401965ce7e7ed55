#!/bin/bash
# The picture of the guide's chapter on watching a group session (docs/ru/65-group-console.md),
# made from the built program under an X server of its own: a PostgreSQL server of the script's
# own (a cluster in a temporary folder, on a Unix socket only) prepared by `ustoyan-bd
# init-server`, six seats' lines written by the seats' own logins with the statement the program
# sends, the psychologist's program started on it and «Ход обследования» opened by a click on the
# start window's link, as a person would. The seats' lines are set a few minutes back by the
# server's owner, so that the times and marks show.
#   docs/shots/session-console.sh [BUILD_FOLDER]     (default: build)
# Needs postgresql-15, xvfb, xdotool and imagemagick.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=$ROOT/docs/ru/images
PGBIN=/usr/lib/postgresql/15/bin
WORK=$(mktemp -d)
chmod 755 "$WORK"
trap 'kill "${PROGRAM:-}" "${XVFB:-}" 2>/dev/null || true; as_pg "$PGBIN/pg_ctl" -D "$WORK/pg" -m immediate stop >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT

# The server's programs refuse root: they run as postgres then.
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
mkdir -p "$WORK/pg" "$WORK/socket"
[ "$(id -u)" = 0 ] && chown postgres "$WORK/pg" "$WORK/socket"
as_pg "$PGBIN/initdb" -D "$WORK/pg" -U postgres -A trust >/dev/null
as_pg "$PGBIN/pg_ctl" -D "$WORK/pg" -o "-c listen_addresses='' -k $WORK/socket -p 5499" -l "$WORK/pg/log" -w start >/dev/null
sql() { psql -X -q -h "$WORK/socket" -p 5499 -U "$1" -d "${2:-ustoyan}" -v ON_ERROR_STOP=1 -c "$3"; }
sql postgres postgres "CREATE ROLE psychologist LOGIN CREATEROLE"
sql postgres postgres "CREATE DATABASE ustoyan OWNER psychologist"

mkdir -p "$WORK/program" "$WORK/home"
cp "$BUILD/ustoyan" "$BUILD/ustoyan-bd" "$WORK/program/"
cp -r "$BUILD/Bd" "$WORK/program/Bd"
rm -f "$WORK/program/Bd/ustoyan.sqlite"
cat >"$WORK/program/Bd/server.ini" <<INI
[server]
host=$WORK/socket
port=5499
database=ustoyan
user=psychologist
sslmode=disable
INI
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share
"$WORK/program/ustoyan-bd" init-server "$WORK/program/Bd" >/dev/null

# Each seat writes its own line: computer, person, state, question, minutes since the start and
# since the last answer, fast answers, longest run, resumed.
seat() {
    sql postgres ustoyan "CREATE ROLE $1 LOGIN IN ROLE ustoyan_seat"
    sql "$1" ustoyan "INSERT INTO \"UstoyanProgress\" (\"Computer\", \"F\", \"I\", \"O\", \"CH\", \"State\", \"Question\",
        \"StartedAt\", \"LastAnswerAt\", \"FastAnswers\", \"LongestRun\", \"Resumed\", \"ResultUuid\")
        VALUES ('класс-$1', '$2', '$3', '$4', '12345', '$5', $6, now() - interval '$7 minutes',
                CASE WHEN $8 < 0 THEN NULL ELSE now() - interval '$8 seconds' END, $9, ${10}, ${11}, '$1-result')"
}
seat seat01 Алексеев Андрей Петрович question 118 14 6 3 5 0
seat seat02 Борисов Борис Иванович question 41 12 200 2 4 0
seat seat03 Васильев Василий Сергеевич question 97 8 2 61 9 0
seat seat04 Григорьев Григорий Олегович stored 165 21 30 1 17 0
seat seat05 Дмитриев Дмитрий Ильич question 64 11 95 4 6 1
seat seat06 Егоров Егор Егорович instruction 0 1 -1 0 0 0
# One seat went silent three minutes ago (its computer switched off).
sql postgres ustoyan "ALTER TABLE \"UstoyanProgress\" DISABLE TRIGGER \"UstoyanProgress_stamp\";
    UPDATE \"UstoyanProgress\" SET \"UpdatedAt\" = now() - interval '190 seconds' WHERE \"Seat\" = 'seat05';
    ALTER TABLE \"UstoyanProgress\" ENABLE TRIGGER \"UstoyanProgress_stamp\""

Xvfb :96 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=:96
sleep 1
"$WORK/program/ustoyan" &
PROGRAM=$!
sleep 3
window() { xdotool search --name "$1" | head -1; }
START=$(window 'УСТОЯНЬ')
import -window "$START" "$WORK/start.png"; cp "$WORK/start.png" /tmp/sc-start.png
eval "$(xdotool getwindowgeometry --shell "$START")"
# The link «Ход обследования» ends 8 pixels left of the guide's button (x 280), on the credit line.
xdotool mousemove $((X + 230)) $((Y + 285)) click 1
sleep 3
CONSOLE=$(window 'Ход обследования')
eval "$(xdotool getwindowgeometry --shell "$CONSOLE")"
import -window "$CONSOLE" "$OUT/group-console.png"
convert "$WORK/start.png" -crop 640x46+0+250 +repage "$OUT/group-console-link.png"
kill "$PROGRAM"
wait "$PROGRAM" 2>/dev/null || true
PROGRAM=
echo "pictures written to $OUT"
