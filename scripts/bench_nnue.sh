#!/usr/bin/env bash
# Speed benchmark (not a test): nodes per second of the bench with the learned evaluation
# (`bench --nnue`, the built-in net, or `bench --net FILE`, the net of a file of any shape the
# engine runs, as EvalFile takes it) against the hand-tuned evaluation, the same build (and so the
# same processor level) and the same positions, run in turn for a number of rounds (the order
# reversed every other round). Prints each run, the median of each and their ratio. The two
# searches do not visit the same trees (another evaluation, other nodes), so the figure is nodes
# per second, not time to depth. Run it on an otherwise idle machine.
#
#   scripts/bench_nnue.sh [depth (default 10)] [rounds (default 5)] [net file (default: the built-in)]
#
# Environment: TOOLS (default build/corvinet-tools).
set -euo pipefail
cd "$(dirname "$0")/.."

depth="${1:-10}"
rounds="${2:-5}"
net_file="${3:-}"
tools="$(realpath "${TOOLS:-build/corvinet-tools}")"
if [ ! -x "$tools" ]; then
  echo "missing $tools (build first)" >&2
  exit 1
fi
net=(--nnue)
if [ -n "$net_file" ]; then
  if [ ! -f "$net_file" ]; then
    echo "bench_nnue.sh: no net file $net_file" >&2
    exit 1
  fi
  net=(--net "$(realpath "$net_file")")
  # A net the engine refuses ends here, with its reason.
  "$tools" bench 1 "${net[@]}" >/dev/null
fi

# "bench <nodes> nodes <nps> nps" -> "<nodes> <nps>"
run() { "$tools" bench "$depth" "$@" | sed -n 's/^bench \([0-9]*\) nodes \([0-9]*\) nps$/\1 \2/p'; }

hand=()
learned=()
echo "bench $depth, $rounds rounds, net ${net_file:-built-in} (machine: $(nproc) processors, load $(cut -d' ' -f1 /proc/loadavg))"
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then
    read -r hn hs < <(run); read -r nn ns < <(run "${net[@]}")
  else
    read -r nn ns < <(run "${net[@]}"); read -r hn hs < <(run)
  fi
  hand+=("$hs"); learned+=("$ns")
  echo "round $r: hand-tuned $hn nodes $hs nps, learned $nn nodes $ns nps, ratio $(awk -v a="$ns" -v b="$hs" 'BEGIN { printf "%.3f", a / b }')"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mh="$(median "${hand[@]}")"
mn="$(median "${learned[@]}")"
awk -v h="$mh" -v n="$mn" 'BEGIN { printf "median: hand-tuned %.0f nps, learned %.0f nps: learned / hand-tuned %.3f\n", h, n, n / h }'
