#!/bin/sh
# The pictures of the chapter "Если программа была закрыта аварийно" (docs/ru/85-after-crash.md),
# taken from the built program under Xvfb. An examination is answered by the recovery tests'
# examinee program over a data folder of the script's own and killed with SIGKILL (after 96
# answers, and after all 165); the program, started on that folder, shows what it offers.
#
#   docs/shots/after-crash.sh        (after a build in build/; needs xvfb-run and ImageMagick's import)
set -eu
cd "$(dirname "$0")/../.."
build=$PWD/build
images=$PWD/docs/ru/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8
journals="$XDG_DATA_HOME/ustoyan/journal"
mkdir -p "$journals"

cp "$build/ustoyan" "$work/ustoyan"
"$build/ustoyan-bd" init "$work/Bd" >/dev/null

# Answers ANSWERS questions, waits for "ready", then kills it.
interrupted() {
    rm -f "$journals"/exam-*
    fifo="$work/examinee.out"
    rm -f "$fifo" && mkfifo "$fifo"
    "$build/tests/examinee_helper" "$work/Bd" "$journals" "$XDG_DATA_HOME/ustoyan/outbox.sqlite" "$1" wait >"$fifo" &
    helper=$!
    read -r ready <"$fifo"
    [ "$ready" = ready ]
    kill -9 "$helper"
    wait "$helper" 2>/dev/null || true
}

# Starts the program, waits for its first box and photographs the screen into IMAGE.
shot() {
    xvfb-run -a -s '-screen 0 1024x600x24' sh -c "
        '$work/ustoyan' & program=\$!
        sleep 4
        import -window root '$1'
        kill -9 \$program"
    convert "$1" -trim +repage "$1" # the screen's empty border
}

interrupted 96
shot "$images/after-crash-continue.png"
interrupted 165
shot "$images/after-crash-finished.png"
echo "written: $images/after-crash-continue.png $images/after-crash-finished.png"
