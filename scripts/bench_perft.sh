#!/usr/bin/env bash
# Compares perft speed with Debian's stockfish on the same positions. Each case runs several
# rounds, the two programs taking turns, and the medians are compared twice: whole-process times,
# and the same times less each program's start-up (the median time of a depth-1 count from the
# start position), which leaves the counting alone. Prints figures only; it never fails because a
# machine is slow.
# Usage: scripts/bench_perft.sh [path/to/corvinet-tools] [rounds]   (default build/corvinet-tools, 5)
set -u
TOOLS=${1:-build/corvinet-tools}
ROUNDS=${2:-5}
STOCKFISH=$(command -v stockfish || echo /usr/games/stockfish)
KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"

if [ ! -x "$TOOLS" ]; then echo "no $TOOLS: build the corvinet-tools target first" >&2; exit 1; fi
if [ ! -x "$STOCKFISH" ]; then echo "no stockfish: apt-get install stockfish" >&2; exit 1; fi
case "$ROUNDS" in '' | *[!0-9]* | 0) echo "rounds must be a positive number" >&2; exit 1 ;; esac

now_ns() { date +%s%N; }
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# ours DEPTH FEN(empty for start): prints "<nodes> <ms>"
ours() {
    local t0 t1 nodes
    t0=$(now_ns)
    if [ -z "$2" ]; then
        nodes=$("$TOOLS" perft "$1" 2>/dev/null | awk '/^total/ {print $2}')
    else
        nodes=$("$TOOLS" perft "$1" "$2" 2>/dev/null | awk '/^total/ {print $2}')
    fi
    t1=$(now_ns)
    echo "${nodes:-?} $(( (t1 - t0) / 1000000 ))"
}

# theirs DEPTH FEN(empty for start): prints "<nodes> <ms>"
theirs() {
    local t0 t1 nodes pos
    if [ -z "$2" ]; then pos="position startpos"; else pos="position fen $2"; fi
    t0=$(now_ns)
    nodes=$(printf '%s\ngo perft %s\nquit\n' "$pos" "$1" | "$STOCKFISH" 2>/dev/null |
            awk '/^Nodes searched/ {print $3}')
    t1=$(now_ns)
    echo "${nodes:-?} $(( (t1 - t0) / 1000000 ))"
}

# Median start-up of each program.
startup_ours="" startup_theirs=""
for _ in $(seq "$ROUNDS"); do
    startup_ours="$startup_ours $(ours 1 "" | cut -d' ' -f2)"
    startup_theirs="$startup_theirs $(theirs 1 "" | cut -d' ' -f2)"
done
ours_start=$(echo "$startup_ours" | median)
theirs_start=$(echo "$startup_theirs" | median)
printf 'start-up (median of %d): corvinet-tools %d ms, stockfish %d ms\n' "$ROUNDS" "$ours_start" "$theirs_start"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# run_case NAME DEPTH FEN(empty for start)
run_case() {
    local name=$1 depth=$2 fen=$3 our_times="" their_times="" our_nodes their_nodes r out
    for r in $(seq "$ROUNDS"); do
        # The programs take turns; the one to go first alternates.
        if [ $((r % 2)) -eq 1 ]; then
            out=$(ours "$depth" "$fen"); our_nodes=${out% *}; our_times="$our_times ${out#* }"
            out=$(theirs "$depth" "$fen"); their_nodes=${out% *}; their_times="$their_times ${out#* }"
        else
            out=$(theirs "$depth" "$fen"); their_nodes=${out% *}; their_times="$their_times ${out#* }"
            out=$(ours "$depth" "$fen"); our_nodes=${out% *}; our_times="$our_times ${out#* }"
        fi
    done
    local our_ms their_ms
    our_ms=$(echo "$our_times" | median)
    their_ms=$(echo "$their_times" | median)
    printf '%-10s depth %d  corvinet %12s nodes %6d ms   stockfish %12s nodes %6d ms   ratio %s   without start-up %s\n' \
        "$name" "$depth" "$our_nodes" "$our_ms" "$their_nodes" "$their_ms" \
        "$(ratio "$our_ms" "$their_ms")" \
        "$(ratio $((our_ms - ours_start)) $((their_ms - theirs_start)))"
}

run_case start 6 ""
run_case kiwipete 5 "$KIWIPETE"
