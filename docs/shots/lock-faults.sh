#!/bin/sh
# The pictures of the guide's section on the lock's faults (docs/ru/35-lock-faults.md), taken from
# the built program under Xvfb: the box shown while another program holds the database of a seat
# with the psychologist's password, and the wait after a wrong password. Run after a build
# (./scripts/setup.sh test); needs xvfb-run, xdotool, ImageMagick's import and the sqlite3 shell.
#   docs/shots/lock-faults.sh
set -eu
cd "$(dirname "$0")/../.."
images=docs/ru/images
work=$(mktemp -d)
holder=
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A program folder of its own (the program uses the Bd/ beside it) and a user of its own.
mkdir -p "$work/seat" "$work/data" "$work/config"
cp build/ustoyan "$work/seat/"
cp -r build/Bd "$work/seat/Bd"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
printf 'Кабинет-12\nКабинет-12\n' | build/ustoyan-bd operator-password "$work/seat/Bd" >/dev/null

if [ -z "${USTOYAN_SHOTS_DISPLAY:-}" ]; then
    USTOYAN_SHOTS_DISPLAY=1 exec xvfb-run -a -s '-screen 0 1366x768x24' "$0"
fi

"$work/seat/ustoyan" &
program=$!
window=$(xdotool search --sync --onlyvisible --class ustoyan | head -n 1)
sleep 2
# The screen outside the windows is black: the picture keeps the windows only.
shot() { import -window root "$images/$1.png" && convert "$images/$1.png" -trim +repage "$images/$1.png"; }
# "Обработка" on the start window (its place in the window, as laid out).
processing() { xdotool mousemove --window "$window" 340 155 click 1; }

# Another program holds the database.
fifo="$work/hold"
mkfifo "$fifo"
sqlite3 "$work/seat/Bd/ustoyan.sqlite" <"$fifo" >/dev/null &
holder=$!
exec 3>"$fifo"
printf 'BEGIN EXCLUSIVE;\nSELECT 1;\n' >&3
sleep 1
processing
sleep 3
shot lock-database-unreadable
xdotool key Return
printf 'ROLLBACK;\n.quit\n' >&3
exec 3>&-
wait "$holder" || true
holder=

# A wrong password, then the wait.
sleep 1
processing
sleep 2
xdotool type --delay 50 'neverno'
xdotool key Return
sleep 2
shot lock-wait-after-wrong-password
xdotool key Return

kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
