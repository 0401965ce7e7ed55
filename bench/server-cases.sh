# The server cases, read by bench/run.sh with USTOYAN_BENCH_SERVER=1, each on a PostgreSQL server
# of the run's own (needs PostgreSQL's server programs, postgresql-15):
# - one result posted through the program's result writer, against a bare INSERT on the same server;
# - a seat's statements, counted from the server's log of every statement: its start until the
#   main window is shown and idle, one examination's result stored (up to the insert), the
#   results window after it (the moving onto the new record and the showing), "Заключение";
# - the same steps through a relay that delays every byte by 0 and 20 ms one way (bench/relay.py),
#   as multiples of one round trip over the relay (20 ms one way: a round trip of 40 ms);
# - a group session under load: SESSION_SEATS (30) simulated seats, processes of their own with
#   their own logins sending their progress through the program's reporter, an answer a second
#   for SESSION_SECONDS (180); the console's lag from an answer to the reading showing it, the
#   statements per answer counted by the server, and the next question with the progress
#   reported against the same step without it.
SERVER_CASES='server.post|10  One result posted to a server, vs a bare INSERT on the same server|none|
server.statements.startup|10  Statements of the start-up at a seat|count|8
server.statements.post|10  Statements of one stored result (to the insert)|count|1
server.statements.results|10  Statements of the results window after an examination|count|2
server.statements.conclusion|10  Statements of "Заключение" (narrowed and back)|count|2
server.delay0ms.rtt|10  One round trip through the relay at 0 ms (ms)|none|
server.delay0ms.startup|10  Seat start-up at 0 ms, in round trips|none|
server.delay0ms.post|10  One stored result at 0 ms, in round trips|none|
server.delay0ms.results|10  Results window after it at 0 ms, in round trips|none|
server.delay0ms.conclusion|10  "Заключение" at 0 ms, in round trips|none|
server.delay20ms.rtt|10  One round trip through the relay at 20 ms one way (ms)|none|
server.delay20ms.startup|10  Seat start-up at 20 ms, in round trips|none|
server.delay20ms.post|10  One stored result at 20 ms, in round trips|none|
server.delay20ms.results|10  Results window after it at 20 ms, in round trips|none|
server.delay20ms.conclusion|10  "Заключение" at 20 ms, in round trips|none|
session.lag.median|12  Console lag, answer to line shown, median (ms), 30 seats|ms|300
session.lag.p99|12  Console lag, answer to line shown, 99th percentile (ms)|ms|1000
session.statements|12  Statements per answer at a seat, counted by the server|count|1
session.nextq|12  Next question, 164 in a row, progress reported, vs a question cursor move|ratio|1'

measure_server_cases() {
    say "server post: $ROUNDS rounds, a server of the run's own ..."
    cmake --build "$BUILD" -j"$(nproc)" --target bench-server-post bench-server-round-trips >/dev/null
    "$TOOLS/bench-server-post" "$ROUNDS" >>"$SAMPLES"
    say "a seat's statements and round trips, directly and through a relay at 0 and 20 ms one way ..."
    "$TOOLS/bench-server-round-trips" "$ROOT/bench/relay.py" 0 20 >>"$SAMPLES"
    say "a group session: ${SESSION_SEATS:-30} seats answering once a second for ${SESSION_SECONDS:-180} s, and the console ..."
    cmake --build "$BUILD" -j"$(nproc)" --target bench-session-load >/dev/null
    "$TOOLS/bench-session-load" "${SESSION_SEATS:-30}" "${SESSION_SECONDS:-180}" "$ROUNDS" >>"$SAMPLES"
}
