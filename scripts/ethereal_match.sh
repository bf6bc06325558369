#!/usr/bin/env bash
# Match (not a test): Corvinet against Debian's Ethereal (`ethereal-chess`), Threads 1 and the same
# Hash each, under `corvinet-tools match`, openings from ../shared/openings/uho-2000.epd played
# once with each colour. Corvinet plays with the learned evaluation (the built-in net) unless
# NNUE=false. Prints the match's summary: Corvinet's score and its rating difference with the 95%
# margin, time losses, illegal moves and crashes.
#
#   scripts/ethereal_match.sh [games (default 200)] [tc (default 10+0.1)]
#
# Environment: ENGINE (default build/corvinet), TOOLS (default build/corvinet-tools), ETHEREAL
# (default /usr/games/ethereal-chess; apt-get install ethereal-chess), NNUE (true or false, default
# true), HASH (default 64), CONCURRENCY (games at once, default 1), OPENINGS, SEED (default the
# time), OUT (folder of the games and the log, default a new temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."

games="${1:-200}"
tc="${2:-10+0.1}"
engine="$(realpath "${ENGINE:-build/corvinet}")"
tools="$(realpath "${TOOLS:-build/corvinet-tools}")"
ethereal="${ETHEREAL:-/usr/games/ethereal-chess}"
nnue="${NNUE:-true}"
openings="$(realpath "${OPENINGS:-../shared/openings/uho-2000.epd}")"
hash="${HASH:-64}"
concurrency="${CONCURRENCY:-1}"
seed="${SEED:-$(date +%s)}"
out="${OUT:-$(mktemp -d /tmp/ethereal_match.XXXXXX)}"
mkdir -p "$out"
out="$(realpath "$out")"

for needed in "$engine" "$tools" "$ethereal"; do
  if [ ! -x "$needed" ]; then
    echo "missing $needed (build first; apt-get install ethereal-chess)" >&2
    exit 1
  fi
done

echo "games and log in $out; Corvinet (Use NNUE $nnue) vs Ethereal, $games games at $tc, $concurrency at once, seed $seed"
(cd "$out" && "$tools" match --engine "$engine" --name Corvinet --option "Use NNUE=$nnue" \
   --option "Hash=$hash" --option "Threads=1" \
   --engine "$ethereal" --name Ethereal --option "Hash=$hash" --option "Threads=1" \
   --openings "$openings" --games "$games" --tc "$tc" --concurrency "$concurrency" --seed "$seed" \
   --pgn "$out/games.pgn" 2>"$out/progress.log") | tee "$out/summary.txt"
