#!/usr/bin/env bash
# Self-play stress run under AddressSanitizer and UndefinedBehaviorSanitizer (not part of CI).
# Plays many very fast games of the engine against itself in one engine process, with
# "ucinewgame" and a change of every option between games, "stop" at random moments,
# "ponder"/"ponderhit" and "isready" during searches, and checks every reply: each bestmove
# (and each ponder move) must be legal according to the Debian stockfish's "go perft 1" list,
# and a position without legal moves must get "bestmove 0000" (after the no-legal-move note).
#
#   scripts/stress.sh [games (default 200)] [seed (default 1)]
#
# Prints one summary line, e.g.
#   stress: 200 games, 21345 moves, 0 illegal, 0 crashes, 0 hangs, 0 sanitizer reports
# and exits with status 1 when any of those counts is not 0.
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-200}
seed=${2:-1}

stockfish=$(command -v stockfish || true)
[ -n "$stockfish" ] || [ ! -x /usr/games/stockfish ] || stockfish=/usr/games/stockfish
if [ -z "$stockfish" ]; then
  echo "stress: needs the Debian stockfish as legality referee (apt-get install stockfish)" >&2
  exit 2
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVINET_SANITIZE=ON -DCORVINET_TESTS=ON >/dev/null
cmake --build build-asan -j2 --target corvinet >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exec python3 - "$PWD/build-asan/corvinet" "$stockfish" "$work" "$games" "$seed" <<'PY'
import os, queue, random, re, subprocess, sys, threading, time

engine_path, stockfish_path, work, games, seed = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
rng = random.Random(seed)
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
OPENINGS = [
    None,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/8/4k3/8/8/3QK3/8/8 w - - 0 1",
]

# Book files: a real small book (the start position's two main moves), a directory, an empty
# file, a 17-byte file, and a name that does not exist.
import struct
def book_move(ff, fr, tf, tr): return (fr << 9) | (ff << 6) | (tr << 3) | tf
with open(os.path.join(work, "small.bin"), "wb") as f:
    for m, w in ((book_move(4, 1, 4, 3), 10), (book_move(3, 1, 3, 3), 5)):
        f.write(struct.pack(">QHHI", 0x463B96181691FC9C, m, w, 0))
open(os.path.join(work, "empty.bin"), "wb").close()
with open(os.path.join(work, "short.bin"), "wb") as f: f.write(b"0123456789abcdefg")
os.mkdir(os.path.join(work, "adir"))
BOOKS = ["small.bin", "adir", "empty.bin", "short.bin", "missing.bin", "CorvinetBookSmall.bin"]

class Proc:
    def __init__(self, argv, stderr=None):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
                                  cwd=work, text=True, bufsize=1)
        self.q = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
    def _read(self):
        for line in self.p.stdout: self.q.put(line.rstrip("\n"))
        self.q.put(None)
    def send(self, text):
        try:
            self.p.stdin.write(text + "\n"); self.p.stdin.flush()
        except (BrokenPipeError, OSError):
            pass
    def line(self, timeout):
        try: return self.q.get(timeout=timeout)
        except queue.Empty: return "<timeout>"

sf = Proc([stockfish_path], stderr=subprocess.DEVNULL)
sf.send("uci")
while sf.line(10) not in ("uciok", None): pass

def legal_moves(fen, moves):
    sf.send("position %s moves %s" % ("startpos" if fen is None else "fen " + fen, " ".join(moves)))
    sf.send("go perft 1")
    out = []
    while True:
        l = sf.line(30)
        if l is None or l == "<timeout>": raise SystemExit("stress: the referee stopped answering")
        if l.startswith("Nodes searched"): return out
        m = re.match(r"^([a-h][1-8][a-h][1-8][nbrq]?): \d+$", l)
        if m: out.append(m.group(1))

stderr_path = os.path.join(work, "engine-stderr.txt")
stderr_file = open(stderr_path, "w")
env_asan = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=1",
                UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")

def start_engine():
    p = Proc([engine_path], stderr=stderr_file)
    return p

