#!/usr/bin/env bash
# Match (not a test): Corvinet with the learned evaluation ("Use NNUE" true) against Corvinet with
# its hand-tuned evaluation, or one net against another, Hash and Threads 1 on both sides, under
# `corvinet-tools match`, openings from ../shared/openings/uho-2000.epd played once with each
# colour. Prints the match's summary: the first engine's score and its rating difference with the
# 95% error margin, time losses, illegal moves and crashes.
#
#   scripts/nnue_match.sh [games (default 400)] [tc (default 5+0.05)] [net (default: the built-in)]
#                         [opponent net (default: none, the hand-tuned evaluation)]
#
# Environment: ENGINE (default build/corvinet), OPPONENT_ENGINE (default ENGINE), TOOLS (default
# build/corvinet-tools), HASH (MB for both, default 64), CONCURRENCY (games at once, default 1:
# each game keeps one processor busy, so up to about the processors of an otherwise idle machine),
# OPENINGS (default ../shared/openings/uho-2000.epd), SEED (opening order, default the time), OUT
# (folder of the games and the log, default a new temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."

games="${1:-400}"
tc="${2:-5+0.05}"
net="${3:-}"
opponent_net="${4:-}"
engine="$(realpath "${ENGINE:-build/corvinet}")"
opponent_engine="$(realpath "${OPPONENT_ENGINE:-$engine}")"
tools="$(realpath "${TOOLS:-build/corvinet-tools}")"
openings="$(realpath "${OPENINGS:-../shared/openings/uho-2000.epd}")"
hash="${HASH:-64}"
concurrency="${CONCURRENCY:-1}"
seed="${SEED:-$(date +%s)}"
out="${OUT:-$(mktemp -d /tmp/nnue_match.XXXXXX)}"
mkdir -p "$out"
out="$(realpath "$out")"

for needed in "$engine" "$opponent_engine" "$tools"; do
  if [ ! -x "$needed" ]; then
    echo "missing $needed (build first)" >&2
    exit 1
  fi
done

first=(--engine "$engine" --name "net-${net:+$(basename "$net")}${net:-built-in}" --option "Use NNUE=true")
if [ -n "$net" ]; then first+=(--option "EvalFile=$(realpath "$net")"); fi
if [ -n "$opponent_net" ]; then
  second=(--engine "$opponent_engine" --name "net-$(basename "$opponent_net")" --option "Use NNUE=true"
          --option "EvalFile=$(realpath "$opponent_net")")
else
  second=(--engine "$opponent_engine" --name hand-tuned --option "Use NNUE=false")
fi

echo "games and log in $out; $games games at $tc, $concurrency at once, seed $seed"
(cd "$out" && "$tools" match "${first[@]}" --option "Hash=$hash" --option "Threads=1" \
   "${second[@]}" --option "Hash=$hash" --option "Threads=1" \
   --openings "$openings" --games "$games" --tc "$tc" --concurrency "$concurrency" --seed "$seed" \
   --pgn "$out/games.pgn" 2>"$out/progress.log") | tee "$out/summary.txt"
