#!/usr/bin/env bash
# Strength calibration (not a test): Corvinet with UCI_LimitStrength at UCI_Elo X against Debian's
# stockfish with UCI_LimitStrength at the same UCI_Elo X, one fastchess match per level, and per
# level the score of Corvinet and the rating difference with its 95% error margin.
#
#   scripts/strength_match.sh [games per level] [levels...]
#        (default 100 games at 1500 2000 2500; needs build/corvinet, apt-get install stockfish,
#         and fastchess in ../shared/tools)
#
# Environment: ENGINE (default build/corvinet), STOCKFISH (default /usr/games/stockfish), FASTCHESS
# (default ../shared/tools/fastchess), OPENINGS (default ../shared/openings/uho-2000.epd),
# TC (default 5+0.05), SEED (opening order, default the time), OUT (folder of the games and logs,
# default a new temporary folder), SF_MOVE_OVERHEAD (stockfish's "Move Overhead", default 100 ms),
# CONCURRENCY (games played at once, default 1; every engine searches on one thread, so up to the
# number of cores). Openings are played once with each colour.
set -euo pipefail
cd "$(dirname "$0")/.."

games="${1:-100}"
shift || true
levels=("$@")
[ "${#levels[@]}" -gt 0 ] || levels=(1500 2000 2500)

engine="$(realpath "${ENGINE:-build/corvinet}")"
stockfish="${STOCKFISH:-/usr/games/stockfish}"
fastchess="$(realpath "${FASTCHESS:-../shared/tools/fastchess}")"
openings="$(realpath "${OPENINGS:-../shared/openings/uho-2000.epd}")"
tc="${TC:-5+0.05}"
seed="${SEED:-$(date +%s)}"
out="${OUT:-$(mktemp -d /tmp/strength_match.XXXXXX)}"
# Stockfish's allowance for the lag of a busy machine, so that its results are its moves' and not
# time losses (Corvinet keeps its own "Time Buffer").
sf_overhead="${SF_MOVE_OVERHEAD:-100}"
concurrency="${CONCURRENCY:-1}"
mkdir -p "$out"
out="$(realpath "$out")"

for needed in "$engine" "$stockfish" "$fastchess"; do
  if [ ! -x "$needed" ]; then
    echo "missing $needed (build first; apt-get install stockfish)" >&2
    exit 1
  fi
done
if [ $((games % 2)) -ne 0 ]; then
  echo "games per level must be even (each opening is played with both colours)" >&2
  exit 1
fi

# tally and report: the tally of a PGN file and the score with its rating difference.
source scripts/match_report.sh

echo "Corvinet ($engine) vs stockfish, both limited to the same UCI_Elo; $games games per level at $tc, seed $seed, $concurrency at once"
echo "games and logs in $out"
summary="$out/summary.txt"
: > "$summary"
for level in "${levels[@]}"; do
  pgn="$out/level_$level.pgn"
  rm -f "$pgn"
  mkdir -p "$out/engine_$level"
  # fastchess keeps its state (config.json) in its working folder: the output folder.
  (cd "$out" && "$fastchess" \
    -engine cmd="$engine" name=Corvinet dir="$out/engine_$level" \
      option.UCI_LimitStrength=true option.UCI_Elo="$level" \
    -engine cmd="$stockfish" name=Stockfish option.UCI_LimitStrength=true option.UCI_Elo="$level" \
      "option.Move Overhead=$sf_overhead" \
    -each tc="$tc" option.Hash=16 \
    -openings file="$openings" format=epd order=random -srand "$seed" \
    -rounds $((games / 2)) -repeat -concurrency "$concurrency" -ratinginterval 0 \
    -pgnout file="$pgn" > "$out/level_$level.log" 2>&1) || true
  read -r w d l t < <(tally "$pgn" Corvinet)
  report "UCI_Elo $level" "$w" "$d" "$l" "$t" | tee -a "$summary"
done
