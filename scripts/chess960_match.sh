#!/usr/bin/env bash
# Chess960 match (not a test): Corvinet with UCI_Chess960 against Debian's glaurung (or against
# itself) under ../shared/tools/fastchess -variant fischerandom, openings drawn from
# ../shared/openings/chess960-starts.epd (fixed seed), each opening played once with each colour, one game at a
# time. Prints fastchess's summary, then the counts that matter: games, results, illegal moves,
# time losses (Corvinet's and the opponent's), crashes and disconnections; exits 1 when Corvinet made an
# illegal move, lost on time, crashed or stalled.
#
#   scripts/chess960_match.sh [games (default 100)] [tc (default 5+0.1)] [opponent (glaurung|self)]
#
# The games go to chess960-match.pgn and fastchess's log to chess960-match.log in the output
# folder (default /tmp/corvinet-chess960-match, or $MATCH_DIR). The engine is build/corvinet, or
# $CORVINET.
set -u
cd "$(dirname "$0")/.."

games=${1:-100}
tc=${2:-5+0.1}
opponent=${3:-glaurung}
engine=${CORVINET:-build/corvinet}
out=${MATCH_DIR:-/tmp/corvinet-chess960-match}
fastchess=../shared/tools/fastchess
openings=../shared/openings/chess960-starts.epd
glaurung=$(command -v glaurung || echo /usr/games/glaurung)

if [ ! -x "$engine" ]; then echo "no $engine: build the corvinet target first" >&2; exit 1; fi
if [ ! -x "$fastchess" ]; then echo "no $fastchess" >&2; exit 1; fi
engine=$(realpath "$engine")
fastchess=$(realpath "$fastchess")
openings=$(realpath "$openings")
mkdir -p "$out"
out=$(realpath "$out")
pgn=$out/chess960-match.pgn
log=$out/chess960-match.log
rm -f "$pgn" "$log"

if [ "$opponent" = self ]; then
    second=(-engine cmd="$engine" name=Corvinet-b)
else
    if [ ! -x "$glaurung" ]; then echo "no glaurung: apt-get install glaurung" >&2; exit 1; fi
    # One thread (its default is two, which on a loaded machine overruns its clock) and no book.
    second=(-engine cmd="$glaurung" name=Glaurung option.Threads=1 option.OwnBook=false)
fi

rounds=$(((games + 1) / 2))
# fastchess writes its config.json into the folder it runs in: the output folder, not the tree.
(cd "$out" && "$fastchess" -variant fischerandom \
    -engine cmd="$engine" name=Corvinet "${second[@]}" \
    -each tc="$tc" option.Hash=16 \
    -openings file="$openings" format=epd order=random -srand 17 \
    -rounds "$rounds" -games 2 -repeat -concurrency 1 -recover \
    -pgnout file="$pgn" notation=uci \
    -log file="$log" level=warn) 2>&1 | tee "$out/chess960-match.out" | grep -E "^(Results|Elo|Games|Ptnml|LOS|Score)" | tail -8

