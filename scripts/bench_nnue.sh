#!/usr/bin/env bash
# Speed benchmark (not a test): nodes per second of the bench with the learned evaluation
# (`bench --nnue`, the built-in net) against the hand-tuned evaluation, the same build and the same
# positions, run in turn for a number of rounds (the order reversed every other round). Prints each
# run, the median of each and their ratio. The two searches do not visit the same trees (another
# evaluation, other nodes), so the figure is nodes per second, not time to depth. Run it on an
# otherwise idle machine.
#
#   scripts/bench_nnue.sh [depth (default 10)] [rounds (default 5)]
#
# Environment: TOOLS (default build/corvinet-tools).
set -euo pipefail
cd "$(dirname "$0")/.."

depth="${1:-10}"
rounds="${2:-5}"
tools="$(realpath "${TOOLS:-build/corvinet-tools}")"
if [ ! -x "$tools" ]; then
  echo "missing $tools (build first)" >&2
  exit 1
fi

# "bench <nodes> nodes <nps> nps" -> "<nodes> <nps>"
run() { "$tools" bench "$depth" "$@" | sed -n 's/^bench \([0-9]*\) nodes \([0-9]*\) nps$/\1 \2/p'; }

hand=()
net=()
echo "bench $depth, $rounds rounds (machine: $(nproc) processors, load $(cut -d' ' -f1 /proc/loadavg))"
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then
    read -r hn hs < <(run); read -r nn ns < <(run --nnue)
  else
    read -r nn ns < <(run --nnue); read -r hn hs < <(run)
  fi
  hand+=("$hs"); net+=("$ns")
  echo "round $r: hand-tuned $hn nodes $hs nps, learned $nn nodes $ns nps, ratio $(awk -v a="$ns" -v b="$hs" 'BEGIN { printf "%.3f", a / b }')"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mh="$(median "${hand[@]}")"
mn="$(median "${net[@]}")"
awk -v h="$mh" -v n="$mn" 'BEGIN { printf "median: hand-tuned %.0f nps, learned %.0f nps: learned / hand-tuned %.3f\n", h, n, n / h }'
