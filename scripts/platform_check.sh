#!/usr/bin/env bash
# Checks one build of the engine where it runs: natively, under Wine (a Windows build) or under
# qemu-user (an ARM64 build). The checks:
#   - `<engine> bench` and `<tools> bench 8` end with the node totals of BENCH_TOTALS, and
#     `<tools> bench 8 --nnue` (the learned evaluation) with the reference tools' total;
#   - perft of six positions (standard and Chess960, castling, en passant, promotions) gives the
#     counts of the reference tools (the Linux build of this machine), move by move;
#   - a UCI session: uci, isready, setoption (Hash), position ... moves ..., go depth (the same best
#     move as the reference engine), go movetime, go infinite and stop, then quit, which ends the
#     engine with exit code 0; the session's logfile.txt is written;
#   - with --syzygy yes, that the build has the Syzygy options; that SyzygyPath, a folder that
#     does not exist and then the tables (--tables, tests/data/syzygy by default) in the system's
#     own form (Windows paths and ';' under Wine), loads the tables as the reference loads them;
#     that `<tools> tb` gives the reference's verdict and distances for every move of a set of 3-
#     and 4-piece positions; and that the engine, searching each of them to a fixed depth with the
#     tables, plays the reference's best move with the reference's last progress line (score,
#     nodes, tbhits and pv; the clock's fields aside), tbhits counting probes. With --syzygy no,
#     that the "uci" reply has no Syzygy option.
#
#   scripts/platform_check.sh [--run "<runner>"] [--name NAME] [--syzygy yes|no] [--tables DIR] ENGINE TOOLS REFERENCE_ENGINE REFERENCE_TOOLS
#   scripts/platform_check.sh --refusal LEVEL [--run "<runner>"] ENGINE
#
# --run is the command that runs the programs ("wine", "qemu-aarch64 -L /usr/aarch64-linux-gnu",
# "qemu-x86_64 -cpu Nehalem"); none runs them directly. --refusal checks instead that the engine,
# built for LEVEL, refuses the processor it is run on: one line on standard output naming what it
# lacks, and exit code 1.
#
# Prints a line per check and closes with "NAME: <n> passed, <n> failed"; exits 1 when one failed.
set -uo pipefail

TOOLS_BENCH_DEPTH=8
ENGINE_BENCH_TOTAL=$("$(dirname "$0")/bench_total.sh" bench) || exit 2
TOOLS_BENCH_TOTAL=$("$(dirname "$0")/bench_total.sh" bench "$TOOLS_BENCH_DEPTH") || exit 2
GO_DEPTH=6
GO_MOVETIME_MS=300
INFINITE_SEARCH_SECONDS=0.5
HASH_MB=64
COMMAND_TIMEOUT=300   # seconds for one program run (a first Wine start sets up its prefix)
REPLY_TIMEOUT=60      # seconds for one reply of the UCI session
SESSION_MOVES="e2e4 e7e5 g1f3"
SESSION_FEN="rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"
TABLES="$(cd "$(dirname "$0")/.." && pwd)/tests/data/syzygy"
TABLES_MISSING_FOLDER=no-such-syzygy-folder  # put before the tables in SyzygyPath
# 3- and 4-piece positions: wins, draws and losses, a cursed win and a blessed loss (the fifty-move
# count), en passant and promotions. Those whose tables the folder lacks are searched all the same.
TABLE_FENS=(
  "8/8/8/8/8/2k5/8/KQ6 w - - 0 1"
  "8/8/3k4/8/3r4/8/3RK3/8 w - - 0 1"
  "8/8/8/8/8/1k6/4P3/4K3 w - - 0 1"
  "8/8/8/8/8/4k3/4P3/4K3 w - - 0 1"
  "8/8/8/8/8/2k5/8/R3K3 w - - 90 1"
  "8/8/8/4k3/8/8/8/3QK3 b - - 95 1"
  "8/4P1k1/8/8/8/8/8/4K3 w - - 0 1"
  "8/8/8/8/8/2K5/1p6/1k1Q4 b - - 0 1"
  "8/1k6/8/8/8/8/p7/4K2R w - - 0 1"
  "8/8/8/8/2k5/8/1r6/4K2Q w - - 0 1"
  "8/8/8/4k3/8/8/8/2BNK3 w - - 0 1"
  "8/8/8/4k3/8/8/8/1NN1K3 w - - 0 1"
  "8/8/8/8/3pP3/8/8/K6k b - e3 0 1"
)
TABLE_SEARCH_DEPTH=8
# FEN, depth and Chess960 flag of each perft: short, but every special move is in them.
PERFTS=(
  "startpos|4|"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|3|"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|4|"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|3|"
  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|3|"
  "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9|3|--chess960"
)

usage() {
  awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0" >&2
  exit 2
}