played=$(grep -c '^\[Result ' "$pgn" 2>/dev/null || true)
white_wins=$(grep -c '^\[Result "1-0"\]' "$pgn" 2>/dev/null || true)
black_wins=$(grep -c '^\[Result "0-1"\]' "$pgn" 2>/dev/null || true)
draws=$(grep -c '^\[Result "1/2-1/2"\]' "$pgn" 2>/dev/null || true)
corvinet_score=$(awk '
    /^\[White "/ { white = $0 } /^\[Black "/ { black = $0 }
    /^\[Result "/ {
        r = $2; gsub(/[]"]/, "", r)
        cw = white ~ /"Corvinet"/; cb = black ~ /"Corvinet"/
        if (r == "1-0") { if (cw) w++; else if (cb) l++ }
        else if (r == "0-1") { if (cb) w++; else if (cw) l++ }
        else if (r == "1/2-1/2") d++
    }
    END { printf "%d wins, %d losses, %d draws", w, l, d }' "$pgn" 2>/dev/null)
illegal=$(grep -ci "illegal" "$pgn" "$out/chess960-match.out" 2>/dev/null | awk -F: '{s += $NF} END {print s + 0}')
# fastchess's closing summary: "Player: NAME", then "Timeouts: N" and "Crashed: N".
per_player=$(awk '/^Player: / {p = $2} /Timeouts:/ {t[p] = $2} /Crashed:/ {c[p] = $2}
    END {for (n in t) printf "%s timeouts %d crashes %d; ", n, t[n], c[n]}' "$out/chess960-match.out")
own_timeouts=$(awk '/^Player: / {p = $2} /Timeouts:/ && p ~ /^Corvinet/ {s += $2} END {print s + 0}' "$out/chess960-match.out")
own_crashes=$(awk '/^Player: / {p = $2} /Crashed:/ && p ~ /^Corvinet/ {s += $2} END {print s + 0}' "$out/chess960-match.out")
all_timeouts=$(awk '/Timeouts:/ {s += $2} END {print s + 0}' "$out/chess960-match.out")
all_crashes=$(awk '/Crashed:/ {s += $2} END {print s + 0}' "$out/chess960-match.out")
disconnects=$(grep -ciE "disconnect|stall" "$pgn" 2>/dev/null || true)

# Castling moves played, by the king's and the rook's files: the games are replayed from their
# FEN on a bare board, and a king taking its own rook is a castling.
castlings=$(python3 - "$pgn" <<'PY' 2>/dev/null || echo "not counted (python3 missing)"
import re,sys
pgn=open(sys.argv[1]).read()
games=pgn.split('[Event ')[1:]
total=0; games_with=0; kinds={}
for g in games:
    fen=re.search(r'\[FEN "([^"]+)"\]',g).group(1)
    body=g[g.index('\n\n'):]
    body=re.sub(r'\{[^}]*\}','',body)
    moves=re.findall(r'\b([a-h][1-8][a-h][1-8][qrbn]?)\b',body)
    board={}
    rows=fen.split()[0].split('/')
    for r,row in enumerate(rows):
        f=0
        for ch in row:
            if ch.isdigit(): f+=int(ch)
            else: board[(f,7-r)]=ch; f+=1
    side='w' if fen.split()[1]=='w' else 'b'
    n=0
    for m in moves:
        fr=(ord(m[0])-97,int(m[1])-1); to=(ord(m[2])-97,int(m[3])-1)
        p=board.get(fr); q=board.get(to)
        if p is None: break
        if p in 'Kk' and q is not None and (q=='R' if p=='K' else q=='r'):
            rank=fr[1]; qs=to[0]<fr[0]
            del board[fr]; del board[to]
            board[(2 if qs else 6,rank)]=p; board[(3 if qs else 5,rank)]=q
            n+=1; kinds[(fr[0],to[0])]=kinds.get((fr[0],to[0]),0)+1
        else:
            if p in 'Pp' and fr[0]!=to[0] and q is None:
                board.pop((to[0],fr[1]),None)
            del board[fr]
            if len(m)==5: p=m[4].upper() if p=='P' else m[4]
            board[to]=p
    total+=n; games_with+= n>0
files='abcdefgh'
print(f"{total} castlings in {games_with} of {len(games)} games; king file x rook file: "+", ".join(f"K{files[k]}xR{files[r]} {c}" for (k,r),c in sorted(kinds.items())))
PY
)

echo "chess960 match: $played games at $tc against $opponent ($white_wins 1-0, $black_wins 0-1, $draws draws)"
echo "Corvinet: $corvinet_score"
echo "castling: $castlings"
echo "illegal moves $illegal; time losses $all_timeouts (Corvinet $own_timeouts); crashes $all_crashes (Corvinet $own_crashes); disconnections or stalls $disconnects"
echo "per player: ${per_player:-none}"
[ "$illegal" = 0 ] && [ "$own_timeouts" = 0 ] && [ "$own_crashes" = 0 ] && [ "$disconnects" = 0 ]
