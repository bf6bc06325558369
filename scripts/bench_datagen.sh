#!/usr/bin/env bash
# Speed benchmark (not a test): positions per second of self-play data generation
# (corvinet-tools datagen) with a number of games at once, for a fixed number of games, in a
# temporary folder. Prints datagen's summary (games, results, positions, plies a game, positions
# per second) and positions per second of processor time. Run it on an otherwise idle machine.
#
#   scripts/bench_datagen.sh [games (default 200)] [concurrency (default 2)] [nodes (default 5000)]
#                            [extra datagen arguments, e.g. --nnue]
#
# Environment: TOOLS (default build/corvinet-tools), SEED (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."

games="${1:-200}"
concurrency="${2:-2}"
nodes="${3:-5000}"
shift $(( $# < 3 ? $# : 3 ))
tools="$(realpath "${TOOLS:-build/corvinet-tools}")"
seed="${SEED:-1}"
if [ ! -x "$tools" ]; then
  echo "missing $tools: build first (cmake --build build --target corvinet-tools)" >&2
  exit 1
fi

runs="$(mktemp -d)"
trap 'rm -rf "$runs"' EXIT
echo "datagen: $games games, $concurrency at once, $nodes nodes a move, seed $seed $* (machine: $(nproc) processors, load $(cut -d' ' -f1 /proc/loadavg))"
TIMEFORMAT='%R %U %S'
{ time (cd "$runs" && "$tools" datagen --out "$runs/bench.cvd" --games "$games" --concurrency "$concurrency" \
    --nodes "$nodes" --seed "$seed" "$@" >"$runs/summary" 2>"$runs/progress"); } 2>"$runs/time"
grep -E "^this run" "$runs/summary" || { cat "$runs/summary" "$runs/progress"; exit 1; }
positions="$("$tools" data count "$runs/bench.cvd" | sed -n 's/.* \([0-9]*\) positions.*/\1/p' | tail -n 1)"
read -r wall user system <"$runs/time"
awk -v p="$positions" -v wall="$wall" -v user="$user" -v sys="$system" -v c="$concurrency" 'BEGIN {
  cpu = user + sys
  printf "%d positions in %.1f s wall (%.0f positions/s), %.1f s processor: %.0f positions per processor second, %.0f for %d processors\n",
         p, wall, (wall > 0 ? p / wall : 0), cpu, (cpu > 0 ? p / cpu : 0), (cpu > 0 ? c * p / cpu : 0), c
}'