os.environ.update(ASAN_OPTIONS=env_asan["ASAN_OPTIONS"], UBSAN_OPTIONS=env_asan["UBSAN_OPTIONS"])
eng = start_engine()
illegal = crashes = hangs = total_moves = 0
problems = []

def note(kind, text):
    problems.append("%s: %s" % (kind, text))
    if len(problems) <= 20: print("stress: " + problems[-1], file=sys.stderr)

def restart(kind, why):
    global eng, crashes, hangs
    if kind == "crash": crashes += 1
    else: hangs += 1
    note(kind, why)
    try: eng.p.kill()
    except Exception: pass
    eng.p.wait()
    eng = start_engine()

def wait_for(pred, timeout):
    """Reads engine lines until pred(line) holds; returns the line, None at exit, '<timeout>'."""
    end = time.time() + timeout
    while True:
        left = end - time.time()
        if left <= 0: return "<timeout>"
        l = eng.line(left)
        if l is None or l == "<timeout>": return l
        if pred(l): return l

def handshake():
    eng.send("uci")
    r = wait_for(lambda l: l == "uciok", 30)
    if r != "uciok": return False
    eng.send("isready")
    return wait_for(lambda l: l == "readyok", 30) == "readyok"

if not handshake(): restart("crash", "no uciok/readyok at start")

def random_options():
    opts = [
        ("Hash", rng.choice(["1", "2", "16", "32", "0", "-5", "1000000", "abc"])),
        ("Pawn Hash", rng.choice(["1", "4", "32", "128", "0", "-5", "1000000"])),
        ("Clear Hash", None),
        ("Ponder", rng.choice(["true", "false"])),
        ("OwnBook", rng.choice(["true", "false"])),
        ("Book File", rng.choice(BOOKS)),
        ("Book Move Limit", str(rng.choice([0, 1, 4, 128, 256, -1]))),
        ("Time Buffer", str(rng.choice([0, 10, 100, 1000, 5000]))),
        ("Contempt", str(rng.randint(-100, 100))),
        ("MultiPV", rng.choice(["1", "1", "2", "4", "0", "300"])),
        ("Threads", rng.choice(["1", "1", "2", "3", "0", "-1"])),
    ]
    rng.shuffle(opts)
    return ["setoption name %s" % n if v is None else "setoption name %s value %s" % (n, v) for n, v in opts]

def go_variant(clock, side_white, legal):
    """A go line and what to send during the search: list of (delay seconds, command)."""
    k = rng.random()
    during = []
    wt, bt = clock
    if k < 0.30:
        line = "go wtime %d btime %d winc %d binc %d" % (wt, bt, 20, 20)
        if rng.random() < 0.3: line += " movestogo %d" % rng.randint(0, 40)
    elif k < 0.45:
        line = "go depth %d" % rng.randint(1, 4)
    elif k < 0.55:
        line = "go nodes %d" % rng.randint(1, 10000)
    elif k < 0.65:
        line = "go movetime %d" % rng.randint(1, 20)
    elif k < 0.75:
        line = "go infinite"
        during.append((rng.uniform(0, 0.08), "stop"))
    elif k < 0.87:
        line = "go ponder wtime %d btime %d" % (wt, bt)
        during.append((rng.uniform(0, 0.08), rng.choice(["ponderhit", "ponderhit", "stop"])))
        if during[-1][1] == "ponderhit" and rng.random() < 0.3:
            during.append((rng.uniform(0, 0.05), "stop"))
    elif k < 0.94:
        line = "go depth 30"
        during.append((rng.uniform(0, 0.05), "stop"))
    else:
        picks = rng.sample(legal, min(len(legal), rng.randint(1, 4))) if legal else ["e2e4"]
        line = "go movetime 30 searchmoves " + " ".join(picks)
    if rng.random() < 0.4: during.insert(0, (rng.uniform(0, 0.03), "isready"))
    if rng.random() < 0.1: during.append((rng.uniform(0, 0.03), "stop"))  # may arrive after bestmove
    return line, during

