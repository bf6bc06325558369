#!/usr/bin/env bash
# Match (not a test) under ../shared/tools/fastchess: two engines, each given as the words of one
# fastchess `-engine` argument list, Threads 1 and the same Hash each, openings played once with
# each colour, either a fixed number of games or an SPRT. Prints fastchess's result (Elo with its
# 95% margin, the pentanomial counts, the SPRT verdict when one runs) and the games lost on time, by
# a crash, a stall or an illegal move, side by side.
#
#   scripts/fastchess_match.sh [options] -- FIRST-ENGINE-WORDS -- SECOND-ENGINE-WORDS
#
#   --games N          games (an even number; default 400); with --sprt the most it plays
#   --tc TC            time control (default 10+0.1)
#   --concurrency N    games at once (default 1; each game keeps up to two processors busy)
#   --variant V        standard (default) or fischerandom
#   --openings FILE    EPD openings (default ../shared/openings/uho-2000.epd, or
#                      ../shared/openings/chess960-starts.epd with fischerandom)
#   --seed S           order of the openings (default 1)
#   --hash MB          Hash of both engines (default 64)
#   --sprt "ELO0 ELO1" an SPRT with alpha = beta = 0.05 on logistic Elo (e.g. --sprt "0 3")
#   --out DIR          folder of the games, the log and the output (default a new temporary one)
#
# Engine words are fastchess's: `cmd=build/corvinet name=gen2 option.Use\ NNUE=true
# option.EvalFile=/path/net.nnue`. A relative `cmd=` is taken from the project's top folder.
#
# Example, a net against the hand-tuned evaluation:
#   scripts/fastchess_match.sh --games 400 --concurrency 7 -- cmd=build/corvinet name=net \
#       "option.Use NNUE=true" -- cmd=build/corvinet name=hce
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

games=400
tc=10+0.1
concurrency=1
variant=standard
openings=""
seed=1
hash=64
sprt=""
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --games) games=$2; shift 2 ;;
        --tc) tc=$2; shift 2 ;;
        --concurrency) concurrency=$2; shift 2 ;;
        --variant) variant=$2; shift 2 ;;
        --openings) openings=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --hash) hash=$2; shift 2 ;;
        --sprt) sprt=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --) shift; break ;;
        -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "fastchess_match: unknown option '$1' (see --help)" >&2; exit 2 ;;
    esac
done

first=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do first+=("$1"); shift; done
[ $# -gt 0 ] && shift
second=("$@")
if [ ${#first[@]} -eq 0 ] || [ ${#second[@]} -eq 0 ]; then
    echo "fastchess_match: give two engines: -- FIRST-ENGINE-WORDS -- SECOND-ENGINE-WORDS (see --help)" >&2
    exit 2
fi
case "$variant" in
    standard) openings=${openings:-../shared/openings/uho-2000.epd} ;;
    fischerandom) openings=${openings:-../shared/openings/chess960-starts.epd} ;;
    *) echo "fastchess_match: variant must be standard or fischerandom, not '$variant'" >&2; exit 2 ;;
esac

fastchess=../shared/tools/fastchess
for needed in "$fastchess" "$openings"; do
    [ -e "$needed" ] || { echo "fastchess_match: missing $needed" >&2; exit 1; }
done
fastchess=$(realpath "$fastchess")
openings=$(realpath "$openings")

# A relative engine command is the project's.
absolute() {
    local word
    for word in "$@"; do
        case "$word" in
            cmd=/*) printf '%s\n' "$word" ;;
            cmd=*) printf 'cmd=%s\n' "$top/${word#cmd=}" ;;
            *) printf '%s\n' "$word" ;;
        esac
    done
}
mapfile -t first < <(absolute "${first[@]}")
mapfile -t second < <(absolute "${second[@]}")

out=${out:-$(mktemp -d /tmp/fastchess_match.XXXXXX)}
mkdir -p "$out"
out=$(realpath "$out")
sprt_args=()
if [ -n "$sprt" ]; then
    read -r elo0 elo1 <<<"$sprt"
    sprt_args=(-sprt elo0="$elo0" elo1="$elo1" alpha=0.05 beta=0.05 model=logistic)
fi

echo "fastchess_match: $games games at $tc, $variant, $concurrency at once, openings $(basename "$openings") (seed $seed); output in $out"
# fastchess writes its config.json into the folder it runs in: the output folder, not the tree.
(cd "$out" && "$fastchess" -variant "$variant" \
    -engine "${first[@]}" -engine "${second[@]}" \
    -each tc="$tc" option.Threads=1 option.Hash="$hash" \
    -openings file="$openings" format=epd order=random -srand "$seed" \
    -rounds $(((games + 1) / 2)) -games 2 -repeat -concurrency "$concurrency" -recover \
    "${sprt_args[@]}" \
    -pgnout file="$out/games.pgn" \
    -log file="$out/fastchess.log" level=warn) >"$out/output.txt" 2>&1 || true

# fastchess's last result block, and its per-player summary of faults.
awk '/^Results of /{block = ""} /^Results of /,/^-----/{block = block $0 "\n"} END {printf "%s", block}' "$out/output.txt" |
    grep -v '^-----'
# How the games ended other than on the board, by the side that lost them (from the PGN tags).
awk '/^\[White "/ {w = $0; sub(/^\[White "/, "", w); sub(/"\]$/, "", w)}
    /^\[Black "/ {b = $0; sub(/^\[Black "/, "", b); sub(/"\]$/, "", b)}
    /^\[Result "/ {r = $2; gsub(/[]"]/, "", r)}
    /^\[Termination "/ {t = $0; sub(/^\[Termination "/, "", t); sub(/"\]$/, "", t)
        if (t != "normal" && t != "adjudication") {
            loser = r == "1-0" ? b : r == "0-1" ? w : "neither side"; n[loser ": " t]++ } }
    END {found = 0; for (k in n) {printf "%s: %d\n", k, n[k]; found = 1}
         if (!found) print "no game ended by time, a crash, a stall or an illegal move"}' "$out/games.pgn"
grep -E "^SPRT|H0 was accepted|H1 was accepted" "$out/output.txt" | tail -2 || true
