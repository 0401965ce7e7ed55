#!/bin/sh
# Makes the user's guide's pictures (docs/ru/images/*.png) from the built program: the program is
# copied into a folder of its own with a new data folder (three persons in the register, three
# earlier results), started in an X server of its own (Xvfb, 1366 x 768, no window manager, so
# the pictures show the windows without their frames), driven with xdotool as a person would
# (an examination answered by clicks among them), and each window taken with ImageMagick's
# import. Run it again whenever a window changes; look at every picture it writes.
#
#   docs/shots/make-shots.sh [BUILD_FOLDER]      (default: build)
#
# Needs xvfb, xdotool, imagemagick and sqlite3 (scripts/packages.sh shots).
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${1:-build}
images=$root/docs/ru/images
./scripts/packages.sh shots
[ -x "$build/ustoyan" ] && [ -x "$build/ustoyan-bd" ] || { echo "build the program first: ./scripts/setup.sh run" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The program in a folder of its own, with its data folder and the guide beside it.
mkdir -p "$work/program/doc" "$work/home"
cp "$build/ustoyan" "$work/program/"
"$build/ustoyan-bd" init "$work/program/Bd" >/dev/null
cp -r docs/ru "$work/program/doc/ru"
db=$work/program/Bd/ustoyan.sqlite
sqlite3 "$db" <<'SQL'
INSERT INTO "FIO" ("F", "I", "O", "CH", "Prim") VALUES
  ('Иванов', 'Иван', 'Иванович', '12345', 'Прибыл из учебного центра'),
  ('Петров', 'Пётр', 'Петрович', '12345', NULL),
  ('Сидоров', 'Сергей', 'Андреевич', '67890', NULL);
-- Earlier results, their stens and groups as the key's tables give them for these raw scores.
INSERT INTO "Result" ("F", "I", "O", "CH", "PRIM", "DAT", "LOG", "PR", "KP", "MN", "Leg4", "Leg4Sten", "Leg4Grup",
                      "PRSten", "KPSten", "MNSten", "Uuid") VALUES
  ('Иванов', 'Иван', 'Иванович', '12345', '', '2026-01-20', 4, 35, 18, 15, 68, 4, 2, 4, 4, 4, lower(hex(randomblob(16)))),
  ('Петров', 'Пётр', 'Петрович', '12345', '', '2026-01-20', 3, 20, 12, 8, 40, 7, 1, 7, 7, 8, lower(hex(randomblob(16)))),
  ('Сидоров', 'Сергей', 'Андреевич', '67890', '', '2026-02-11', 11, 55, 23, 19, 97, 2, 3, 2, 2, 2, lower(hex(randomblob(16))));
SQL

export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_RUNTIME_DIR="$work/home/runtime" LC_ALL=C.UTF-8 LANG=C.UTF-8
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

display=:$(( 90 + $$ % 400 ))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$work/program/ustoyan" >"$work/program.log" 2>&1 &
program_pid=$!

visible() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | sort; }

# The id of the visible window whose title matches $1, waited for.
window() {
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --pid "$program_pid" --name "$1" 2>/dev/null | tail -n 1)
        [ -n "$id" ] && { sleep 0.4; echo "$id"; return; }
        sleep 0.1
    done
    echo "no window «$1»" >&2; exit 1
}

# Runs the rest of the line, then gives the id of the window it opened.
opens() {
    visible > "$work/before"
    "$@"
    for _ in $(seq 100); do
        new=$(visible | comm -13 "$work/before" - | tail -n 1)
        [ -n "$new" ] && { sleep 0.4; echo "$new"; return; }
        sleep 0.1
    done
    echo "no new window after: $*" >&2; exit 1
}

shot() { # window, picture
    xdotool windowraise "$1"
    sleep 0.3
    import -window "$1" "$images/$2"
    echo "$2"
}

