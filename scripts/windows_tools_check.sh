#!/usr/bin/env bash
# The Windows tools' datagen and match under Wine, on a tiny run each: datagen on two threads
# writes the very file the Linux tools write for the same seed, and a match of the Windows engine
# against itself plays its games, whose PGN the Linux tools read back whole. Exits 1 on any
# difference; prints one line per check and a closing "windows tools: N failed checks".
#
#   scripts/windows_tools_check.sh WINDOWS_TOOLS.exe WINDOWS_ENGINE.exe LINUX_TOOLS
#
# Environment: WINE (default wine), and Wine's own (WINEPREFIX, WINEDEBUG, ...).
set -euo pipefail

if [ "$#" -ne 3 ]; then
  echo "usage: $0 WINDOWS_TOOLS.exe WINDOWS_ENGINE.exe LINUX_TOOLS" >&2
  exit 2
fi
windows_tools=$(realpath "$1")
windows_engine=$(realpath "$2")
linux_tools=$(realpath "$3")
wine=${WINE:-wine}
for file in "$windows_tools" "$windows_engine" "$linux_tools"; do
  [ -f "$file" ] || { echo "windows tools: $file is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
check() {  # check NAME COMMAND...: runs the command, prints the result
  if "${@:2}" >"$work/check.out" 2>&1; then
    echo "windows tools: $1: ok"
  else
    echo "windows tools: $1: FAILED"
    sed 's/^/  /' "$work/check.out" | tail -n 20
    failed=$((failed + 1))
  fi
}

datagen_args=(--games 6 --nodes 300 --concurrency 2 --seed 5)
datagen_same() {
  "$wine" "$windows_tools" datagen --out windows.cvd "${datagen_args[@]}" </dev/null
  "$linux_tools" datagen --out linux.cvd "${datagen_args[@]}" </dev/null
  cmp windows.cvd linux.cvd
}
check "datagen on threads writes the Linux tools' games" datagen_same

printf '%s\n' "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -" \
  "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -" >openings.epd
match_plays() {
  # The engine is started by CreateProcess: its command line is the program's Windows path.
  local engine
  engine=$("$wine" winepath -w "$windows_engine" 2>/dev/null | tr -d '\r')
  "$wine" "$windows_tools" match --engine "$engine" --name one --engine "$engine" --name two \
    --openings openings.epd --games 2 --tc 2+0.02 --pgn games.pgn </dev/null | tr -d '\r' | tee summary.txt
  grep -q "^match: one vs two: 2 games " summary.txt
  grep -q "crashes 0/0" summary.txt
  "$linux_tools" data from-pgn games.cvd games.pgn | tee converted.txt
  grep -q "total: 2 games read, 2 stored as .*, 0 skipped" converted.txt
}
check "match plays the Windows engine, and its PGN reads back" match_plays

echo "windows tools: $failed failed checks"
[ "$failed" -eq 0 ]
