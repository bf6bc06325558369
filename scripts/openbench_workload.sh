#!/usr/bin/env bash
# A small data-generation workload done the way OpenBench's workers do it, on this machine:
#   1. openings from the engine:  corvinet "genfens N seed S book None" quit
#   2. fixed-node games from them with fastchess, the engine against itself, each move's score in
#      the PGN comment
#   3. the PGN converted into training data (corvinet-tools data from-pgn) and validated
# Prints the figures of each step (openings, games, results, positions, time). Exits non-zero
# only when a step fails (a program missing, no openings, no games, a faulty data file); the
# times are printed, never judged.
#
# usage: scripts/openbench_workload.sh [games] [nodes] [seed]
#   games  openings asked for and games played, one game per opening (default 20)
#   nodes  nodes per move of every search (default 5000)
#   seed   genfens seed, any 64-bit number (default 2026)
# Environment: ENGINE, TOOLS (default build/corvinet, build/corvinet-tools), FASTCHESS (default
# ../shared/tools/fastchess), CONCURRENCY (games at once, default 1), KEEP (a folder to keep the
# openings, PGN and data in; default a temporary folder, removed).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-20}
nodes=${2:-5000}
seed=${3:-2026}
engine=${ENGINE:-$root/build/corvinet}
tools=${TOOLS:-$root/build/corvinet-tools}
fastchess=${FASTCHESS:-$root/../shared/tools/fastchess}
concurrency=${CONCURRENCY:-1}

for program in "$engine" "$tools" "$fastchess"; do
    if [ ! -x "$program" ]; then
        echo "openbench_workload: $program is missing (build first; fastchess from ../shared/tools)" >&2
        exit 1
    fi
done

if [ -n "${KEEP:-}" ]; then
    work=$KEEP
    mkdir -p "$work" || exit 1
else
    work=$(mktemp -d /tmp/openbench_workload.XXXXXX) || exit 1
    trap 'rm -rf "$work"' EXIT
fi
cd "$work" || exit 1
rm -f openings.epd games.pgn data.bin

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# The time since a now_ms value, in seconds.
seconds_since() { awk -v ms="$(( $(now_ms) - $1 ))" 'BEGIN { printf "%.1f s", ms / 1000 }'; }

echo "workload: $games games at $nodes nodes a move, genfens seed $seed, $concurrency at once, in $work"

# 1. Openings.
start=$(now_ms)
"$engine" "genfens $games seed $seed book None" quit > genfens.txt 2>&1
sed -n 's/^info string genfens //p' genfens.txt > openings.epd
openings=$(wc -l < openings.epd)
grep '^info string genfens:' genfens.txt
echo "genfens: $openings openings in $(seconds_since "$start")"
if [ "$openings" -eq 0 ]; then
    echo "openbench_workload: genfens gave no opening" >&2
    exit 1
fi

# 2. Fixed-node games, one per opening, the engine against itself.
start=$(now_ms)
play_start=$start
"$fastchess" \
    -engine cmd="$engine" name=corvinet-1 -engine cmd="$engine" name=corvinet-2 \
    -each tc=inf nodes="$nodes" option.Hash=16 \
    -openings file=openings.epd format=epd order=sequential \
    -rounds "$openings" -games 1 -concurrency "$concurrency" \
    -pgnout file=games.pgn > fastchess.log 2>&1
status=$?
played=$(grep -c '^\[Result ' games.pgn 2>/dev/null || true)
white=$(grep -c '^\[Result "1-0"\]' games.pgn 2>/dev/null || true)
draws=$(grep -c '^\[Result "1/2-1/2"\]' games.pgn 2>/dev/null || true)
black=$(grep -c '^\[Result "0-1"\]' games.pgn 2>/dev/null || true)
play_ms=$(( $(now_ms) - play_start ))
echo "fastchess: $played games (White won $white, drawn $draws, Black won $black) in $(seconds_since "$start"), exit code $status"
if [ "${played:-0}" -eq 0 ]; then
    echo "openbench_workload: fastchess played no game; its log:" >&2
    tail -20 fastchess.log >&2
    exit 1
fi

# 3. Training data from the PGN, then its validation.
start=$(now_ms)
"$tools" data from-pgn data.bin games.pgn 2> from-pgn.err | grep '^total:' | sed 's/^total/from-pgn/'
head -5 from-pgn.err
echo "from-pgn took $(seconds_since "$start")"
validation=$("$tools" data validate data.bin)
valid=$?
echo "validate: $validation"
"$tools" data count data.bin | grep '^total:' | sed 's/^total/count/'
positions=$("$tools" data count data.bin | sed -n 's/^total: [0-9]* games, \([0-9]*\) positions.*/\1/p')
awk -v p="${positions:-0}" -v ms="$play_ms" -v bytes="$(stat -c %s data.bin)" \
    'BEGIN { printf "data: %d bytes (%.2f a position), %.0f positions a second of play\n", bytes, p ? (bytes - 8) / p : 0, ms ? p * 1000 / ms : 0 }'
exit $valid