games_played = 0
for game in range(games):
    games_played += 1
    own_book = False
    for cmd in ["ucinewgame"] + random_options():
        eng.send(cmd)
        if cmd.startswith("setoption name OwnBook"): own_book = cmd.endswith("true")
    eng.send("isready")
    if wait_for(lambda l: l == "readyok", 120) != "readyok":
        restart("hang" if eng.p.poll() is None else "crash", "no readyok after options of game %d" % game)
        handshake()
        continue
    fen = rng.choice(OPENINGS)
    moves = []
    clock = [rng.randint(100, 1500), rng.randint(100, 1500)]
    for ply in range(rng.randint(10, 80)):
        legal = legal_moves(fen, moves)
        eng.send("position %s moves %s" % ("startpos" if fen is None else "fen " + fen, " ".join(moves)) if moves
                 else "position %s" % ("startpos" if fen is None else "fen " + fen))
        line, during = go_variant(clock, True, legal)
        searchmoves = line.split("searchmoves ")[1].split() if "searchmoves" in line else None
        eng.send(line)
        isreadys = 0
        t0 = time.time()
        for delay, cmd in during:
            time.sleep(delay)
            eng.send(cmd)
            isreadys += cmd == "isready"
        # "isready" during the search is answered at once, so its "readyok" may come first.
        answered = [0]
        def bestmove_or_count(l):
            answered[0] += l == "readyok"
            return l.startswith("bestmove")
        r = wait_for(bestmove_or_count, 60)
        if r is None or r == "<timeout>":
            restart("crash" if r is None or eng.p.poll() is not None else "hang",
                    "game %d ply %d: no bestmove after '%s' (%s)" % (game, ply, line, r))
            handshake()
            break
        total_moves += 1
        if r == "bestmove 0000":  # the null move: no legal move on the board
            if legal:
                illegal += 1; note("illegal", "game %d ply %d: no move given with %d legal" % (game, ply, len(legal)))
            break
        parts = r.split()
        best = parts[1] if len(parts) > 1 else ""
        if best not in legal:
            illegal += 1; note("illegal", "game %d ply %d: bestmove %s not legal after %s" % (game, ply, best, moves))
            break
        # A book move answers before the search and its move list; a searched move must be listed.
        if searchmoves is not None and best not in searchmoves and not (own_book and fen is None):
            illegal += 1; note("illegal", "game %d ply %d: bestmove %s outside searchmoves %s" % (game, ply, best, searchmoves))
        if len(parts) >= 4 and parts[2] == "ponder":
            if parts[3] not in legal_moves(fen, moves + [best]):
                illegal += 1; note("illegal", "game %d ply %d: ponder move %s not legal" % (game, ply, parts[3]))
        for _ in range(isreadys - answered[0]):
            if wait_for(lambda l: l == "readyok", 30) != "readyok":
                restart("hang" if eng.p.poll() is None else "crash", "game %d ply %d: isready unanswered" % (game, ply))
                handshake()
                break
        spent = int((time.time() - t0) * 1000)
        side = (ply + (0 if fen is None or " w " in fen else 1)) % 2
        clock[side] = max(50, clock[side] - spent + 20)
        moves.append(best)
    if games_played % 20 == 0:
        print("stress: %d games played, %d moves" % (games_played, total_moves), file=sys.stderr)

eng.send("quit")
try:
    rc = eng.p.wait(timeout=60)
    if rc != 0: crashes += 1; note("crash", "exit code %d after quit" % rc)
except subprocess.TimeoutExpired:
    hangs += 1; note("hang", "no exit after quit"); eng.p.kill()
sf.send("quit")
stderr_file.close()
reports = 0
with open(stderr_path, errors="replace") as f:
    text = f.read()
reports = len(re.findall(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:", text))
if reports: print(text[:4000], file=sys.stderr)
print("stress: %d games, %d moves, %d illegal, %d crashes, %d hangs, %d sanitizer reports"
      % (games_played, total_moves, illegal, crashes, hangs, reports))
sys.exit(1 if illegal or crashes or hangs or reports else 0)
PY
