#!/bin/bash
# The pictures of the guide's chapter on the follow-up (docs/ru/75-follow-up.md), made from the
# built program under an X server of its own: the start window's line, the lists, the talk's form,
# and the commander's summary as the tool writes it.
#   docs/shots/follow-up.sh [BUILD_FOLDER]     (default: build)
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=$ROOT/docs/ru/images
WORK=$(mktemp -d)
trap 'kill "${PROGRAM:-}" "${XVFB:-}" 2>/dev/null || true; rm -rf "$WORK"' EXIT

mkdir -p "$WORK/program" "$WORK/home"
cp "$BUILD/ustoyan" "$BUILD/ustoyan-bd" "$WORK/program/"
cp -r "$BUILD/Bd" "$WORK/program/Bd"
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share
python3 - "$WORK/program/Bd/ustoyan.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
rows = [("Алексеев", "Андрей", "Петрович", "12345", "2026-11-01", 4, 2, 14, 4100),
        ("Борисов", "Борис", "Иванович", "12345", "2026-11-02", 11, 2, 14, 3900),
        ("Васильев", "Василий", "Сергеевич", "12345", "2026-11-03", 3, 3, 12, 5200),
        ("Григорьев", "Григорий", "Олегович", "12345", "2026-11-04", 3, 1, 17, 3000),
        ("Дмитриев", "Дмитрий", "Ильич", "54321", "2026-11-05", 2, 1, 9, 1400),
        ("Егоров", "Егор", "Егорович", "54321", "2026-11-06", 12, 3, 20, 900)]
for n, r in enumerate(rows, 1):
    db.execute("INSERT INTO Result (F, I, O, CH, DAT, LOG, Leg4Grup, LongestRun, MeanAnswerMs, Uuid, "
               "PRSten, KPSten, MNSten, Leg4Sten) VALUES (?,?,?,?,?,?,?,?,?,?,5,6,4,5)", r + ("shot-%d" % n,))
db.commit()
PY
"$WORK/program/ustoyan-bd" follow-up "$WORK/program/Bd" 3 --decision 4 --date 01.12.2026 --due 20.12.2026 \
    --note "Повторить после адаптации" >/dev/null

Xvfb :97 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=:97
sleep 1
"$WORK/program/ustoyan" &
PROGRAM=$!
sleep 3
window() { xdotool search --name "$1" | head -1; }
START=$(window 'УСТОЯНЬ')
import -window "$START" "$OUT/follow-up-start-line.png"
eval "$(xdotool getwindowgeometry --shell "$START")"
xdotool mousemove $((X + 120)) $((Y + 307)) click 1
sleep 2
LISTS=$(window 'Работа по результатам')
import -window "$LISTS" "$OUT/follow-up-lists.png"
eval "$(xdotool getwindowgeometry --shell "$LISTS")"
# The first row, then «Беседа…».
xdotool mousemove $((X + 200)) $((Y + 128)) click 1
xdotool mousemove $((X + 50)) $((Y + 537)) click 1
sleep 2
import -window "$(window 'Беседа по результату')" "$OUT/follow-up-form.png"
xdotool key Escape
kill "$PROGRAM"
wait "$PROGRAM" 2>/dev/null || true
PROGRAM=

"$WORK/program/ustoyan-bd" summary "$WORK/program/Bd" "$WORK/commander.pdf" --for-commander >/dev/null
pdftoppm -png -r 60 -f 1 -l 1 "$WORK/commander.pdf" "$WORK/commander"
cp "$WORK"/commander*.png "$OUT/follow-up-commander.png"
echo "pictures written to $OUT"
