#!/usr/bin/env python3
"""Nodes per second at equal thinking time: Corvinet and Debian's engines (glaurung, toga2,
ethereal-chess), one thread each and the same Hash, search the same dozen positions (openings,
middlegames, endgames) one engine after another with the same `go movetime`. Prints each engine's
nodes per second and Corvinet's ratio to each. Prints figures only; it never fails because a
machine is slow.

    scripts/bench_nps.py [--movetime MS] [--hash MB] [--rounds N]
                         [--corvinet LABEL=PATH ...] [--engine NAME=PATH ...] [--fens FILE]

Defaults: 2000 ms per position, 64 MB, one round, Corvinet from build/corvinet, the reference
engines from /usr/games (a missing one is named and skipped; apt-get install glaurung toga2
ethereal-chess). Several --corvinet builds (for example a profile-guided one) are compared with
each other and with every reference engine. --fens reads one FEN (or EPD line) per line instead of
the built-in positions.

Each engine runs for the whole run in a scratch folder of its own (Corvinet writes its log files
there). The engines take turns position by position, so a change of load on a shared machine falls
on all of them; with --rounds N the set is searched N times, the engine order reversed every
other round. Every engine is measured at the same moment of its search, --movetime milliseconds
after "go": it searches MEASURE_MARGIN_MS longer than that, and its node count at the moment is
read between its two "info" lines with a node count and a time that enclose it (engines report
at iteration ends or about once a second, at different moments; the count is taken as growing
evenly between two reports). An engine that reports nothing past the moment is read at its last
report. Its nodes per second is its total nodes over its total time. The "cpu" column is the
share of one processor the engine got while searching: well below 100% means the machine was
loaded and the figure is low.
"""
import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REFERENCE_ENGINES = ["glaurung", "toga2", "ethereal-chess"]
REFERENCE_FOLDERS = ["/usr/games", "/usr/bin", "/usr/local/bin"]

HANDSHAKE_SECONDS = 20        # to answer "uci" and "isready"
MEASURE_MARGIN_MS = 1200      # searched past the moment of measure, so that a report follows it
BESTMOVE_GRACE_SECONDS = 30   # beyond ten times the movetime, before an engine is given up
LOADED_CPU_SHARE = 0.9        # below this the "cpu" column is marked as loaded