runner=()
name=""
refusal_level=""
syzygy=""
while [ $# -gt 0 ]; do
  case "$1" in
    --run) read -r -a runner <<<"$2"; shift 2 ;;
    --syzygy) syzygy=$2; shift 2 ;;
    --tables) TABLES=$(realpath "$2"); shift 2 ;;
    --name) name=$2; shift 2 ;;
    --refusal) refusal_level=$2; shift 2 ;;
    -h|--help) usage ;;
    --*) echo "platform_check: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done

passed=0
failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
finish() {
  echo "${name:-platform}: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

# A program's standard output without carriage returns (Windows ends lines with "\r\n").
run_program() {
  timeout "$COMMAND_TIMEOUT" "${runner[@]}" "$@" 2>/dev/null | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

# The last line's node count: "<n> nodes <nps> nps" (engine) or "bench <n> nodes ..." (tools).
bench_total() { tail -n 1 | sed -E 's/^(bench )?([0-9]+) nodes.*/\2/'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -n "$refusal_level" ]; then
  [ $# -eq 1 ] || usage
  engine=$(realpath "$1")
  name=${name:-$refusal_level}
  (cd "$work" && echo quit | timeout "$COMMAND_TIMEOUT" "${runner[@]}" "$engine" >"$work/refusal.out" 2>/dev/null)
  code=$?
  out=$(tr -d '\r' <"$work/refusal.out")
  lines=$(printf '%s\n' "$out" | grep -c .)
  if [ "$code" -eq 1 ] && [ "$lines" -eq 1 ] &&
     printf '%s\n' "$out" | grep -Eq "^Corvinet $refusal_level build: this processor lacks [A-Z0-9.,_ -]+; use the x86-64(-v[234])? build$"; then
    pass "refused: $out"
  else
    fail "expected one refusal line and exit code 1, got exit code $code and: $out"
  fi
  finish
fi

[ $# -eq 4 ] || usage
engine=$(realpath "$1")
tools=$(realpath "$2")
reference_engine=$(realpath "$3")
reference_tools=$(realpath "$4")
name=${name:-$(basename "$engine")}
cd "$work" || exit 1

# ---- bench totals
total=$(run_program "$engine" bench | bench_total)
if [ "$total" = "$ENGINE_BENCH_TOTAL" ]; then pass "bench: $total nodes"; else fail "bench: '$total' nodes, not $ENGINE_BENCH_TOTAL"; fi
total=$(run_program "$tools" bench "$TOOLS_BENCH_DEPTH" | bench_total)
if [ "$total" = "$TOOLS_BENCH_TOTAL" ]; then pass "tools bench $TOOLS_BENCH_DEPTH: $total nodes"; else fail "tools bench $TOOLS_BENCH_DEPTH: '$total' nodes, not $TOOLS_BENCH_TOTAL"; fi

# The learned evaluation, vectorised as each level allows (AVX-512, AVX2, SSE2 or plain loops),
# must search the same tree as the reference's.
expected=$(timeout "$COMMAND_TIMEOUT" "$reference_tools" bench "$TOOLS_BENCH_DEPTH" --nnue 2>/dev/null | tr -d '\r' | bench_total)
total=$(run_program "$tools" bench "$TOOLS_BENCH_DEPTH" --nnue | bench_total)
if [ -n "$expected" ] && [ "$total" = "$expected" ]; then
  pass "tools bench $TOOLS_BENCH_DEPTH --nnue: $total nodes, as the reference"
else
  fail "tools bench $TOOLS_BENCH_DEPTH --nnue: '$total' nodes, the reference '$expected'"
fi

# ---- perft, move by move, against the reference
perft_ok=1
for entry in "${PERFTS[@]}"; do
  IFS='|' read -r fen depth flag <<<"$entry"
  args=()
  [ -n "$flag" ] && args+=("$flag")
  args+=("$depth")
  [ "$fen" != startpos ] && args+=("$fen")
  expected=$(timeout "$COMMAND_TIMEOUT" "$reference_tools" perft "${args[@]}" 2>/dev/null | sort)
  run_program "$tools" perft "${args[@]}" >"$work/perft.out"
  code=$?
  got=$(sort "$work/perft.out")
  if [ -z "$expected" ] || [ "$got" != "$expected" ]; then
    fail "perft ${args[*]}: the counts differ from the reference's (exit code $code; $(grep -c . <<<"$got") lines, the reference $(grep -c . <<<"$expected"); first difference: $(diff <(echo "$expected") <(echo "$got") | grep -m1 '^[<>]'))"
    perft_ok=0
  fi
done
[ "$perft_ok" -eq 1 ] && pass "perft: ${#PERFTS[@]} positions, every move's count as the reference's"

# ---- tablebases: in the build or not, as expected
# A path as the program under test takes it: a Windows path under Wine.
system_path() {
  if [ "${runner[0]:-}" = wine ]; then winepath -w "$1" 2>/dev/null; else printf '%s\n' "$1"; fi
}
# SyzygyPath's folder list: ';' between Windows folders, ':' between POSIX ones.
system_path_list() {
  local separator=:
  [ "${runner[0]:-}" = wine ] && separator=';'
  local list="" folder
  for folder in "$@"; do list+="${list:+$separator}$(system_path "$folder")"; done
  printf '%s\n' "$list"
}
# A progress line without the fields that the machine's speed decides.
without_clock() { sed -E 's/ (time|nps) [0-9]+//g'; }

# tb_search_transcript PATH OUT COMMAND...: sets SyzygyPath to PATH in the engine that COMMAND
# starts, then searches each of TABLE_FENS to TABLE_SEARCH_DEPTH; writes to OUT the engine's
# "Syzygy tablebases:" line and, for each position, its last progress line (without_clock) and
# its bestmove line ("no bestmove" when none came in time).
tb_search_transcript() {
  local path=$1 out=$2
  shift 2
  : >"$out"
  mkdir -p "$work/tb-session"
  coproc TB_RUN { cd "$work/tb-session" && exec "$@" 2>/dev/null; }
  local pid=$TB_RUN_PID to_engine=${TB_RUN[1]} from_engine=${TB_RUN[0]} line last_info fen done_search
  printf '%s\n' "setoption name SyzygyPath value $path" isready >&"$to_engine"
  while IFS= read -r -t "$REPLY_TIMEOUT" line <&"$from_engine"; do
    line=${line%$'\r'}
    [[ $line == "info string Syzygy tablebases:"* ]] && printf '%s\n' "$line" >>"$out"
    [ "$line" = readyok ] && break
  done
  for fen in "${TABLE_FENS[@]}"; do
    printf '%s\n' "position fen $fen" "go depth $TABLE_SEARCH_DEPTH" >&"$to_engine"
    last_info="" done_search=0
    while IFS= read -r -t "$REPLY_TIMEOUT" line <&"$from_engine"; do
      line=${line%$'\r'}
      [[ $line == "info depth "*" score "* ]] && last_info=$line
      if [[ $line == "bestmove "* ]]; then
        printf '%s | %s | %s\n' "$fen" "$(without_clock <<<"$last_info")" "$line" >>"$out"
        done_search=1
        break
      fi
    done
    [ "$done_search" -eq 1 ] || { printf '%s | no bestmove\n' "$fen" >>"$out"; break; }
  done
  printf 'quit\n' >&"$to_engine" 2>/dev/null
  exec {to_engine}>&-
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$REPLY_TIMEOUT" ]; do
    sleep 1
    waited=$((waited + 1))
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

if [ -n "$syzygy" ]; then
  options=$(run_program "$engine" uci quit | grep -c '^option name Syzygy')
  if [ "$syzygy" = no ]; then
    if [ "$options" -eq 0 ]; then pass "no Syzygy options (a build without tablebases)"; else fail "$options Syzygy options in a build without tablebases"; fi
  else
    if [ "$options" -eq 4 ]; then pass "Syzygy: 4 options"; else fail "Syzygy: $options options, not 4"; fi

    # Verdicts and distances of every move, through the tools.
    in_tables=0
    verdicts_ok=1
    tables_here=$(system_path "$TABLES")
    for fen in "${TABLE_FENS[@]}"; do
      expected=$(timeout "$COMMAND_TIMEOUT" "$reference_tools" tb "$TABLES" "$fen" 2>/dev/null | sort)
      got=$(run_program "$tools" tb "$tables_here" "$fen" | sort)
      [ "$expected" = "verdict none" ] || [ -z "$expected" ] || in_tables=$((in_tables + 1))
      if [ -z "$expected" ] || [ "$got" != "$expected" ]; then
        verdicts_ok=0
        echo "  tb $fen: '$(grep -m1 '^verdict' <<<"$got")', the reference '$(grep -m1 '^verdict' <<<"$expected")'"
      fi
    done
    if [ "$verdicts_ok" -eq 1 ] && [ "$in_tables" -gt 0 ]; then
      pass "Syzygy verdicts: every move of ${#TABLE_FENS[@]} positions as the reference's ($in_tables in the tables of $TABLES)"
    else
      fail "Syzygy verdicts: not the reference's, or no position in the tables of $TABLES"
    fi

    # The search with the tables: the reference's transcript, tbhits included.
    tb_search_transcript "$work/$TABLES_MISSING_FOLDER:$TABLES" "$work/tb-reference.txt" "$reference_engine"
    tb_search_transcript "$(system_path_list "$work/$TABLES_MISSING_FOLDER" "$TABLES")" "$work/tb-got.txt" \
      "${runner[@]}" "$engine"
    hits=$(grep -o ' tbhits [0-9]*' "$work/tb-got.txt" | awk '{sum += $2; n++} END {print n + 0, sum + 0}')
    read -r hit_lines hit_total <<<"$hits"
    loaded=$(head -n 1 "$work/tb-got.txt")
    if [ "$(grep -c ' | bestmove ' "$work/tb-reference.txt")" -eq "${#TABLE_FENS[@]}" ] &&
       cmp -s "$work/tb-reference.txt" "$work/tb-got.txt" && [ "$hit_lines" -eq "${#TABLE_FENS[@]}" ] &&
       [ "$hit_total" -gt 0 ] && [[ $loaded != *" 0 WDL "* ]]; then
      pass "Syzygy search: '${loaded#info string }' through a path list; for ${#TABLE_FENS[@]} positions at depth $TABLE_SEARCH_DEPTH the reference's best move and last progress line ($hit_total tbhits)"
    else
      fail "Syzygy search: not the reference's ($hit_lines lines with tbhits, $hit_total in all); the differences:"
      diff "$work/tb-reference.txt" "$work/tb-got.txt" | head -n 20 | sed 's/^/  /'
    fi
  fi
fi

# ---- the UCI session
# Runs the session with the given command in the folder $1, leaving in session_notes what went
# wrong ("" when nothing did), and the best moves in depth_move, movetime_move and stop_move.
uci_session() {
  local folder=$1
  shift
  session_notes=""
  depth_move="" movetime_move="" stop_move=""
  mkdir -p "$folder"
  coproc ENGINE_RUN { cd "$folder" && exec "$@" 2>/dev/null; }
  local pid=$ENGINE_RUN_PID to_engine=${ENGINE_RUN[1]} from_engine=${ENGINE_RUN[0]}
  send() { printf '%s\n' "$1" >&"$to_engine"; }
  # Reads replies until one matches the pattern; the line is left in $reply.
  step() {
    local line
    while IFS= read -r -t "$REPLY_TIMEOUT" line <&"$from_engine"; do
      line=${line%$'\r'}
      if [[ $line =~ $2 ]]; then reply=$line; return 0; fi
    done
    reply=""
    session_notes+="no reply to $1; "
    return 1
  }
  second_word() { set -- $1; echo "${2:-}"; }

  send uci
  step "uci" '^uciok$'
  send "setoption name Hash value $HASH_MB"
  send isready
  step "isready" '^readyok$'
  send "position startpos moves $SESSION_MOVES"
  send "go depth $GO_DEPTH"
  step "go depth $GO_DEPTH" '^bestmove ' && depth_move=$(second_word "$reply")
  send "go movetime $GO_MOVETIME_MS"
  step "go movetime $GO_MOVETIME_MS" '^bestmove ' && movetime_move=$(second_word "$reply")
  send "go infinite"
  sleep "$INFINITE_SEARCH_SECONDS"
  send isready
  step "isready during a search" '^readyok$'
  send stop
  step "stop" '^bestmove ' && stop_move=$(second_word "$reply")
  send quit
  exec {to_engine}>&-
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$REPLY_TIMEOUT" ]; do
    sleep 1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    session_notes+="the engine did not end at quit; "
  else
    wait "$pid"
    local code=$?
    [ "$code" -eq 0 ] || session_notes+="quit ended the engine with exit code $code; "
  fi
  grep -q '^Command: go depth' "$folder/logfile.txt" 2>/dev/null || session_notes+="logfile.txt does not hold the session's commands; "
}

legal_moves=$(timeout "$COMMAND_TIMEOUT" "$reference_tools" perft 1 "$SESSION_FEN" 2>/dev/null | awk 'NF == 2 && $1 != "total" {print $1}')
is_legal() { [ -n "$1" ] && printf '%s\n' "$legal_moves" | grep -qx -- "$1"; }

uci_session "$work/reference" "$reference_engine"
reference_move=$depth_move
[ -n "$session_notes" ] && fail "reference session: $session_notes"
uci_session "$work/session" "${runner[@]}" "$engine"
[ "$depth_move" = "$reference_move" ] || session_notes+="go depth $GO_DEPTH played '$depth_move', the reference '$reference_move'; "
is_legal "$movetime_move" || session_notes+="go movetime played '$movetime_move', not a legal move; "
is_legal "$stop_move" || session_notes+="stop gave '$stop_move', not a legal move; "
if [ -z "$session_notes" ]; then
  pass "UCI session: uci, setoption, isready, position ... moves, go depth ($depth_move as the reference), go movetime, go infinite, isready, stop, quit"
else
  fail "UCI session: $session_notes"
fi

finish
