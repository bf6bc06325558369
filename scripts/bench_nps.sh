#!/usr/bin/env bash
# Speed benchmark (not a test): Corvinet's bench nodes per second, and the nodes per second that
# Debian's glaurung (one thread) reports on the same positions with the same thinking time per
# position, and the ratio of the two.
#
#   scripts/bench_nps.sh [depth]        (default depth 10; needs build/corvinet-tools and
#                                        apt-get install glaurung)
set -euo pipefail
cd "$(dirname "$0")/.."

depth="${1:-10}"
tools="${CORVINET_TOOLS:-build/corvinet-tools}"
glaurung="${GLAURUNG:-$(command -v glaurung || echo /usr/games/glaurung)}"

if [ ! -x "$tools" ]; then
  echo "missing $tools: build first (cmake --build build --target corvinet-tools)" >&2
  exit 1
fi
if [ ! -x "$glaurung" ]; then
  echo "missing glaurung: apt-get install glaurung" >&2
  exit 1
fi

bench_out="$(mktemp)"
trap 'rm -f "$bench_out"' EXIT
"$tools" bench "$depth" | tee "$bench_out"
corvinet_nodes=$(awk '/^bench /{print $2}' "$bench_out")
corvinet_nps=$(awk '/^bench /{print $4}' "$bench_out")

# Runs glaurung on one position for the given milliseconds; prints "nodes time" from its last
# report. The engine's input stays open until it has answered, so it is not told to quit early.
glaurung_one() {
  local fen="$1" ms="$2" line nodes=0 time=0
  coproc GL { "$glaurung" 2>/dev/null; }
  printf 'uci\nsetoption name Threads value 1\nisready\nposition fen %s\ngo movetime %s\n' "$fen" "$ms" >&"${GL[1]}"
  while IFS= read -r -t 60 line <&"${GL[0]}"; do
    case "$line" in
      info*nodes*)
        nodes=$(sed -n 's/.* nodes \([0-9]*\).*/\1/p' <<<"$line")
        time=$(sed -n 's/.* time \([0-9]*\).*/\1/p' <<<"$line")
        ;;
      bestmove*) break ;;
    esac
  done
  printf 'quit\n' >&"${GL[1]}"
  wait "$GL_PID" 2>/dev/null || true
  echo "${nodes:-0} ${time:-0}"
}

g_nodes=0
g_ms=0
while IFS= read -r line; do
  case "$line" in
    bench*) continue ;;
  esac
  fen="${line#* fen }"
  ms=$(sed -n 's/.* time *\([0-9]*\) fen .*/\1/p' <<<"$line")
  [ -n "$ms" ] || continue
  [ "$ms" -ge 50 ] || ms=50  # glaurung needs a moment to report at all
  read -r n t < <(glaurung_one "$fen" "$ms")
  g_nodes=$((g_nodes + n))
  g_ms=$((g_ms + t))
done <"$bench_out"

g_nps=0
[ "$g_ms" -gt 0 ] && g_nps=$((g_nodes * 1000 / g_ms))
echo "corvinet: $corvinet_nodes nodes, $corvinet_nps nps"
echo "glaurung: $g_nodes nodes, $g_nps nps (one thread, same positions and times)"
if [ "$g_nps" -gt 0 ]; then
  awk -v a="$corvinet_nps" -v b="$g_nps" 'BEGIN { printf "ratio corvinet/glaurung: %.2f\n", a / b }'
fi
