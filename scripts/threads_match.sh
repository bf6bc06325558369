#!/usr/bin/env bash
# Match (not a test): Corvinet with Threads 2 against Corvinet with Threads 1, the same build and
# the same Hash on both sides, under ../shared/tools/fastchess, openings from
# ../shared/openings/uho-2000.epd played once with each colour, one game at a time. Prints the
# score of Threads 2 and its rating difference with the 95% error margin. On a machine with two
# cores the two engines' threads (three in all) share them: run it on an otherwise idle machine.
#
#   scripts/threads_match.sh [games (default 200)] [tc (default 5+0.05)] [threads (default 2)]
#
# Environment: ENGINE (default build/corvinet), HASH (MB for both, default 64), FASTCHESS (default
# ../shared/tools/fastchess), OPENINGS (default ../shared/openings/uho-2000.epd), SEED (opening
# order, default the time), OUT (folder of the games and the log, default a new temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."

games="${1:-200}"
tc="${2:-5+0.05}"
threads="${3:-2}"
engine="$(realpath "${ENGINE:-build/corvinet}")"
fastchess="$(realpath "${FASTCHESS:-../shared/tools/fastchess}")"
openings="$(realpath "${OPENINGS:-../shared/openings/uho-2000.epd}")"
hash="${HASH:-64}"
seed="${SEED:-$(date +%s)}"
out="${OUT:-$(mktemp -d /tmp/threads_match.XXXXXX)}"
mkdir -p "$out"
out="$(realpath "$out")"

for needed in "$engine" "$fastchess"; do
  if [ ! -x "$needed" ]; then
    echo "missing $needed (build first)" >&2
    exit 1
  fi
done
if [ $((games % 2)) -ne 0 ]; then
  echo "games must be even (each opening is played with both colours)" >&2
  exit 1
fi

# tally and report: the tally of a PGN file and the score with its rating difference.
source scripts/match_report.sh

echo "Corvinet Threads $threads vs Threads 1 ($engine), Hash $hash each; $games games at $tc, seed $seed"
echo "games and log in $out"
pgn="$out/threads.pgn"
rm -f "$pgn"
mkdir -p "$out/many" "$out/one"
# fastchess keeps its state (config.json) in its working folder: the output folder.
(cd "$out" && "$fastchess" \
  -engine cmd="$engine" name="Threads$threads" dir="$out/many" option.Threads="$threads" \
  -engine cmd="$engine" name=Threads1 dir="$out/one" option.Threads=1 \
  -each tc="$tc" option.Hash="$hash" \
  -openings file="$openings" format=epd order=random -srand "$seed" \
  -rounds $((games / 2)) -repeat -concurrency 1 -ratinginterval 0 \
  -pgnout file="$pgn" > "$out/threads.log" 2>&1) || true
read -r w d l t < <(tally "$pgn" "Threads$threads")
report "Threads $threads vs 1" "$w" "$d" "$l" "$t" | tee "$out/summary.txt"
