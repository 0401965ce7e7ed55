#!/bin/sh
# The screenshots of the guide's chapter on statistics programs, made from the built program under
# an X server of its own (Xvfb, 1366 × 768): the results window's save dialog with its list of
# types open, and PSPP's window (psppire) showing the variables of a file the program wrote.
#
#   docs/shots/statistics.sh [BUILD_FOLDER]     (build/ by default; needs xvfb, xdotool,
#                                                ImageMagick's import, pspp)
# The pictures go to docs/ru/images/statistics-*.png.
set -eu
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
BUILD=${1:-$ROOT/build}
IMAGES=$ROOT/docs/ru/images
WORK=$(mktemp -d /tmp/ustoyan-shots.XXXXXX)
PIDS=
cleanup() { for pid in $PIDS; do kill "$pid" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT

# A program folder of its own with a few results, and a home of its own (the program keeps its
# settings, outbox and journals there).
mkdir -p "$WORK/program" "$WORK/home/Документы"
cp "$BUILD/ustoyan" "$WORK/program/"
cp -r "$BUILD/Bd" "$WORK/program/Bd"
protocol=$(awk 'BEGIN { for (q = 1; q <= 165; q++) printf "%s%d%s", (q > 1 ? " " : ""), q, (q % 3 ? "Н" : "Д") }')
sqlite3 "$WORK/program/Bd/ustoyan.sqlite" <<SQL
INSERT INTO Result (F, I, O, CH, DAT, LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, KPSten, MNSten, Answers, Resumed)
VALUES ('Иванов', 'Иван', 'Иванович', '12345', '2026-03-01', 3, 20, 10, 8, 38, 7, 1, 6, 7, 8, '$protocol', 0),
       ('Петров', 'Пётр', 'Петрович', '12345', '2026-03-01', 5, 30, 14, 10, 54, 5, 2, 5, 5, 6, '$protocol', 0),
       ('Сидоров', 'Семён', 'Ильич', '12345', '2026-03-02', 11, 50, 20, 15, 85, 2, 3, 3, 2, 4, '$protocol', 1);
SQL

: >"$WORK/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
PIDS="$PIDS $!"
until [ -s "$WORK/display" ]; do sleep 0.1; done
export DISPLAY=":$(head -n 1 "$WORK/display")" HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" \
    XDG_DATA_HOME="$WORK/home/.local/share" XDG_RUNTIME_DIR="$WORK/home" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb

window() { xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
# A click at (x, y) inside the window whose id is $1.
click_in() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click "${4:-1}"
}
# The screen's part WIDTHxHEIGHT+X+Y, saved as docs/ru/images/$2.
shot() { sleep 1; import -window root -crop "$1" +repage "$IMAGES/$2"; }

"$WORK/program/ustoyan" >/dev/null 2>&1 &
PIDS="$PIDS $!"
start=$(window 'УСТОЯНЬ')
sleep 1
click_in "$start" 340 154               # «Обработка»
results=$(window 'Обработка результатов')
sleep 1
click_in "$results" 200 60 3            # the grid's context menu
sleep 0.5
xdotool key Down Down Return           # «Сохранить результаты…»
dialog=$(window 'Сохранить результаты')
sleep 1
click_in "$dialog" 313 362              # the list of types
eval "$(xdotool getwindowgeometry --shell "$dialog")"
shot "${WIDTH}x$((HEIGHT + 60))+$X+$Y" statistics-save-dialog.png
xdotool key Escape Escape

# PSPP's variables of the file the tool writes from the same folder, in PSPP's Russian.
"$BUILD/ustoyan-bd" export "$WORK/program/Bd" "$WORK/home/Документы/результаты.sav" >/dev/null
# From the temporary folder: psppire keeps its journal (pspp.jnl) in the folder it starts in.
(cd "$WORK" && exec env LC_ALL=ru_RU.UTF-8 LANGUAGE=ru psppire "$WORK/home/Документы/результаты.sav" >/dev/null 2>&1) &
PIDS="$PIDS $!"
pspp_window=$(window 'результаты')
sleep 3
# PSPP's tip of the day and its (empty) output window, out of sight.
for name in 'Psppire User Hint' 'PSPPIRE Просмотр'; do
    for w in $(xdotool search --onlyvisible --name "$name"); do xdotool windowunmap "$w"; done
done
xdotool windowsize "$pspp_window" 1366 768 windowmove "$pspp_window" 0 0
sleep 1
shot 1366x768+0+0 statistics-pspp-variables.png
