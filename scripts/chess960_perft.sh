#!/usr/bin/env bash
# Chess960 perft: Corvinet's counts against Debian's stockfish (UCI_Chess960 on, "go perft") for
# start positions of ../shared/openings/chess960-starts.epd, or for FENs given on the command line.
# A start's number is its line in that file less one (0 .. 959, the usual numbering in which 518 is
# the standard start).
#
#   scripts/chess960_perft.sh [-d depth] [-t tools] [-f epd] [-c] START|FROM-TO|FEN ...
#
#   -d depth   perft depth (default 5)
#   -t tools   path of corvinet-tools (default build/corvinet-tools)
#   -f epd     file of start positions (default ../shared/openings/chess960-starts.epd)
#   -c         print only stockfish's counts as C++ table rows {number, "FEN", count}
#              (how the counts in tests/chess960_perft_test.cpp were made)
#
# Prints one line per position and, at the end, how many agreed; exits 1 on any disagreement.
# Example: scripts/chess960_perft.sh 0 518 900-959
set -u
cd "$(dirname "$0")/.."

depth=5
tools=build/corvinet-tools
epd=../shared/openings/chess960-starts.epd
table=0
while getopts "d:t:f:c" opt; do
    case $opt in
    d) depth=$OPTARG ;;
    t) tools=$OPTARG ;;
    f) epd=$OPTARG ;;
    c) table=1 ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
stockfish=$(command -v stockfish || echo /usr/games/stockfish)

if [ $# -eq 0 ]; then echo "usage: $0 [-d depth] [-t tools] [-f epd] [-c] START|FROM-TO|FEN ..." >&2; exit 2; fi
if [ ! -x "$stockfish" ]; then echo "no stockfish: apt-get install stockfish" >&2; exit 1; fi
if [ "$table" = 0 ] && [ ! -x "$tools" ]; then echo "no $tools: build corvinet-tools first" >&2; exit 1; fi

# Stockfish's count; it answers "go perft" and then reads "quit" once the count is printed.
stockfish_count() {
    printf 'uci\nsetoption name UCI_Chess960 value true\nposition fen %s\ngo perft %s\nisready\nquit\n' \
        "$1" "$depth" | "$stockfish" 2>/dev/null | awk '/^Nodes searched/ {print $3}'
}

corvinet_count() {
    "$tools" perft --chess960 "$depth" "$1" 2>/dev/null | awk '/^total/ {print $2}'
}

agreed=0
differed=0
check() {
    local label=$1 fen=$2 theirs ours
    theirs=$(stockfish_count "$fen")
    if [ "$table" = 1 ]; then
        printf '    {%s, "%s", %s},\n' "$label" "$fen" "${theirs:-0}"
        return
    fi
    ours=$(corvinet_count "$fen")
    if [ -n "$theirs" ] && [ "$ours" = "$theirs" ]; then
        agreed=$((agreed + 1))
        printf '%-5s %-60s depth %d  %12s  agree\n' "$label" "$fen" "$depth" "$ours"
    else
        differed=$((differed + 1))
        printf '%-5s %-60s depth %d  corvinet %s  stockfish %s  DIFFER\n' "$label" "$fen" "$depth" \
            "${ours:-?}" "${theirs:-?}"
    fi
}

start_fen() {
    # The EPD lines hold the four FEN fields (and possibly counters); the whole line is a FEN.
    sed -n "$(($1 + 1))p" "$epd" | tr -d '\r'
}

for arg in "$@"; do
    if [[ $arg =~ ^([0-9]+)-([0-9]+)$ ]]; then
        for ((n = BASH_REMATCH[1]; n <= BASH_REMATCH[2]; n++)); do check "$n" "$(start_fen "$n")"; done
    elif [[ $arg =~ ^[0-9]+$ ]]; then
        check "$arg" "$(start_fen "$arg")"
    else
        check "fen" "$arg"
    fi
done

if [ "$table" = 0 ]; then
    echo "agreed $agreed, differed $differed"
    [ "$differed" = 0 ]
fi
