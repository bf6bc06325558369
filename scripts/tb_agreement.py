#!/usr/bin/env python3
"""Tablebase agreement: random legal 3- and 4-piece positions, each given to the engine (with
SyzygyPath set, a short search) and to Debian's `fathom` command; counts how often the engine's
reported verdict (win, draw or loss) and `corvinet-tools tb` agree with fathom's result, and how
often the engine's move keeps the verdict. Prints figures only; never fails on a slow machine.

    scripts/tb_agreement.py [tables folder] [positions] [seed]

Needs the `fathom` command (apt-get install fathom) and a build in build/.
"""
import os
import random
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENGINE = os.path.join(HERE, "build", "corvinet")
TOOLS = os.path.join(HERE, "build", "corvinet-tools")
TABLES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "shared", "syzygy")
COUNT = int(sys.argv[2]) if len(sys.argv) > 2 else 100
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else 1
DEPTH = 6
TB_WIN_FLOOR = 32000  # reported tablebase wins and mates lie beyond this


def materials():
    """Table names with a win/draw/loss file, 3 or 4 pieces."""
    names = set()
    for f in os.listdir(TABLES):
        if f.endswith(".rtbw"):
            stem = f[:-5]
            if 3 <= len(stem) - 1 <= 4:
                names.add(stem)
    return sorted(names)


def random_fen(rng, material):
    white, black = material.split("v")
    if rng.random() < 0.5:  # the tables name the stronger side first: give it to Black half the time
        white, black = black, white
    pieces = [(c, True) for c in white] + [(c, False) for c in black]
    board = {}
    for letter, is_white in pieces:
        while True:
            sq = rng.randrange(64)
            if sq in board:
                continue
            if letter == "P" and sq // 8 in (0, 7):
                continue
            board[sq] = letter if is_white else letter.lower()
            break
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            p = board.get(rank * 8 + file)
            if p is None:
                empty += 1
            else:
                row += (str(empty) if empty else "") + p
                empty = 0
        rows.append(row + (str(empty) if empty else ""))
    side = rng.choice("wb")
    fifty = 0 if rng.random() < 0.8 else rng.randrange(100)
    return "/".join(rows) + f" {side} - - {fifty} 1"


def tool_probe(fen):
    """(verdict, {move: verdict}) from corvinet-tools tb, or None when refused."""
    r = subprocess.run([TOOLS, "tb", TABLES, fen], capture_output=True, text=True)
    if r.returncode != 0:
        return None
    verdict, moves = None, {}
    for line in r.stdout.splitlines():
        w = line.split()
        if w[0] == "verdict":
            verdict = w[1]
        elif w[0] == "move":
            moves[w[1]] = w[2]
    return verdict, moves


def fathom_result(fathom, fen):
    r = subprocess.run([fathom, "--path=" + TABLES, "--test", fen], capture_output=True, text=True)
    out = r.stdout.strip()
    return out if out in ("1-0", "0-1", "1/2-1/2") else None


def as_result(verdict, side):
    """A side-to-move verdict as a game result; cursed wins and blessed losses are draws."""
    if verdict == "win":
        return "1-0" if side == "w" else "0-1"
    if verdict == "loss":
        return "0-1" if side == "w" else "1-0"
    return "1/2-1/2"


class Engine:
    def __init__(self):
        self.p = subprocess.Popen([ENGINE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, cwd="/tmp")
        self.send("setoption name SyzygyPath value " + TABLES)
        self.send("isready")
        self.until("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                return lines
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines

    def search(self, fen):
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send(f"go depth {DEPTH}")
        lines = self.until("bestmove")
        score = None
        for line in lines:
            m = re.search(r" score (cp|mate) (-?\d+)", line)
            if m:
                score = (m.group(1), int(m.group(2)))
        best = lines[-1].split()[1] if lines and lines[-1].startswith("bestmove") else None
        return score, best

    def close(self):
        self.send("quit")
        self.p.wait()


def score_verdict(score):
    kind, value = score
    if kind == "mate" or abs(value) >= TB_WIN_FLOOR:
        return "win" if value > 0 else "loss"
    return "draw" if value == 0 else "unclear"


def main():
    fathom = shutil.which("fathom") or ("/usr/games/fathom" if os.path.exists("/usr/games/fathom") else None)
    if not fathom:
        print("the fathom command is missing: apt-get install fathom")
        return
    rng = random.Random(SEED)
    mats = materials()
    engine = Engine()
    done = engine_agree = tool_agree = kept = 0
    by_result = {"1-0": 0, "0-1": 0, "1/2-1/2": 0}
    disagreements = []
    while done < COUNT:
        fen = random_fen(rng, rng.choice(mats))
        probe = tool_probe(fen)
        expected = fathom_result(fathom, fen)
        if probe is None or expected is None:
            continue  # an illegal placement: the side to move could take the king
        done += 1
        by_result[expected] += 1
        side = fen.split()[1]
        tool_verdict, moves = probe
        if as_result(tool_verdict, side) == expected:
            tool_agree += 1
        score, best = engine.search(fen)
        shown = score_verdict(score) if score else "none"
        if shown in ("win", "draw", "loss") and as_result(shown, side) == expected:
            engine_agree += 1
        else:
            disagreements.append(f"{fen}: fathom {expected}, engine {score}")
        if best in moves and as_result(moves[best], side) == expected:
            kept += 1
    engine.close()
    print(f"positions {done} (seed {SEED}; white wins {by_result['1-0']}, draws {by_result['1/2-1/2']}, "
          f"black wins {by_result['0-1']}), engine search depth {DEPTH}")
    print(f"engine verdict agrees with fathom: {engine_agree}/{done}")
    print(f"corvinet-tools tb verdict agrees with fathom: {tool_agree}/{done}")
    print(f"engine's move keeps the verdict: {kept}/{done}")
    for d in disagreements[:10]:
        print("  disagreement: " + d)


if __name__ == "__main__":
    main()
