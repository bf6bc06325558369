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
# default a new temporary folder), SF_MOVE_OVERHEAD (stockfish's "Move Overhead", default 100 ms). Openings are played once with each colour, one game at a time.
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

# Reads a PGN file and prints "wins draws losses timeouts" of the engine named $2 (timeouts: games
# it lost on time).
tally() {
  awk -v me="$2" '
    /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
    /^\[Black "/ { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black) }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
    /^\[Termination "/ {
      term = $0
      if (result == "1/2-1/2") d++
      else if ((result == "1-0" && white == me) || (result == "0-1" && black == me)) w++
      else if (result == "1-0" || result == "0-1") {
        l++
        if (term ~ /time/) t++
      }
    }
    END { printf "%d %d %d %d\n", w, d, l, t }' "$1"
}

# Score and logistic rating difference with the 95% margin from the spread of the game results.
report() {
  awk -v level="$1" -v w="$2" -v d="$3" -v l="$4" -v t="$5" '
    function elo(s) { if (s <= 0) return -9999; if (s >= 1) return 9999; return -400 * log(1 / s - 1) / log(10) }
    BEGIN {
      n = w + d + l
      if (n == 0) { printf "UCI_Elo %d: no games\n", level; exit }
      s = (w + 0.5 * d) / n
      var = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
      margin = 1.96 * sqrt(var / n)
      lo = elo(s - margin); hi = elo(s + margin)
      half = (lo > -9999 && hi < 9999) ? sprintf("%.0f", (hi - lo) / 2) : "inf"
      printf "UCI_Elo %d: %d games  +%d =%d -%d  score %.1f%%  Elo %+.0f +/- %s  (95%%: %+.0f..%+.0f)  lost on time %d\n",
             level, n, w, d, l, 100 * s, elo(s), half, lo, hi, t
    }'
}

echo "Corvinet ($engine) vs stockfish, both limited to the same UCI_Elo; $games games per level at $tc, seed $seed"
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
    -rounds $((games / 2)) -repeat -concurrency 1 -ratinginterval 0 \
    -pgnout file="$pgn" > "$out/level_$level.log" 2>&1) || true
  read -r w d l t < <(tally "$pgn" Corvinet)
  report "$level" "$w" "$d" "$l" "$t" | tee -a "$summary"
done
