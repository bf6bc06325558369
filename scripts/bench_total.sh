#!/usr/bin/env bash
# Prints the recorded node total of one bench, from BENCH_TOTALS at the top of the tree:
#
#   scripts/bench_total.sh bench 8 --nnue      # the total of "corvinet-tools bench 8 --nnue"
#
# The arguments are those of corvinet-tools, as the file's lines give them. Exits 1, naming the
# bench, when the file has no line for it.
set -euo pipefail

totals="$(cd "$(dirname "$0")/.." && pwd)/BENCH_TOTALS"
[ $# -gt 0 ] || { awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0" >&2; exit 2; }
bench="$*"
# A line's last field is the total; the fields before it, joined by single spaces, name the bench.
total=$(awk -v bench="$bench" '!/^#/ && NF >= 2 { total = $NF; $NF = ""; sub(/ +$/, ""); if ($0 == bench) { print total; exit } }' "$totals")
if [ -z "$total" ]; then
  echo "bench_total: no total for '$bench' in $totals" >&2
  exit 1
fi
echo "$total"
