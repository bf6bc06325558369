#!/usr/bin/env bash
# Speed benchmark (not a test): searching on several threads against one. Runs the bench
# positions to a fixed depth (each from cleared tables) with one thread and with several, in turn
# for a few rounds, and prints per run and in total (medians over the rounds) the nodes per second
# of all threads together and the wall time to reach the depth, with their ratios. Several threads
# search more nodes to the same depth (the helpers' trees), so the time to depth is the figure of
# the gain, nodes per second that of the cores' use. A busy machine lowers both.
#
#   scripts/bench_threads.sh [depth] [threads] [rounds]   (defaults 12, 2 and 3; needs
#                                                          build/corvinet-tools)
set -euo pipefail
cd "$(dirname "$0")/.."

depth="${1:-12}"
threads="${2:-2}"
rounds="${3:-3}"
tools="${CORVINET_TOOLS:-build/corvinet-tools}"

if [ ! -x "$tools" ]; then
  echo "missing $tools: build first (cmake --build build --target corvinet-tools)" >&2
  exit 1
fi

runs="$(mktemp -d)"
trap 'rm -rf "$runs"' EXIT
echo "bench depth $depth: 1 thread against $threads, $rounds rounds (machine: $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
for round in $(seq 1 "$rounds"); do
  "$tools" bench "$depth" 1 1 >"$runs/one.$round"
  "$tools" bench "$depth" 1 "$threads" >"$runs/many.$round"
  # Bench lines: "NN bestmove M score S nodes N time T fen F".
  awk -v round="$round" -v threads="$threads" '
    FNR == NR && / nodes .* time / { n1 += $7; t1 += $9; next }
    / nodes .* time / { n2 += $7; t2 += $9 }
    END {
      printf "round %d: 1 thread %d nodes %d ms %d nps; %d threads %d nodes %d ms %d nps; nps x%.2f, time to depth x%.2f\n",
             round, n1, t1, t1 ? n1 * 1000 / t1 : 0, threads, n2, t2, t2 ? n2 * 1000 / t2 : 0,
             (t2 && n1) ? (n2 / t2) / (n1 / t1) : 0, t1 ? t2 / t1 : 0
    }' "$runs/one.$round" "$runs/many.$round" | tee -a "$runs/rounds"
done
# Medians over the rounds of the nps ratio and of the time ratio, and the per-position times
# (median over rounds) where the time to depth differs most.
awk '{ for (i = 1; i <= NF; i++) { if ($i == "nps" && $(i+1) ~ /^x/) r[++n] = substr($(i+1), 2); if ($i == "depth" && $(i+1) ~ /^x/) s[++m] = substr($(i+1), 2) } }
  function median(a, k,   i, j, t) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  END { printf "median over %d rounds: nps x%.2f, time to depth x%.2f\n", n, median(r, n), median(s, m) }' "$runs/rounds"
