# The server cases, read by bench/run.sh with USTOYAN_BENCH_SERVER=1: one result posted to a
# PostgreSQL server of the run's own through the program's result writer, against a bare INSERT
# on the same server. Needs PostgreSQL's server programs (postgresql-15).
SERVER_CASES='server.post|10  One result posted to a server, vs a bare INSERT on the same server|none|'

measure_server_cases() {
    say "server post: $ROUNDS rounds, a server of the run's own ..."
    cmake --build "$BUILD" -j"$(nproc)" --target bench-server-post >/dev/null
    "$TOOLS/bench-server-post" "$ROUNDS" >>"$SAMPLES"
}
