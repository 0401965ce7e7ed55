#!/bin/sh
# The benchmark: builds the program in Release into build-bench/, generates its own data, runs
# every case several times alternating with its floor, and prints one table. Each timing is a
# ratio against a floor measured in the same run, since absolute times on a shared machine vary.
#
#   bench/run.sh            (ROUNDS=11 by default; BENCH_RESULTS=1000000)
#
#   EXPORT_ROUNDS=3         rounds of the CSV export (each writes 1,000,000 results, a few seconds)
#   BENCH_XLSX=1            also the XLSX export of 1,000,000 results, once (several minutes)
#   USTOYAN_BENCH_SERVER=1  also the server cases, from bench/server-cases.sh (see measure_server)
#
# Needs what ./test.sh installs, and Xvfb for the start-up cases.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
ROUNDS=${ROUNDS:-11}
RESULTS=${BENCH_RESULTS:-1000000}
EXPORT_ROUNDS=${EXPORT_ROUNDS:-3}
BENCH_XLSX=${BENCH_XLSX:-0}
USTOYAN_BENCH_SERVER=${USTOYAN_BENCH_SERVER:-0}
BUILD=$ROOT/build-bench
TOOLS=$BUILD/bench
DATA=$BUILD/bench-data
SAMPLES=$DATA/samples.txt
MAIN_TITLE='УСТОЯНЬ'
FLOOR_TITLE='Bare Qt window'

say() { printf '%s\n' "$*" >&2; }

build() {
    say "building in Release into build-bench/ ..."
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DUSTOYAN_BENCH=ON >/dev/null
    rm -rf "$BUILD/Bd" # laid out afresh, with the database as this build creates it
    cmake --build "$BUILD" -j"$(nproc)" --target ustoyan data_folder bench-floor-window bench-map-watch \
        bench-fill bench-cases bench-export bench-summary bench-xlsx-floor bench-sav-floor bench-follow-up \
        bench-register-import >/dev/null
}

# A program folder of its own: the program file and a copy of the freshly laid out data folder
# beside it, since the program finds its data folder beside its own file.
program_folder() {
    rm -rf "$1"
    mkdir -p "$1"
    cp "$BUILD/ustoyan" "$1/"
    cp -r "$BUILD/Bd" "$1/Bd"
}

make_data() {
    say "generating the data: an empty data folder, one with one result, one with $RESULTS results ..."
    rm -rf "$DATA"
    mkdir -p "$DATA/scratch"
    program_folder "$DATA/empty"
    program_folder "$DATA/small"
    "$TOOLS/bench-fill" "$DATA/small/Bd/" 1
    program_folder "$DATA/million"
    "$TOOLS/bench-fill" "$DATA/million/Bd/" "$RESULTS"
    # The export cases' folders: every result with its whole answer protocol, as examinations
    # store them (the item columns are most of an export).
    say "generating the export data: 10,000, 100,000 and $RESULTS results with their answers ..."
    for size in 10000 100000 "$RESULTS"; do
        mkdir -p "$DATA/export-$size"
        cp -r "$BUILD/Bd" "$DATA/export-$size/Bd"
        "$TOOLS/bench-fill" "$DATA/export-$size/Bd/" "$size" answers
    done
}

