#!/usr/bin/env bash
# Compares perft speed with Debian's stockfish on the same positions.
# Usage: scripts/bench_perft.sh [path/to/corvinet-tools]   (default build/corvinet-tools)
set -u
TOOLS=${1:-build/corvinet-tools}
STOCKFISH=$(command -v stockfish || echo /usr/games/stockfish)
KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"

if [ ! -x "$TOOLS" ]; then echo "no $TOOLS: build the corvinet-tools target first" >&2; exit 1; fi
if [ ! -x "$STOCKFISH" ]; then echo "no stockfish: apt-get install stockfish" >&2; exit 1; fi

now_ns() { date +%s%N; }

# run_case NAME DEPTH FEN(empty for start)
run_case() {
    local name=$1 depth=$2 fen=$3 t0 t1 ours theirs ours_ms theirs_ms pos
    t0=$(now_ns)
    if [ -z "$fen" ]; then
        ours=$("$TOOLS" perft "$depth" 2>/dev/null | awk '/^total/ {print $2}')
    else
        ours=$("$TOOLS" perft "$depth" "$fen" 2>/dev/null | awk '/^total/ {print $2}')
    fi
    t1=$(now_ns)
    ours_ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$fen" ]; then pos="position startpos"; else pos="position fen $fen"; fi
    t0=$(now_ns)
    theirs=$(printf '%s\ngo perft %s\nquit\n' "$pos" "$depth" | "$STOCKFISH" 2>/dev/null |
             awk '/^Nodes searched/ {print $3}')
    t1=$(now_ns)
    theirs_ms=$(( (t1 - t0) / 1000000 ))
    local ratio
    ratio=$(awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
    printf '%-10s depth %d  corvinet %12s nodes %7d ms   stockfish %12s nodes %7d ms   ratio %s\n' \
        "$name" "$depth" "${ours:-?}" "$ours_ms" "${theirs:-?}" "$theirs_ms" "$ratio"
}

run_case start 6 ""
run_case kiwipete 5 "$KIWIPETE"
