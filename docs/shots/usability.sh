#!/bin/sh
# The guide's pictures of the start-up messages, the results window's actions and the empty
# register, made from the built program under an X server of its own (Xvfb, 1366 × 768):
#   xvfb-run -a -s '-screen 0 1366x768x24' docs/shots/usability.sh [BUILD_DIR]
# Needs xdotool, ImageMagick's import and the sqlite3 shell. Writes docs/ru/images/*.png.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
out=$here/docs/ru/images
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out"
export XDG_DATA_HOME=$work/home XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8

# A program of its own with a data folder beside it.
cp "$build/ustoyan" "$work/ustoyan"
"$build/ustoyan-bd" init "$work/Bd" >/dev/null
db=$work/Bd/ustoyan.sqlite

window() { # waits for a window named $1, prints its id
    for _ in $(seq 50); do
        id=$(xdotool search --name "$1" 2>/dev/null | tail -1) && [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.2
    done
    echo "no window $1" >&2; exit 1
}
shot() { # the window $1 into $2
    sleep 2
    import -window "$1" "$out/$2"
}

# 1. The start window while another program holds the database: the boxes, then the line.
mkfifo "$work/lock"
(cat "$work/lock" | sqlite3 "$db") &
exec 3>"$work/lock"
echo "BEGIN EXCLUSIVE; SELECT 1;" >&3
sleep 0.5
"$work/ustoyan" &
program=$!
sleep 7
# The message box of the general error reporting first: its OK clicked.
box=$(window "^Устоянь$")
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 22)) click 1
start=$(window "опросник")
shot "$start" startup-locked.png
# The other program lets go: the line goes by itself.
echo "ROLLBACK;" >&3
exec 3>&-
sleep 4
shot "$start" startup-locked-passed.png

# 2. The empty register ("Обследуемый").
click() { # window $1, client point $2 $3
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
click "$start" 340 202
people=$(window "Обследуемые лица")
shot "$people" register-empty.png
click "$people" 460 8 # the grid's corner; then Esc closes the window
xdotool key Escape
sleep 0.5

# 3. The results window with its actions menu open.
click "$start" 340 154
results=$(window "Обработка результатов")
click "$results" 80 263
sleep 1
import -window root "$work/root.png"
eval "$(xdotool getwindowgeometry --shell "$results")"
convert "$work/root.png" -crop "$((WIDTH + 40))x$((HEIGHT + 250))+$X+$Y" +repage "$out/results-actions.png"
xdotool key Escape
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
echo "written: $(ls "$out")"
