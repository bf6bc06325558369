#!/usr/bin/env bash
# Speed benchmark (not a test): the cost of searching several principal variations. Runs the
# bench positions to a fixed depth with one line and with several (MultiPV), each from cleared
# tables, and prints per position and in total the time and nodes of both and their ratio.
# Per-position times are wall-clock; the totals also give the processor time of each run,
# which a busy machine disturbs less.
#
#   scripts/bench_multipv.sh [depth] [lines]   (defaults 10 and 4; needs build/corvinet-tools)
set -euo pipefail
cd "$(dirname "$0")/.."

depth="${1:-10}"
lines="${2:-4}"
tools="${CORVINET_TOOLS:-build/corvinet-tools}"

if [ ! -x "$tools" ]; then
  echo "missing $tools: build first (cmake --build build --target corvinet-tools)" >&2
  exit 1
fi

one="$(mktemp)"
many="$(mktemp)"
one_cpu="$(mktemp)"
many_cpu="$(mktemp)"
trap 'rm -f "$one" "$many" "$one_cpu" "$many_cpu"' EXIT
TIMEFORMAT='%U %S'
{ time "$tools" bench "$depth" 1 >"$one"; } 2>"$one_cpu"
{ time "$tools" bench "$depth" "$lines" >"$many"; } 2>"$many_cpu"

# Bench lines: "NN bestmove M score S nodes N time T fen F", then "bench N nodes S nps".
awk -v lines="$lines" -v depth="$depth" '
  FNR == NR && / nodes .* time / { n1[$1] = $7; t1[$1] = $9; next }
  / nodes .* time / { n4[$1] = $7; t4[$1] = $9; order[++count] = $1 }
  END {
    printf "depth %d: one line against %d lines (MultiPV), times in ms\n", depth, lines
    printf "%3s %10s %8s %10s %8s %7s\n", "pos", "nodes/1", "ms/1", "nodes/" lines, "ms/" lines, "ratio"
    for (i = 1; i <= count; i++) {
      k = order[i]
      ratio = t1[k] > 0 ? sprintf("%.2f", t4[k] / t1[k]) : "-"
      printf "%3s %10d %8d %10d %8d %7s\n", k, n1[k], t1[k], n4[k], t4[k], ratio
      sn1 += n1[k]; st1 += t1[k]; sn4 += n4[k]; st4 += t4[k]
    }
    printf "total: one line %d nodes %d ms; %d lines %d nodes %d ms\n", sn1, st1, lines, sn4, st4
    if (st1 > 0 && sn1 > 0)
      printf "cost of %d lines: wall time x%.2f, nodes x%.2f\n", lines, st4 / st1, sn4 / sn1
  }' "$one" "$many"
read -r u1 s1 <"$one_cpu"
read -r u4 s4 <"$many_cpu"
awk -v u1="$u1" -v s1="$s1" -v u4="$u4" -v s4="$s4" -v lines="$lines" 'BEGIN {
  c1 = u1 + s1; c4 = u4 + s4
  printf "processor time (user+sys, whole run): one line %.2f s, %d lines %.2f s", c1, lines, c4
  if (c1 > 0) printf ", x%.2f", c4 / c1
  printf "\n"
}'
