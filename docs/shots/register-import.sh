#!/bin/sh
# The screenshots of the chapter «Загрузка списка личного состава» (docs/ru/45-import.md): the
# built program under an X server of its own, driven as a person drives it with xdotool — start
# window, «Обработка», «Добавит обследуемого», «Загрузить список…», «Выбрать файл…», the list
# tests/data/register/personnel.xlsx — and the dialog's window taken with ImageMagick's import.
#
#   docs/shots/register-import.sh       (after a build in build/; needs xvfb, xdotool, imagemagick)
set -eu
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
OUT=$ROOT/docs/ru/images/45-import-preview.png
BUTTON=$ROOT/docs/ru/images/45-import-button.png
WORK=$(mktemp -d)
trap 'kill "$PROGRAM" "$XVFB" 2>/dev/null || true; rm -rf "$WORK"' EXIT

# A program folder of its own, with two persons in the register, one of them on the list.
cp "$ROOT/build/ustoyan" "$WORK/"
"$ROOT/build/ustoyan-bd" init "$WORK/Bd" >/dev/null
sqlite3 "$WORK/Bd/ustoyan.sqlite" "INSERT INTO FIO (F, I, O, CH) VALUES ('Петров', 'Пётр', 'Петрович', '12345'), ('Кузнецов', 'Олег', 'Ильич', '54321')"
cp "$ROOT/tests/data/register/personnel.xlsx" "$WORK/список.xlsx"

Xvfb :77 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=:77 QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
sleep 1
"$WORK/ustoyan" >/dev/null 2>&1 &
PROGRAM=$!

# Clicks at (x, y) of the window titled $1 once it shows (no window manager: the pointer gives
# the keyboard focus).
click() {
    window=$(xdotool search --sync --onlyvisible --name "$1" | head -n 1)
    sleep 1
    xdotool mousemove --window "$window" "$2" "$3" click 1
}

click 'УСТОЯНЬ' 340 154                          # «Обработка»
click 'Обработка результатов' 240 226            # «Добавит обследуемого», the tool bar's second button
xdotool search --sync --onlyvisible --name 'Обследуемые лица' >/dev/null
sleep 1
import -window "$(xdotool search --onlyvisible --name 'Обследуемые лица' | head -n 1)" "$BUTTON"
click 'Обследуемые лица' 94 372                  # «Загрузить список…» on the adding panel
click 'Загрузка списка личного состава' 760 22   # «Выбрать файл…»
xdotool search --sync --onlyvisible --name 'Список личного состава' >/dev/null
sleep 1
xdotool type --delay 20 "$WORK/список.xlsx"
xdotool key Return
sleep 2
import -window "$(xdotool search --onlyvisible --name 'Загрузка списка личного состава' | head -n 1)" "$OUT"
echo "$BUTTON $OUT"