XVFB_PID=
# An X server of its own, kept from resetting between clients (a reset refuses connections for a
# moment and redoes its set-up); it picks a display number that no other server holds (its sockets
# included, which other users of the machine may share).
start_x() {
    : >"$DATA/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$DATA/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
    trap 'exit 130' INT TERM
    tries=0
    until [ -s "$DATA/display" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || { say "Xvfb did not start"; exit 1; }
        sleep 0.05
    done
    display=$(head -n 1 "$DATA/display")
    mkdir -p -m 700 "$DATA/runtime"
    export DISPLAY=":$display" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$DATA/runtime"
}

# One start: "KEY.time" and "KEY.mem" samples for SIDE, from the window's title and the program.
start_once() {
    key=$1 side=$2 title=$3
    shift 3
    # A start that shows no window is tried once more before the run gives up.
    measured=$("$TOOLS/bench-map-watch" "$title" "$@") || measured=$("$TOOLS/bench-map-watch" "$title" "$@") ||
        { say "$1 showed no window titled $title"; exit 1; }
    set -- $measured
    echo "$key.time $side $1" >>"$SAMPLES"
    echo "$key.mem $side $(awk -v k="$2" 'BEGIN { printf "%.3f", k / 1024 }')" >>"$SAMPLES"
}

measure_starts() {
    say "start-up: $ROUNDS rounds of the bare window, the empty data folder and $RESULTS results ..."
    # A first start of each warms the file cache and lets the program settle its database once.
    for program in "$TOOLS/bench-floor-window" "$DATA/empty/ustoyan" "$DATA/million/ustoyan"; do
        title=$MAIN_TITLE
        [ "$program" != "$TOOLS/bench-floor-window" ] || title=$FLOOR_TITLE
        "$TOOLS/bench-map-watch" "$title" "$program" >/dev/null
    done
    round=0
    while [ "$round" -lt "$ROUNDS" ]; do
        start_once startup floor "$FLOOR_TITLE" "$TOOLS/bench-floor-window"
        start_once startup ours "$MAIN_TITLE" "$DATA/empty/ustoyan"
        start_once million floor "$MAIN_TITLE" "$DATA/empty/ustoyan"
        start_once million ours "$MAIN_TITLE" "$DATA/million/ustoyan"
        round=$((round + 1))
    done
}

measure_cases() {
    say "results window, conclusion, PDF, storing and save points: $ROUNDS rounds each ..."
    "$TOOLS/bench-cases" "$DATA/million/Bd/" "$DATA/small/Bd/" "$DATA/scratch" "$ROUNDS" >>"$SAMPLES"
}

# Wall time of a command in milliseconds, its standard output to the file $1 (process start
# included, as for sqlite3).
timed_ms() {
    out=$1
    shift
    t0=$(date +%s%N)
    "$@" >"$out"
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
}

# One export through the program's export (bench-export), as KEY.time and KEY.mem samples of SIDE.
export_once() {
    key=$1 side=$2 folder=$3 file=$4
    ms=$(timed_ms "$DATA/scratch/peak" "$TOOLS/bench-export" "$folder" "$file")
    echo "$key.time $side $ms" >>"$SAMPLES"
    echo "$key.mem $side $(awk '{ printf "%.3f", $1 / 1024 }' "$DATA/scratch/peak")" >>"$SAMPLES"
    rm -f "$file"
}

measure_exports() {
    million=$DATA/export-$RESULTS/Bd
    say "CSV export of $RESULTS results against sqlite3 -csv: $EXPORT_ROUNDS rounds ..."
    round=0
    while [ "$round" -lt "$EXPORT_ROUNDS" ]; do
        export_once csv ours "$million/" "$DATA/scratch/results.csv"
        # sqlite3 writes the same stored rows (every stored field, the protocol as text).
        ms=$(timed_ms "$DATA/scratch/floor.csv" sqlite3 -readonly -csv -header \
            "$million/ustoyan.sqlite" "SELECT * FROM Result ORDER BY NN" </dev/null)
        echo "csv.time floor $ms" >>"$SAMPLES"
        rm -f "$DATA/scratch/floor.csv"
        round=$((round + 1))
    done
    # XLSX packs ~165 million cells per 1,000,000 results; it is measured once, on 100,000 results
    # against a bare loop writing the same cells (bench-xlsx-floor) and, for its memory, against
    # the export of 10,000 (memory must stay flat); on 1,000,000 only when asked for.
    say "XLSX export of 100,000 results, once, against a bare libxlsxwriter loop writing the same cells ..."
    # Memory stays flat: the export of 10,000 results is the memory floor.
    timed_ms "$DATA/scratch/peak" "$TOOLS/bench-export" "$DATA/export-10000/Bd/" "$DATA/scratch/results.xlsx" >/dev/null
    echo "xlsx.mem floor $(awk '{ printf "%.3f", $1 / 1024 }' "$DATA/scratch/peak")" >>"$SAMPLES"
    rm -f "$DATA/scratch/results.xlsx"
    export_once xlsx ours "$DATA/export-100000/Bd/" "$DATA/scratch/results.xlsx"
    ms=$(timed_ms "$DATA/scratch/peak" "$TOOLS/bench-xlsx-floor" "$DATA/export-100000/Bd/ustoyan.sqlite" "$DATA/scratch/floor.xlsx")
    echo "xlsx.time floor $ms" >>"$SAMPLES"
    rm -f "$DATA/scratch/floor.xlsx"
    # SPSS: 1,000,000 results against a bare ReadStat loop writing the same cells, alternating;
    # the export of 100,000 is the memory floor (memory must stay flat).
    say "SPSS export of $RESULTS results against a bare ReadStat loop: $EXPORT_ROUNDS rounds ..."
    timed_ms "$DATA/scratch/peak" "$TOOLS/bench-export" "$DATA/export-100000/Bd/" "$DATA/scratch/results.sav" >/dev/null
    echo "sav.mem floor $(awk '{ printf "%.3f", $1 / 1024 }' "$DATA/scratch/peak")" >>"$SAMPLES"
    rm -f "$DATA/scratch/results.sav"
    round=0
    while [ "$round" -lt "$EXPORT_ROUNDS" ]; do
        export_once sav ours "$million/" "$DATA/scratch/results.sav"
        ms=$(timed_ms "$DATA/scratch/peak" "$TOOLS/bench-sav-floor" "$million/ustoyan.sqlite" "$DATA/scratch/floor.sav")
        echo "sav.time floor $ms" >>"$SAMPLES"
        rm -f "$DATA/scratch/floor.sav"
        round=$((round + 1))
    done
    if [ "$BENCH_XLSX" = 1 ]; then
        say "XLSX export of $RESULTS results, once (several minutes) ..."
        export_once xlsx-million floor "$DATA/export-100000/Bd/" "$DATA/scratch/results.xlsx"
        export_once xlsx-million ours "$million/" "$DATA/scratch/results.xlsx"
    fi
}

# The same aggregation as the unit summary over every result (its two passes and its two lists),
# as sqlite3 runs it.
SUMMARY_SQL='SELECT count(*), sum(CASE WHEN "LOG" > 10 THEN 1 ELSE 0 END),
 count("PRSten"), sum("PRSten"), sum("PRSten" * "PRSten"), count("KPSten"), sum("KPSten"), sum("KPSten" * "KPSten"),
 count("MNSten"), sum("MNSten"), sum("MNSten" * "MNSten"), count("Leg4Sten"), sum("Leg4Sten"), sum("Leg4Sten" * "Leg4Sten")
 FROM "Result";
SELECT "Leg4Grup", "PRSten", "KPSten", "MNSten", "Leg4Sten", count(*) FROM "Result"
 GROUP BY "Leg4Grup", "PRSten", "KPSten", "MNSten", "Leg4Sten";
SELECT "NN", "F", "I", "O", "CH", "DAT", "LOG", "PRSten", "KPSten", "MNSten", "Leg4Sten", "Leg4Grup" FROM "Result"
 WHERE "Leg4Grup" = 3 ORDER BY "DAT", "NN" LIMIT 200;
SELECT "NN", "F", "I", "O", "CH", "DAT", "LOG", "PRSten", "KPSten", "MNSten", "Leg4Sten", "Leg4Grup" FROM "Result"
 WHERE "LOG" > 10 ORDER BY "DAT", "NN" LIMIT 200;'

measure_summary() {
    say "unit summary of $RESULTS results against sqlite3: $ROUNDS rounds ..."
    round=0
    while [ "$round" -lt "$ROUNDS" ]; do
        ms=$(timed_ms "$DATA/scratch/summary.out" "$TOOLS/bench-summary" "$DATA/million/Bd/")
        echo "summary.time ours $ms" >>"$SAMPLES"
        ms=$(timed_ms "$DATA/scratch/summary.out" sqlite3 -readonly "$DATA/million/Bd/ustoyan.sqlite" "$SUMMARY_SQL" </dev/null)
        echo "summary.time floor $ms" >>"$SAMPLES"
        round=$((round + 1))
    done
}

# The commander's summary: the same aggregation, its small counts withheld; the follow-up's
# in-process cases (the attention list's first screen, a follow-up recorded).
measure_follow_up() {
    say "commander's summary, attention list and follow-up: $ROUNDS rounds ..."
    round=0
    while [ "$round" -lt "$ROUNDS" ]; do
        ms=$(timed_ms "$DATA/scratch/summary.out" "$TOOLS/bench-summary" "$DATA/million/Bd/" --for-commander)
        echo "commander.time ours $ms" >>"$SAMPLES"
        ms=$(timed_ms "$DATA/scratch/summary.out" sqlite3 -readonly "$DATA/million/Bd/ustoyan.sqlite" "$SUMMARY_SQL" </dev/null)
        echo "commander.time floor $ms" >>"$SAMPLES"
        round=$((round + 1))
    done
    program_folder "$DATA/follow-up"
    "$TOOLS/bench-follow-up" "$DATA/million/Bd/" "$DATA/empty/Bd/" "$DATA/follow-up/Bd/" "$ROUNDS" >>"$SAMPLES"
}

# Loading the register from a list of 10,000 persons written by openpyxl: the preview and the
# insert (bench-register-import) against openpyxl reading the same file in its read-only mode
# (timed inside Python, its start and import left out), and the insert against a bare insert.
OPENPYXL_READ='import sys, time, openpyxl
start = time.perf_counter()
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = sum(1 for row in book.worksheets[0].iter_rows(values_only=True) for value in row)
print(round((time.perf_counter() - start) * 1000))'

measure_register_import() {
    say "register import of 10,000 persons from XLSX against openpyxl reading it: $ROUNDS rounds ..."
    list=$DATA/persons.xlsx
    /usr/bin/python3 "$ROOT/tests/data/register/make_files.py" persons "$list" 10000
    mkdir -p "$DATA/scratch/register"
    "$TOOLS/bench-register-import" "$list" "$BUILD/Bd" "$DATA/scratch/register" "$ROUNDS" >>"$SAMPLES"
    round=0
    while [ "$round" -lt "$ROUNDS" ]; do
        echo "import.time floor $(/usr/bin/python3 -c "$OPENPYXL_READ" "$list")" >>"$SAMPLES"
        round=$((round + 1))
    done
}

# The server cases' slot. With USTOYAN_BENCH_SERVER=1, bench/server-cases.sh is read: it defines
# measure_server_cases (which appends "KEY ours|floor VALUE" lines to "$SAMPLES", and may use
# $ROUNDS, $TOOLS, $DATA and the functions above) and SERVER_CASES (table lines in the form of
# CASES below). Without the variable, the server cases are skipped.
SERVER_CASES=
measure_server() {
    [ "$USTOYAN_BENCH_SERVER" = 1 ] || return 0
    if [ ! -f "$ROOT/bench/server-cases.sh" ]; then
        say "USTOYAN_BENCH_SERVER=1, but bench/server-cases.sh is not there yet: no server cases"
        return 0
    fi
    . "$ROOT/bench/server-cases.sh"
    measure_server_cases
}

# The cases of the table: key, what is measured against what, goal (ratio ≤ N, ms ≤ N, count ≤ N,
# or none).
# Later cases (export, the server) add a line here and their samples to the samples file.
CASES='startup.time|1  Start-up to the main window mapped, vs a window showing one label|ratio|1.3
startup.mem|1  Peak memory at start-up (MiB), vs a window showing one label|ratio|1.4
million.time|2  Start-up with 1,000,000 results, vs the empty data folder|ratio|1.1
million.mem|2  Peak memory with 1,000,000 results (MiB), vs the empty data folder|ratio|1.1
results.open|3  Results window, first screen over 1,000,000, vs an empty grid|ms|8
results.last|3  Results window, to the last row, vs an empty grid|ms|16
conclusion.cursor|4  "Заключение" cursor ready on the last record, vs sqlite3 lookup|ratio|1
conclusion.pdf|5  One conclusion to PDF (drawConclusionPage), vs an empty A4 page|none|
store|6  One examination stored, vs a bare INSERT + commit|ratio|1.2
savepoint|6  Save point of one answer, vs a bare durable INSERT + commit|ratio|2
nextq|6  Next question, 164 in a row (scored, shown text), vs a question cursor move|ratio|1
summary.time|9  Unit summary of 1,000,000 results, vs sqlite3 running the same aggregation|ratio|1.2
commander.time|10 Summary for the commander of 1,000,000 results, vs sqlite3, same aggregation|ratio|1.2
attention.open|10 «Требуют внимания», first screen over 1,000,000, vs an empty table|ms|8
followup.record|10 One follow-up recorded, vs a bare durable INSERT + commit|ratio|1.2
csv.time|7  CSV export of 1,000,000 results, vs sqlite3 -csv of the same rows|ratio|0.6
csv.mem|7  Peak memory of the CSV export of 1,000,000 (MiB)|none|
xlsx.time|8  XLSX export of 100,000 results, vs a bare libxlsxwriter loop of the same cells|ratio|1.1
xlsx.mem|8  Peak memory of XLSX of 100,000 (MiB), vs 10,000: flat|ratio|1.1
sav.time|11  SPSS export of 1,000,000 results, vs a bare ReadStat loop of the same cells|ratio|1.1
sav.mem|11  Peak memory of SPSS of 1,000,000 (MiB), vs 100,000: flat|ratio|1.1
import.time|12  Register import of 10,000 from XLSX (preview+insert), vs openpyxl reading it|ratio|0.2
import.insert|12  Its insert, vs a bare insert of the same rows in one transaction|ratio|1.5
import.xml|12  Its preview, vs the bare Qt XML reader over the same parts|none|'

XLSX_MILLION_CASES='xlsx-million.time|8  XLSX export of 1,000,000 results (ms), once|ms|30000
xlsx-million.mem|8  Peak memory of XLSX of 1,000,000 (MiB), vs 100,000: flat|ratio|1.1'

# The table's lines: CASES, and the cases asked for by the environment.
all_cases() {
    echo "$CASES"
    [ "$BENCH_XLSX" != 1 ] || echo "$XLSX_MILLION_CASES"
    [ -z "$SERVER_CASES" ] || echo "$SERVER_CASES"
}

median() {
    awk -v k="$1" -v s="$2" '$1 == k && $2 == s { print $3 }' "$SAMPLES" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                                  else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

print_table() {
    printf '\n%-74s %10s %10s %7s %8s %4s\n' "case" "ours" "floor" "ratio" "goal" "met"
    all_cases | while IFS='|' read -r key label kind goal; do
        ours=$(median "$key" ours)
        floor=$(median "$key" floor)
        echo "$label|$ours|$floor|$kind|$goal"
    done | awk -F'|' '{
        ratio = ($3 != "-" && $3 > 0 && $2 != "-") ? $2 / $3 : -1
        goal = "-"; met = "-"
        if ($4 == "ratio") { goal = "<=" $5 "x"; met = (ratio >= 0 && ratio <= $5) ? "yes" : "no" }
        if ($4 == "ms")    { goal = "<=" $5 "ms"; met = ($2 != "-" && $2 <= $5) ? "yes" : "no" }
        if ($4 == "count") { goal = "<=" $5; met = ($2 != "-" && $2 <= $5) ? "yes" : "no" }
        # Padded by characters, not bytes: a label may hold Cyrillic letters.
        letters = $1; gsub(/[\200-\277]/, "", letters)
        pad = 74 - length(letters); if (pad < 1) pad = 1
        shown = (ratio >= 0) ? sprintf("%.2f", ratio) : "-"
        printf "%s%*s %10s %10s %7s %8s %4s\n", $1, pad, "", $2, $3, shown, goal, met
    }'
    echo "(medians of $ROUNDS rounds, $EXPORT_ROUNDS for the CSV and SPSS exports, one XLSX export each; times in ms unless marked;"
    echo " case 4's floor is the sqlite3 lookup less sqlite3 on an empty statement; cases 7, 8 and 11 include the process start)"
}

build
make_data
start_x
: >"$SAMPLES"
measure_starts
measure_cases
measure_exports
measure_summary
measure_follow_up
measure_register_import
measure_server
print_table
