#!/usr/bin/env bash
# Checks the make switches that test rigs use to build the learned evaluation in (OpenBench's
# EVALFILE=<net>, and NNUE=1 for an engine whose default evaluation is the net), against a default
# build of this machine (the reference):
#   - make NNUE=1: the "uci" reply has "option name Use NNUE type check default true", and the
#     engine's `bench 8` and `bench` give the reference tools' `bench 8 --nnue` and `bench --nnue`
#     totals (not the hand-tuned evaluation's);
#   - make NNUE=1 EVALFILE=<net>, with a net of its own (trained here in seconds on a few games of
#     self-play, so that it differs from nets/default.nnue): the built-in net is that net (its id, as
#     the reference names the file), and `go depth` with no option set searches the tree that the
#     reference searches with "Use NNUE" true and EvalFile set to the file;
#   - the reference's own "uci" reply keeps "default false" (the default build is unchanged).
#
#   scripts/net_build_check.sh REFERENCE_ENGINE REFERENCE_TOOLS [BUILD_FOLDER]
#
# Both builds go to BUILD_FOLDER (default build-make/net-check): the second recompiles only the
# embedded net. Prints a line per check and closes with "net build: <n> passed, <n> failed";
# exits 1 when one failed.
set -uo pipefail

BENCH_DEPTH=8
GO_DEPTH=8
GO_POSITION="position startpos moves e2e4 c7c5 g1f3"
REPLY_TIMEOUT=120   # seconds for one search's bestmove
# The net of its own: a few games of self-play, one epoch of training.
NET_GAMES=6
NET_NODES=200
NET_SEED=5
NET_EPOCHS=1

[ $# -ge 2 ] && [ $# -le 3 ] || { awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
reference_engine=$(realpath "$1")
reference_tools=$(realpath "$2")
build=${3:-$root/build-make/net-check}
mkdir -p "$build"
build=$(realpath "$build")

passed=0
failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
finish() {
  echo "net build: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The last line's node count: "<n> nodes <nps> nps" (engine) or "bench <n> nodes ..." (tools).
bench_total() { tail -n 1 | sed -E 's/^(bench )?([0-9]+) nodes.*/\2/'; }

# The engine's reply to the given commands followed by "uci" and "quit".
uci_reply() {
  local engine=$1
  shift
  printf '%s\n' "$@" uci quit | timeout "$REPLY_TIMEOUT" "$engine" 2>/dev/null
}

# search ENGINE COMMAND...: sends the commands, then "go depth GO_DEPTH", and prints the last
# progress line (without its time and speed) and the bestmove line, once the bestmove has come.
search() {
  local engine=$1
  shift
  coproc SEARCH_RUN { exec "$engine" 2>/dev/null; }
  local pid=$SEARCH_RUN_PID to_engine=${SEARCH_RUN[1]} from_engine=${SEARCH_RUN[0]} line last=""
  printf '%s\n' "$@" "go depth $GO_DEPTH" >&"$to_engine"
  while IFS= read -r -t "$REPLY_TIMEOUT" line <&"$from_engine"; do
    [[ $line == "info depth "*" score "* ]] && last=$line
    if [[ $line == "bestmove "* ]]; then
      sed -E 's/ (time|nps) [0-9]+//g' <<<"$last"
      printf '%s\n' "$line"
      break
    fi
  done
  printf 'quit\n' >&"$to_engine" 2>/dev/null
  exec {to_engine}>&-
  wait "$pid" 2>/dev/null
}

# make_engine EXE ARGUMENTS...: the Makefile's build into the check's folder, its log shown on failure.
make_engine() {
  local exe=$1
  shift
  if make -C "$root" EXE="$exe" BUILD="$build" "$@" >"$work/make.log" 2>&1; then
    return 0
  fi
  tail -n 30 "$work/make.log"
  fail "make $*"
  finish
}

# ---- the reference: the default build
if uci_reply "$reference_engine" | grep -qx 'option name Use NNUE type check default false'; then
  pass "default build: Use NNUE defaults to false"
else
  fail "default build: no 'option name Use NNUE type check default false'"
fi

# ---- make NNUE=1
make_engine "$work/corvinet-nnue" NNUE=1
if uci_reply "$work/corvinet-nnue" | grep -qx 'option name Use NNUE type check default true'; then
  pass "make NNUE=1: Use NNUE defaults to true"
else
  fail "make NNUE=1: no 'option name Use NNUE type check default true'"
fi
for depth in "$BENCH_DEPTH" ""; do
  expected=$("$reference_tools" bench $depth --nnue 2>/dev/null | bench_total)
  hand_tuned=$("$reference_tools" bench $depth 2>/dev/null | bench_total)
  got=$("$work/corvinet-nnue" bench $depth 2>/dev/null | bench_total)
  if [ -n "$expected" ] && [ "$got" = "$expected" ] && [ "$got" != "$hand_tuned" ]; then
    pass "make NNUE=1: bench ${depth:-(default depth)} gives the net's $got nodes (the hand-tuned evaluation's: $hand_tuned)"
  else
    fail "make NNUE=1: bench ${depth:-(default depth)} gave '$got' nodes, the net's '$expected', the hand-tuned evaluation's '$hand_tuned'"
  fi
done

# ---- make NNUE=1 EVALFILE=<a net of its own>
"$reference_tools" datagen --out "$work/own.cvd" --games "$NET_GAMES" --nodes "$NET_NODES" --concurrency 1 \
  --seed "$NET_SEED" >"$work/datagen.log" 2>&1 &&
  "$reference_tools" train --data "$work/own.cvd" --out "$work/own.nnue" --epochs "$NET_EPOCHS" --threads 2 \
    --seed "$NET_SEED" >"$work/train.log" 2>&1 || { tail -n 20 "$work"/*.log; fail "a net of its own could not be trained"; finish; }
make_engine "$work/corvinet-own" NNUE=1 EVALFILE="$work/own.nnue"
own_id=$(uci_reply "$reference_engine" "setoption name EvalFile value $work/own.nnue" |
         sed -n 's/^info string EvalFile: .* (net \([0-9a-f]*\)[,)].*$/\1/p')
default_id=$(uci_reply "$reference_engine" "setoption name EvalFile value <built-in>" |
             sed -n 's/^info string EvalFile: built-in net \([0-9a-f]*\)$/\1/p')
built_in_id=$(uci_reply "$work/corvinet-own" "setoption name EvalFile value <built-in>" |
              sed -n 's/^info string EvalFile: built-in net \([0-9a-f]*\)$/\1/p')
if [ -n "$own_id" ] && [ "$built_in_id" = "$own_id" ] && [ "$own_id" != "$default_id" ]; then
  pass "make EVALFILE=own.nnue: the built-in net is own.nnue (net $own_id; nets/default.nnue is $default_id)"
else
  fail "make EVALFILE=own.nnue: the built-in net is '$built_in_id', own.nnue '$own_id', nets/default.nnue '$default_id'"
fi
expected=$(search "$reference_engine" "setoption name Use NNUE value true" "setoption name EvalFile value $work/own.nnue" \
           "$GO_POSITION")
got=$(search "$work/corvinet-own" "$GO_POSITION")
if [ -n "$expected" ] && [ "$got" = "$expected" ]; then
  pass "make NNUE=1 EVALFILE=own.nnue: go depth $GO_DEPTH as the reference with Use NNUE and EvalFile set ($(tail -n 1 <<<"$got"))"
else
  fail "make NNUE=1 EVALFILE=own.nnue: go depth $GO_DEPTH gave '$got', the reference '$expected'"
fi
finish