# Four openings, four middlegames, four endgames, with pieces and pawns of every kind.
POSITIONS = [
    ("opening: start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("opening: Sicilian", "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6"),
    ("opening: Queen's Gambit", "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 4 5"),
    ("opening: Spanish", "r1bqk2r/1pppbppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 4 6"),
    ("middlegame: castles, pins", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("middlegame: isolated queen pawn", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"),
    ("middlegame: opposite castling", "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 12"),
    ("middlegame: symmetrical", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"),
    ("endgame: rook and pawns", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"),
    ("endgame: rook, pawn on the seventh", "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1"),
    ("endgame: king and pawns", "8/5p2/8/2k3P1/p3K3/8/1P6/8 b - - 0 1"),
    ("endgame: knight against bishop", "8/5pk1/6p1/2b5/8/5NP1/5PK1/8 w - - 0 1"),
]

NODES = re.compile(r"\bnodes (\d+)")
TIME = re.compile(r"\btime (\d+)")


class EngineError(Exception):
    """An engine that did not start, did not answer in time, or ended."""


class Engine:
    """One UCI engine process, spoken to line by line with time limits."""

    def __init__(self, name, path, hash_mb, folder):
        self.name = name
        self.path = path
        self.nodes = 0
        self.ms = 0
        self.wall = 0.0
        self.cpu = 0.0
        self.per_position = []  # nodes per second, or None where it failed
        self.failed = None
        self.buffer = b""
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, cwd=folder)
        self.send("uci")
        options = [line for line in self.read_until("uciok", HANDSHAKE_SECONDS)
                   if line.startswith("option name ")]
        offered = {line.split()[2] for line in options if len(line.split()) > 2}
        if "Threads" in offered:
            self.send("setoption name Threads value 1")
        if "Hash" in offered:
            self.send(f"setoption name Hash value {hash_mb}")
        self.ready()

    def send(self, line):
        try:
            self.process.stdin.write((line + "\n").encode())
            self.process.stdin.flush()
        except (BrokenPipeError, OSError) as error:
            raise EngineError(f"{self.name} stopped reading its input ({error})") from error

    def read_until(self, prefix, seconds):
        """Lines up to and including the first that starts with prefix."""
        deadline = time.monotonic() + seconds
        lines = []
        fd = self.process.stdout.fileno()
        while True:
            while b"\n" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\n", 1)
                line = raw.decode(errors="replace").strip()
                lines.append(line)
                if line.startswith(prefix):
                    return lines
            left = deadline - time.monotonic()
            if left <= 0:
                raise EngineError(f"{self.name} gave no '{prefix}' within {seconds:.0f} s")
            readable, _, _ = select.select([fd], [], [], left)
            if readable:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise EngineError(f"{self.name} ended (exit code {self.process.poll()})")
                self.buffer += chunk

    def ready(self):
        self.send("isready")
        self.read_until("readyok", HANDSHAKE_SECONDS)

    def cpu_seconds(self):
        """User and system time of the engine process so far."""
        try:
            with open(f"/proc/{self.process.pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            return 0.0

    def search(self, fen, movetime):
        """Searches one position; adds its nodes and time to the totals."""
        self.send("ucinewgame")
        self.ready()
        self.send(f"position fen {fen}")
        cpu_before = self.cpu_seconds()
        start = time.monotonic()
        searched = movetime + MEASURE_MARGIN_MS
        self.send(f"go movetime {searched}")
        lines = self.read_until("bestmove", 10 * searched / 1000 + BESTMOVE_GRACE_SECONDS)
        wall = time.monotonic() - start
        cpu = self.cpu_seconds() - cpu_before
        nodes, ms = read_at(lines, movetime)
        if ms <= 0:
            ms = max(1, round(wall * 1000))
        self.nodes += nodes
        self.ms += ms
        self.wall += wall
        self.cpu += cpu
        self.per_position.append(nodes * 1000 / ms)

    def nps(self):
        return self.nodes * 1000 / self.ms if self.ms else 0.0

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=5)
        except (EngineError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def read_at(lines, moment):
    """(nodes, ms) of a search at `moment` ms: read between the two reports with a node count and
    a time that enclose it, or at the last report before it when none follows; (nodes, 0) from
    the last node count when no report has a time."""
    reports = [(0, 0)]
    untimed = 0
    for line in lines:
        if not line.startswith("info") or line.startswith("info string"):
            continue
        found = NODES.search(line)
        if not found:
            continue
        reported = TIME.search(line)
        if reported:
            reports.append((int(reported.group(1)), int(found.group(1))))
        else:
            untimed = int(found.group(1))
    if len(reports) == 1:
        return untimed, 0
    reports.sort()
    before = reports[0]
    for report in reports[1:]:
        if report[0] >= moment:
            (t0, n0), (t1, n1) = before, report
            if t1 == t0:
                return n1, t1
            return round(n0 + (n1 - n0) * (moment - t0) / (t1 - t0)), moment
        before = report
    return before[1], before[0]


def labelled(text):
    """LABEL=PATH into (label, path); a bare path is labelled by its file name."""
    if "=" in text:
        label, path = text.split("=", 1)
    else:
        label, path = os.path.basename(text), text
    return label, path


def find_reference(name):
    found = shutil.which(name)
    if found:
        return found
    for folder in REFERENCE_FOLDERS:
        path = os.path.join(folder, name)
        if os.access(path, os.X_OK):
            return path
    return None


def read_fens(path):
    positions = []
    with open(path) as source:
        for number, line in enumerate(source, 1):
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            fen = " ".join(fields[:6]) if len(fields) >= 6 and fields[4].isdigit() \
                else " ".join(fields[:4]) + " 0 1"
            positions.append((f"{os.path.basename(path)}:{number}", fen))
    return positions


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--movetime", type=int, default=2000, help="milliseconds per position")
    parser.add_argument("--hash", type=int, default=64, help="Hash in MB for every engine")
    parser.add_argument("--rounds", type=int, default=1, help="times the set is searched")
    parser.add_argument("--corvinet", action="append", default=[], metavar="LABEL=PATH",
                        help="a Corvinet build (default corvinet=build/corvinet); may repeat")
    parser.add_argument("--engine", action="append", default=None, metavar="NAME=PATH",
                        help="a reference engine (default glaurung, toga2, ethereal-chess)")
    parser.add_argument("--fens", help="file of FENs or EPD lines to search instead")
    args = parser.parse_args()
    if args.movetime < 1 or args.hash < 1 or args.rounds < 1:
        parser.error("--movetime, --hash and --rounds must be positive")

    positions = read_fens(args.fens) if args.fens else POSITIONS
    builds = [labelled(text) for text in args.corvinet] or \
        [("corvinet", os.path.join(HERE, "build", "corvinet"))]
    if args.engine is None:
        references = [(name, find_reference(name)) for name in REFERENCE_ENGINES]
    else:
        references = [labelled(text) for text in args.engine]

    scratch = tempfile.mkdtemp(prefix="bench_nps.")
    engines = []
    corvinet_names = []
    for number, (label, path) in enumerate(builds + references):
        is_build = (label, path) in builds
        if not path or not os.access(path, os.X_OK):
            print(f"{label}: not found{' at ' + path if path else ''}; skipped"
                  + ("" if is_build else f" (apt-get install {label})"))
            continue
        folder = os.path.join(scratch, str(number))
        os.mkdir(folder)
        try:
            # The engine runs in its own folder: its path must not depend on this one.
            engines.append(Engine(label, os.path.abspath(path), args.hash, folder))
            if is_build:
                corvinet_names.append(label)
        except (EngineError, OSError) as error:
            print(f"{label}: did not start ({error}); skipped")
    if not engines:
        print("no engine to measure")
        return 1

    print(f"{len(positions)} positions x {args.rounds} round(s), nodes at {args.movetime} ms of "
          f"go movetime {args.movetime + MEASURE_MARGIN_MS}, "
          f"Hash {args.hash} MB, one thread each; {os.cpu_count()} processors, "
          f"load average {os.getloadavg()[0]:.2f} at the start")
    for round_number in range(args.rounds):
        order = engines if round_number % 2 == 0 else engines[::-1]
        for label, fen in positions:
            for engine in order:
                if engine.failed:
                    continue
                try:
                    engine.search(fen, args.movetime)
                except EngineError as error:
                    engine.failed = str(error)
                    print(f"{engine.name}: {error}; left out from here on")
            row = "  ".join(f"{e.name} {e.per_position[-1] / 1000:7.0f}k" for e in engines
                            if not e.failed and e.per_position)
            print(f"  {label:36s} {row}", flush=True)
    for engine in engines:
        engine.close()
    shutil.rmtree(scratch, ignore_errors=True)

    print(f"load average {os.getloadavg()[0]:.2f} at the end")
    print(f"{'engine':16s} {'nodes':>12s} {'seconds':>8s} {'nps':>10s} {'cpu':>6s}")
    measured = [e for e in engines if not e.failed and e.ms]
    for engine in engines:
        if engine.failed:
            print(f"{engine.name:16s} failed: {engine.failed}")
            continue
        share = engine.cpu / engine.wall if engine.wall else 0.0
        mark = "  loaded" if share < LOADED_CPU_SHARE else ""
        print(f"{engine.name:16s} {engine.nodes:12d} {engine.ms / 1000:8.1f} {engine.nps():10.0f} "
              f"{100 * share:5.0f}%{mark}")
    for engine in measured:
        if engine.name not in corvinet_names:
            continue
        for other in measured:
            if other is not engine and other.nps() > 0:
                print(f"ratio {engine.name}/{other.name}: {engine.nps() / other.nps():.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
