#!/usr/bin/env bash
# The figures of the processor levels, from one run on a quiet machine: the engine and the tools are
# built for `native` and each x86-64 level (in build-figures/, Release, as release.sh builds them),
# the bench speed of each level this processor has is measured against `native` with
# scripts/bench_builds.py (processor time per run, the order of the builds reversed every other
# round, the node totals compared): the engine's bench (the hand-tuned evaluation), then the tools'
# bench with the learned evaluation, whose vectors differ by level. Then the size of each program,
# with those of dist/ when a release was built (scripts/release.sh).
#
#   scripts/level_figures.sh [--depth D] [--rounds N] [--jobs N]
#
# Defaults: depth 10 (the bench's own), 6 rounds, all processors for the build. The levels this
# processor lacks are named and left out of the speed figures.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
depth=10
rounds=6
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --depth) depth=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0" >&2; exit 2 ;;
  esac
done

builds="$root/build-figures"
levels=(native x86-64 x86-64-v2 x86-64-v3 x86-64-v4)
mkdir -p "$builds"
for level in "${levels[@]}"; do
  echo "== build $level"
  cmake -S "$root" -B "$builds/$level" -DCMAKE_BUILD_TYPE=Release -DCORVINET_TESTS=OFF -DCORVINET_ARCH="$level" \
    -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -static-libgcc" >"$builds/$level.log" 2>&1
  cmake --build "$builds/$level" -j "$jobs" --target corvinet corvinet-tools >>"$builds/$level.log" 2>&1
  cp "$builds/$level/corvinet" "$builds/corvinet-$level"
  strip "$builds/corvinet-$level"
done

# A build runs here unless it refuses this processor (one line and exit code 1, util/cpu.h).
runnable=()
runnable_tools=()
for level in "${levels[@]}"; do
  if (cd "$builds" && echo quit | "./corvinet-$level" >/dev/null 2>&1); then
    runnable+=("$level=$builds/corvinet-$level")
    runnable_tools+=("$level=$builds/$level/corvinet-tools")
  else
    echo "$level: not measured, this processor lacks the level"
  fi
done

echo
echo "== bench $depth (hand-tuned evaluation), $rounds rounds, nodes per second of processor time against native"
(cd "$builds" && python3 "$root/scripts/bench_builds.py" --depth "$depth" --rounds "$rounds" "${runnable[@]}")
echo
echo "== tools bench $depth --nnue (learned evaluation), $rounds rounds, against native"
(cd "$builds" && python3 "$root/scripts/bench_builds.py" --depth "$depth" --rounds "$rounds" --nnue "${runnable_tools[@]}")

echo
echo "== sizes in bytes (stripped)"
for level in "${levels[@]}"; do
  printf '%-44s %10s\n' "linux $level" "$(stat -c %s "$builds/corvinet-$level")"
done
if [ -d "$root/dist" ]; then
  for file in "$root"/dist/corvinet-* "$root"/dist/corvinet_*.deb; do
    [ -e "$file" ] && printf '%-44s %10s\n' "dist/$(basename "$file")" "$(stat -c %s "$file")"
  done
fi