# The window and a popup beside it in one picture, cut from the whole screen.
shot_with() { # window, popup, picture
    eval "$(xdotool getwindowgeometry --shell "$1")"; x1=$X; y1=$Y; w1=$WIDTH; h1=$HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$2")"
    left=$(( x1 < X ? x1 : X )); top=$(( y1 < Y ? y1 : Y ))
    right=$(( x1 + w1 > X + WIDTH ? x1 + w1 : X + WIDTH )); bottom=$(( y1 + h1 > Y + HEIGHT ? y1 + h1 : Y + HEIGHT ))
    import -window root -crop "$(( right - left ))x$(( bottom - top ))+$left+$top" +repage "$images/$3"
    echo "$3"
}

click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; sleep 0.3; }
keys() { xdotool windowfocus --sync "$1" 2>/dev/null || true; shift; xdotool key --delay 60 "$@"; sleep 0.4; }

# All 165 questions answered by clicks on "Да" and "Нет" in a fixed pattern.
answer_all() { # window, pattern seed
    n=0
    while [ "$n" -lt 165 ]; do
        if [ $(( (n * 7 + $2) % 5 )) -lt 2 ]; then x=324; else x=460; fi
        xdotool mousemove --window "$1" "$x" 134 click 1
        sleep 0.06
        n=$(( n + 1 ))
    done
}

mkdir -p "$images"
start=$(window 'Многоуровневый')
shot "$start" start-window.png

about=$(opens click "$start" 60 284)
shot "$about" about.png
click "$about" 498 212

guide=$(opens keys "$start" F1)
shot "$guide" guide.png
keys "$guide" Escape

register=$(opens click "$start" 340 202)
click "$register" 120 30
shot "$register" register-choosing.png
keys "$register" Escape
shot "$start" start-card.png

instruction=$(opens click "$start" 560 278)
shot "$instruction" instruction.png
questions=$(opens click "$instruction" 172 422)
shot "$questions" question.png
answer_all "$questions" 1

results=$(window 'Обработка результатов')
shot "$results" results-window.png

# The new result is the current one; the menu key opens the grid's menu without moving it.
profile=$(opens keys "$results" F3)
shot "$profile" profile.png
xdotool windowunmap "$profile"

menu=$(opens keys "$results" Menu)
shot_with "$results" "$menu" results-menu.png
keys "$menu" Escape

protocol=$(opens sh -c "xdotool windowfocus --sync $results; xdotool key Menu; sleep 0.5; xdotool key --delay 80 Down Return")
shot "$protocol" protocol.png
xdotool windowunmap "$protocol"

summary=$(opens sh -c "xdotool windowfocus --sync $results; xdotool key Menu; sleep 0.5; xdotool key --delay 80 Down Down Down Down Down Down Return")
shot "$summary" summary.png
xdotool windowunmap "$summary"

conclusion=$(opens click "$results" 399 222)
sleep 1
shot "$conclusion" conclusion.png
keys "$conclusion" Escape

register=$(opens click "$results" 240 222)
shot "$register" register-adding.png
keys "$register" Escape

password=$(opens sh -c "xdotool windowfocus --sync $results; xdotool key Menu; sleep 0.5; xdotool key --delay 80 Down Down Down Down Down Down Down Return")
shot "$password" password.png
xdotool type --delay 40 'Psy-2026'; xdotool key Return; sleep 0.6
xdotool type --delay 40 'Psy-2026'; xdotool key Return; sleep 0.6
xdotool key Return; sleep 0.4 # the box that says the password is set

# A second examination while the password is set ends in the closing window.
click "$results" 80 222
start=$(window 'Многоуровневый')
register=$(opens click "$start" 340 202)
click "$register" 120 48
keys "$register" Escape
instruction=$(opens click "$start" 560 278)
questions=$(opens click "$instruction" 172 422)
answer_all "$questions" 3
closing=$(window 'Обследование завершено')
shot "$closing" closing-window.png
