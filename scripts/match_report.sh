# Sourced by the match scripts (not run by itself): the tally of a fastchess PGN file and the
# score with its logistic rating difference and 95% margin.
#
#   tally games.pgn Name          prints "wins draws losses timeouts" of the engine named Name
#   report label w d l t          prints "label: N games +w =d -l  score  Elo +/- margin ..."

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

# Score and logistic rating difference with the 95% margin from the spread of the game results
# (as corvinet-tools match computes them).
report() {
  awk -v label="$1" -v w="$2" -v d="$3" -v l="$4" -v t="$5" '
    function elo(s) { if (s <= 0) return -9999; if (s >= 1) return 9999; return -400 * log(1 / s - 1) / log(10) + 0 }
    BEGIN {
      n = w + d + l
      if (n == 0) { printf "%s: no games\n", label; exit }
      s = (w + 0.5 * d) / n
      var = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
      m = n
      # Results of no spread (every game drawn, say) count one more win and one more loss.
      if (var == 0) { m = n + 2; ms = (w + 1 + 0.5 * d) / m; var = ((w + 1) * (1 - ms) ^ 2 + d * (0.5 - ms) ^ 2 + (l + 1) * ms ^ 2) / m }
      margin = 1.96 * sqrt(var / m)
      lo = elo(s - margin); hi = elo(s + margin)
      half = (lo > -9999 && hi < 9999) ? sprintf("%.0f", (hi - lo) / 2) : "inf"
      printf "%s: %d games  +%d =%d -%d  score %.1f%%  Elo %+.0f +/- %s  (95%%: %+.0f..%+.0f)  lost on time %d\n",
             label, n, w, d, l, 100 * s, elo(s), half, lo, hi, t
    }'
}
