#!/usr/bin/env bash
# Match (not a test): Corvinet with the learned evaluation ("Use NNUE" true) against Corvinet with
# its hand-tuned evaluation, or one net against another, the same build, Hash and Threads 1 on both
# sides, under ../shared/tools/fastchess, openings from ../shared/openings/uho-2000.epd played once
# with each colour. Prints the score of the first engine and its rating difference with the 95%
# error margin.
#
#   scripts/nnue_match.sh [games (default 400)] [tc (default 5+0.05)] [net (default: the built-in)]
#                         [opponent net (default: none, the hand-tuned evaluation)]
#
# Environment: ENGINE (default build/corvinet), OPPONENT_ENGINE (default ENGINE), HASH (MB for
# both, default 64), CONCURRENCY (games at once, default 1: each engine searches on one thread, so
# up to about half the processors on an otherwise idle machine), FASTCHESS (default
# ../shared/tools/fastchess), OPENINGS (default ../shared/openings/uho-2000.epd), SEED (opening
# order, default the time), OUT (folder of the games and the log, default a new temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."

games="${1:-400}"
tc="${2:-5+0.05}"
net="${3:-}"
opponent_net="${4:-}"
engine="$(realpath "${ENGINE:-build/corvinet}")"
opponent_engine="$(realpath "${OPPONENT_ENGINE:-$engine}")"
fastchess="$(realpath "${FASTCHESS:-../shared/tools/fastchess}")"
openings="$(realpath "${OPENINGS:-../shared/openings/uho-2000.epd}")"
hash="${HASH:-64}"
concurrency="${CONCURRENCY:-1}"
seed="${SEED:-$(date +%s)}"
out="${OUT:-$(mktemp -d /tmp/nnue_match.XXXXXX)}"
mkdir -p "$out"
out="$(realpath "$out")"

for needed in "$engine" "$opponent_engine" "$fastchess"; do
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

first=(option."Use NNUE"=true)
first_label="net ${net:-built-in}"
if [ -n "$net" ]; then first+=(option.EvalFile="$(realpath "$net")"); fi
if [ -n "$opponent_net" ]; then
  second=(option."Use NNUE"=true option.EvalFile="$(realpath "$opponent_net")")
  second_label="net $opponent_net"
else
  second=(option."Use NNUE"=false)
  second_label="hand-tuned"
fi

echo "Corvinet $first_label ($engine) vs $second_label ($opponent_engine), Hash $hash each;" \
     "$games games at $tc, $concurrency at once, seed $seed"
echo "games and log in $out"
pgn="$out/nnue.pgn"
rm -f "$pgn"
mkdir -p "$out/first" "$out/second"
# fastchess keeps its state (config.json) in its working folder: the output folder.
(cd "$out" && "$fastchess" \
  -engine cmd="$engine" name=First dir="$out/first" "${first[@]}" \
  -engine cmd="$opponent_engine" name=Second dir="$out/second" "${second[@]}" \
  -each tc="$tc" option.Hash="$hash" option.Threads=1 \
  -openings file="$openings" format=epd order=random -srand "$seed" \
  -rounds $((games / 2)) -repeat -concurrency "$concurrency" -ratinginterval 0 \
  -pgnout file="$pgn" > "$out/nnue.log" 2>&1) || true
read -r w d l t < <(tally "$pgn" First)
report "$first_label vs $second_label" "$w" "$d" "$l" "$t" | tee "$out/summary.txt"
