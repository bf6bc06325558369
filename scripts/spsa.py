#!/usr/bin/env python3
"""SPSA tuning of the net's search parameters with fastchess, stoppable and resumable.

Each iteration k perturbs every tuned value at once: theta + c_k * delta against
theta - c_k * delta (delta a random +1 or -1 per value), plays game pairs between the two
engines with fastchess (the same openings, colours swapped) and moves theta toward the winner:
theta += a_k / c_k * (wins - losses of theta + c_k * delta) * delta, kept within each value's
range. The gains are the usual ones: c_k = c / (k + 1)^gamma, a_k = a / (A + k + 1)^alpha with
alpha 0.602, gamma 0.101, A a tenth of the iterations, c and a chosen so that the last iteration
has the value's c_end and r_end (a_end = r_end * c_end^2).

The engine is a tuning build (cmake -DCORVINET_TUNE=ON): its "spsa" command gives the values to
tune (name, int, value, min, max, c_end, r_end), its UCI options take them, and "Use NNUE" is
on for both engines, so the net's parameter set is the one tuned.

    scripts/spsa.py start  --state FILE --engine PATH [--iterations N] [--tc TC | --nodes N]
                           [--pairs P] [--workers W] [--stop-after K] [--params FILE] [...]
    scripts/spsa.py resume --state FILE [--workers W] [--stop-after K]
    scripts/spsa.py show   --state FILE
    scripts/spsa.py sprt   [--state FILE] [--engine PATH] [--test NAME=VALUE ...] [--tc TC] [...]

"start" writes the state file and plays; the state is saved after every iteration, so Ctrl-C (or
SIGTERM, or --stop-after) stops the run and "resume" goes on from the iterations done (the ones
being played at the stop are played again). Every iteration prints its result, its progress,
the time left and the values; the end of a run prints the values as they stand (the final set
once all iterations are done). "sprt" plays the tuned values (or the --test values) against the
values the run started from (or the engine's defaults) until fastchess's SPRT decides.
"""
import argparse
import json
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ALPHA = 0.602
GAMMA = 0.101
A_SHARE = 0.1  # A is this share of the iterations
STATE_VERSION = 1
HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "shared"))
DEFAULT_FASTCHESS = os.path.join(SHARED, "tools", "fastchess")
DEFAULT_OPENINGS = os.path.join(SHARED, "openings", "uho-2000.epd")
NET_OPTION = "Use NNUE"
PLUS, MINUS = "plus", "minus"
SPSA_LINE = re.compile(r"^\s*([A-Za-z_][A-Za-z0-9_]*)\s*,\s*int\s*,\s*(-?[\d.]+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,"
                       r"\s*([\d.eE+-]+)\s*,\s*([\d.eE+-]+)\s*$")
ENGINE_TIMEOUT_S = 30
GAMES_AT_ONCE = 2  # each worker plays the two games of a pair at once
SPRT_RATING_INTERVAL = 20  # games between two reports of an SPRT


class SpsaError(Exception):
    """A problem the run cannot go on with; its text names what went wrong."""


# ---- The values and their gains.

def parse_spsa_lines(text, source):
    """The values of SPSA input lines "name, int, value, min, max, c_end, r_end" (other lines
    are skipped); a value outside its range, a range or steps that make no sense are refused."""
    params = []
    for line in text.splitlines():
        match = SPSA_LINE.match(line)
        if not match:
            continue
        name, value, low, high, c_end, r_end = match.groups()
        param = {"name": name, "start": float(value), "min": int(low), "max": int(high),
                 "c_end": float(c_end), "r_end": float(r_end)}
        if not param["min"] < param["max"] or not param["min"] <= param["start"] <= param["max"]:
            raise SpsaError(f"{source}: {name}: value {value} outside {low}..{high}, or an empty range")
        if param["c_end"] <= 0 or param["r_end"] <= 0:
            raise SpsaError(f"{source}: {name}: c_end and r_end must be above 0")
        params.append(param)
    if not params:
        raise SpsaError(f"{source}: no SPSA line (name, int, value, min, max, c_end, r_end)")
    names = [p["name"] for p in params]
    if len(set(names)) != len(names):
        raise SpsaError(f"{source}: a name is given twice")
    return params


def engine_spsa_lines(engine):
    """The engine's own SPSA input lines (its "spsa" command)."""
    folder = tempfile.mkdtemp(prefix="spsa-engine-")  # for the log files it writes at start-up
    try:
        run = subprocess.run([engine], input="spsa\nquit\n", capture_output=True, text=True,
                             timeout=ENGINE_TIMEOUT_S, cwd=folder)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise SpsaError(f"engine {engine}: {error}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if "Unknown UCI command" in run.stdout:
        raise SpsaError(f"engine {engine} is not a tuning build (configure with -DCORVINET_TUNE=ON)")
    return run.stdout


def add_gains(params, iterations):
    """Each value's c and a, so that iteration N - 1 perturbs by c_end and learns at r_end."""
    big_a = A_SHARE * iterations
    for p in params:
        a_end = p["r_end"] * p["c_end"] ** 2
        p["a"] = a_end * (big_a + iterations) ** ALPHA
        p["c"] = p["c_end"] * iterations ** GAMMA


def gains_at(state, k):
    """(c_k, a_k) of every value at iteration k (from 0)."""
    big_a = A_SHARE * state["iterations"]
    return [(p["c"] / (k + 1) ** GAMMA, p["a"] / (big_a + k + 1) ** ALPHA) for p in state["params"]]


def directions(state, k):
    """The +1 / -1 of every value at iteration k: the same for the same seed and k."""
    rng = random.Random(f"{state['seed']}:{k}")
    return [rng.choice((-1, 1)) for _ in state["params"]]


def clamp(value, p):
    return min(max(value, p["min"]), p["max"])


def engine_value(value, p):
    """The whole number the engine is given for a value: rounded half up, within the range."""
    return int(clamp(math.floor(value + 0.5), p))


def updated_theta(state, k, thetas, result):
    """theta after iteration k scored result (wins - losses of the plus side)."""
    new = []
    for p, theta, (c_k, a_k), d in zip(state["params"], thetas, gains_at(state, k), directions(state, k)):
        new.append(clamp(theta + a_k / c_k * result * d, p))
    return new


# ---- The state file.

def save_state(state, path):
    """Writes the state at once (a new file renamed over the old), so a stop never leaves half of it."""
    folder = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(prefix=".spsa-", dir=folder)
    with os.fdopen(handle, "w") as out:
        json.dump(state, out, indent=1)
        out.write("\n")
    os.replace(temporary, path)


def load_state(path):
    try:
        with open(path) as source:
            state = json.load(source)
    except (OSError, ValueError) as error:
        raise SpsaError(f"state {path}: {error}")
    if state.get("version") != STATE_VERSION:
        raise SpsaError(f"state {path}: not a state file of this script (version {state.get('version')})")
    return state


# ---- Games.

def fastchess_command(state, engines, rounds, seed, concurrency, pgn, rating_interval=0, extra=()):
    """The fastchess command line of a match between two engines, each (name, [(option, value)]):
    the first engine's values against the second's, both with the state's options and clock."""
    command = [state["fastchess"]]
    for name, values in engines:
        command += ["-engine", f"cmd={state['engine']}", f"name={name}"]
        command += [f"option.{n}={v}" for n, v in values]
    each = ["-each", f"option.{NET_OPTION}=true", f"option.Hash={state['hash']}", "option.Threads=1",
            "option.Log Files=false"]
    each += [f"option.{n}={v}" for n, v in state["options"]]
    if state["nodes"]:
        each += ["tc=inf", f"nodes={state['nodes']}"]
    else:
        each += [f"tc={state['tc']}"]
    command += each
    command += ["-openings", f"file={state['openings']}", "format=epd", "order=random", "-srand", str(seed),
                "-rounds", str(rounds), "-games", "2", "-concurrency", str(concurrency),
                "-pgnout", f"file={pgn}", "-ratinginterval", str(rating_interval), "-autosaveinterval", "0"]
    if state["max_moves"]:
        command += ["-maxmoves", str(state["max_moves"])]
    if state["adjudicate"]:
        command += ["-draw", "movenumber=40", "movecount=8", "score=10",
                    "-resign", "movecount=3", "score=600", "twosided=true"]
    return command + list(extra)


def game_results(pgn_text):
    """(wins, losses, draws) of the plus engine in the games of a PGN."""
    wins = losses = draws = 0
    for game in re.split(r"\n(?=\[Event )", pgn_text.strip()):
        white = re.search(r'^\[White "([^"]*)"\]', game, re.M)
        result = re.search(r'^\[Result "([^"]*)"\]', game, re.M)
        if not white or not result:
            continue
        plus_white = white.group(1) == PLUS
        outcome = result.group(1)
        if outcome == "1/2-1/2":
            draws += 1
        elif outcome in ("1-0", "0-1"):
            if (outcome == "1-0") == plus_white:
                wins += 1
            else:
                losses += 1
    return wins, losses, draws


class Runner:
    """Plays the iterations of a state on its workers and applies their results in turn."""

    def __init__(self, state, path, workers, stop_after):
        self.state = state
        self.path = path
        self.workers = workers
        self.stop_after = stop_after
        self.lock = threading.Lock()
        self.stopping = False
        self.error = None
        self.started_here = 0
        self.done_here = 0
        self.running = {}  # iteration -> fastchess process
        self.begin = time.monotonic()
        self.seconds_before = state["seconds"]
        self.history = path + ".history"
        done = set(state["completed"])
        self.pending = [k for k in range(state["iterations"]) if k not in done]

    def take(self):
        """The next iteration to play and the values it starts from, or None when there is none."""
        with self.lock:
            if self.stopping or not self.pending:
                return None
            if self.stop_after is not None and self.started_here >= self.stop_after:
                return None
            self.started_here += 1
            return self.pending.pop(0), list(self.state["theta"])

    def play(self, k, thetas):
        """(wins, losses, draws) of iteration k's games; None when the run was stopped meanwhile."""
        state = self.state
        params = state["params"]
        d = directions(state, k)
        gains = gains_at(state, k)
        plus = [(p["name"], engine_value(t + c * s, p)) for p, t, (c, _), s in zip(params, thetas, gains, d)]
        minus = [(p["name"], engine_value(t - c * s, p)) for p, t, (c, _), s in zip(params, thetas, gains, d)]
        work = tempfile.mkdtemp(prefix=f"spsa-{k}-", dir=state["work"])
        pgn = os.path.join(work, "games.pgn")
        log = os.path.join(work, "fastchess.log")
        command = fastchess_command(state, [(PLUS, plus), (MINUS, minus)], state["pairs"],
                                    state["seed"] * 100003 + k, GAMES_AT_ONCE, pgn)
        try:
            with open(log, "w") as out:
                process = subprocess.Popen(command, cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                           stdin=subprocess.DEVNULL, start_new_session=True)
                with self.lock:
                    self.running[k] = process
                    stopped = self.stopping
                if stopped:
                    stop_process(process)
                code = process.wait()
            with self.lock:
                del self.running[k]
                stopped = self.stopping
            text = open(pgn).read() if os.path.exists(pgn) else ""
            wins, losses, draws = game_results(text)
            complete = code == 0 and wins + losses + draws == 2 * state["pairs"]
            if stopped and not complete:
                return None  # ended by the stop: played again on resume
            if not complete:
                tail = open(log).read()[-2000:]
                raise SpsaError(f"iteration {k}: fastchess ended with code {code} after "
                                f"{wins + losses + draws} of {2 * state['pairs']} games:\n{tail}")
            return wins, losses, draws
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def record(self, k, wins, losses, draws):
        """Applies iteration k's result to theta, saves the state and prints the iteration."""
        state = self.state
        result = wins - losses
        with self.lock:
            state["theta"] = updated_theta(state, k, state["theta"], result)
            state["completed"].append(k)
            state["completed"].sort()
            state["games"] = [a + b for a, b in zip(state["games"], (wins, losses, draws))]
            state["seconds"] = self.seconds_before + time.monotonic() - self.begin
            self.done_here += 1
            save_state(state, self.path)
            with open(self.history, "a") as out:
                out.write(json.dumps({"iteration": k, "wins": wins, "losses": losses, "draws": draws,
                                      "directions": directions(state, k),
                                      "theta": [round(t, 4) for t in state["theta"]]}) + "\n")
            print(self.iteration_text(k, wins, losses, draws), flush=True)

    def iteration_text(self, k, wins, losses, draws):
        state = self.state
        done = len(state["completed"])
        total = state["iterations"]
        elapsed = time.monotonic() - self.begin
        left = total - done
        if self.stop_after is not None:
            left = min(left, self.stop_after - self.done_here)
        rate = self.done_here / elapsed if elapsed > 0 else 0
        eta = format_seconds(left / rate) if rate > 0 else "unknown"
        values = " ".join(f"{p['name']}={t:.2f}" for p, t in zip(state["params"], state["theta"]))
        return (f"iteration {k + 1}/{total}: plus {wins}-{losses}-{draws} (result {wins - losses:+d}); "
                f"{done}/{total} done ({100.0 * done / total:.1f}%), elapsed {format_seconds(elapsed)}, "
                f"left {eta}\n  {values}")

    def worker(self):
        while True:
            taken = self.take()
            if taken is None:
                return
            k, thetas = taken
            try:
                outcome = self.play(k, thetas)
            except Exception as error:  # any failure ends the run with its reason; the state stays
                with self.lock:
                    if self.error is None:
                        self.error = str(error)
                self.stop()
                return
            if outcome is None:
                return
            self.record(k, *outcome)

    def stop(self):
        """Stops the run: no new iteration starts and the games being played are ended."""
        with self.lock:
            self.stopping = True
            processes = list(self.running.values())
        for process in processes:
            stop_process(process)

    def run(self):
        threads = [threading.Thread(target=self.worker, daemon=True) for _ in range(self.workers)]
        for thread in threads:
            thread.start()
        while any(thread.is_alive() for thread in threads):
            for thread in threads:
                thread.join(0.2)
        with self.lock:
            self.state["seconds"] = self.seconds_before + time.monotonic() - self.begin
            save_state(self.state, self.path)


def stop_process(process):
    """Ends a fastchess process and the engines it started (its own session)."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        pass


def format_seconds(seconds):
    seconds = int(seconds)
    return f"{seconds // 3600}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"


# ---- Reports.

def values_report(state):
    """The values as they stand: SPSA lines with the rounded values, and each against its start."""
    lines = []
    for p, theta in zip(state["params"], state["theta"]):
        lines.append(f"{p['name']}, int, {engine_value(theta, p)}, {p['min']}, {p['max']}, "
                     f"{p['c_end']:g}, {p['r_end']:g}")
    lines.append("")
    for p, theta in zip(state["params"], state["theta"]):
        start = engine_value(p["start"], p)
        now = engine_value(theta, p)
        lines.append(f"  {p['name']:28s} {start:6d} -> {now:6d}   ({theta:.3f})")
    return "\n".join(lines)


def summary(state, path, runner=None):
    done = len(state["completed"])
    total = state["iterations"]
    wins, losses, draws = state["games"]
    finished = done == total
    heading = "final set" if finished else f"values after {done} of {total} iterations"
    text = [f"SPSA {path}: {done}/{total} iterations, plus {wins}-{losses}-{draws} in {wins + losses + draws} games, "
            f"{format_seconds(state['seconds'])} of play in all"]
    if runner is not None:
        text.append(f"this run: {runner.done_here} iterations in {format_seconds(time.monotonic() - runner.begin)}")
    text.append(f"{heading}:")
    text.append(values_report(state))
    if not finished:
        text.append(f"resume with: {sys.argv[0]} resume --state {path}")
    else:
        text.append(f"confirm with: {sys.argv[0]} sprt --state {path}")
    return "\n".join(text)


# ---- Commands.

def checked_program(path, what):
    if not os.path.isfile(path) or not os.access(path, os.X_OK):
        raise SpsaError(f"{what} {path}: no program there")
    return os.path.abspath(path)


def option_pairs(texts, what):
    pairs = []
    for text in texts or []:
        name, equals, value = text.partition("=")
        if not equals or not name:
            raise SpsaError(f"{what} {text}: give NAME=VALUE")
        pairs.append((name, value))
    return pairs


def command_start(args):
    if os.path.exists(args.state):
        raise SpsaError(f"state {args.state} exists: resume it (resume --state {args.state}) or choose another file")
    if args.iterations < 1 or args.pairs < 1 or args.workers < 1:
        raise SpsaError("--iterations, --pairs and --workers must be 1 or more")
    engine = checked_program(args.engine, "engine")
    fastchess = checked_program(args.fastchess, "fastchess")
    if not os.path.isfile(args.openings):
        raise SpsaError(f"openings {args.openings}: no file there")
    if args.params:
        try:
            text = open(args.params).read()
        except OSError as error:
            raise SpsaError(f"params {args.params}: {error}")
        params = parse_spsa_lines(text, args.params)
    else:
        params = parse_spsa_lines(engine_spsa_lines(engine), f"engine {engine} (spsa)")
    add_gains(params, args.iterations)
    work = os.path.abspath(args.state) + ".games"
    state = {
        "version": STATE_VERSION, "engine": engine, "fastchess": fastchess,
        "openings": os.path.abspath(args.openings), "tc": args.tc, "nodes": args.nodes, "hash": args.hash,
        "pairs": args.pairs, "max_moves": args.max_moves, "adjudicate": not args.no_adjudication,
        "options": option_pairs(args.option, "--option"), "iterations": args.iterations,
        "seed": args.seed if args.seed is not None else random.randrange(1 << 30),
        "params": params, "theta": [p["start"] for p in params], "completed": [], "games": [0, 0, 0],
        "seconds": 0.0, "work": work,
    }
    os.makedirs(work, exist_ok=True)
    save_state(state, args.state)
    print(f"SPSA {args.state}: {len(params)} values, {args.iterations} iterations of {args.pairs} game pair(s) at "
          f"{'nodes ' + str(args.nodes) if args.nodes else args.tc}, seed {state['seed']}, {args.workers} worker(s)")
    return run_state(state, args.state, args.workers, args.stop_after)


def command_resume(args):
    state = load_state(args.state)
    os.makedirs(state["work"], exist_ok=True)
    done = len(state["completed"])
    print(f"SPSA {args.state}: resuming at {done}/{state['iterations']} iterations, {args.workers} worker(s)")
    return run_state(state, args.state, args.workers, args.stop_after)


def run_state(state, path, workers, stop_after):
    runner = Runner(state, path, workers, stop_after)

    def on_signal(number, frame):
        print(f"\nstopping (signal {number}): the games being played are ended, the state is kept", flush=True)
        runner.stop()

    previous = {s: signal.signal(s, on_signal) for s in (signal.SIGINT, signal.SIGTERM)}
    try:
        runner.run()
    finally:
        for s, handler in previous.items():
            signal.signal(s, handler)
    print(summary(state, path, runner), flush=True)
    if runner.error:
        print(f"error: {runner.error}", file=sys.stderr)
        return 1
    return 0


def command_show(args):
    state = load_state(args.state)
    print(summary(state, args.state))
    return 0


def command_sprt(args):
    base = []
    if args.state:
        state = load_state(args.state)
        test = [(p["name"], engine_value(t, p)) for p, t in zip(state["params"], state["theta"])]
        base = [(p["name"], engine_value(p["start"], p)) for p in state["params"]]
        engine = state["engine"]
    else:
        test = []
        engine = None
    test += option_pairs(args.test, "--test")
    engine = checked_program(args.engine or engine or "", "engine")
    if not test:
        raise SpsaError("sprt: nothing to test: give --state or --test NAME=VALUE")
    fastchess = checked_program(args.fastchess, "fastchess")
    # A run's SPRT plays with the options the run tuned with (its net), and any given here.
    options = (state["options"] if args.state else []) + option_pairs(args.option, "--option")
    match = {"fastchess": fastchess, "engine": engine, "hash": args.hash, "options": options,
             "nodes": None, "tc": args.tc, "openings": os.path.abspath(args.openings), "max_moves": None,
             "adjudicate": not args.no_adjudication}
    work = tempfile.mkdtemp(prefix="spsa-sprt-")
    pgn = os.path.abspath(args.pgn) if args.pgn else os.path.join(work, "sprt.pgn")
    sprt = ["-sprt", f"elo0={args.elo0:g}", f"elo1={args.elo1:g}", "alpha=0.05", "beta=0.05"]
    command = fastchess_command(match, [("tuned", test), ("base", base)], args.rounds, args.seed, args.concurrency,
                                pgn, SPRT_RATING_INTERVAL, sprt)
    print(" ".join(quote(word) for word in command), flush=True)
    if args.print_only:
        shutil.rmtree(work, ignore_errors=True)
        return 0
    code = subprocess.call(command, cwd=work)
    shutil.rmtree(work, ignore_errors=True)
    return code


def quote(word):
    return word if re.fullmatch(r"[\w@%+=:,./-]+", word) else "'" + word.replace("'", "'\\''") + "'"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)

    start = commands.add_parser("start", help="a new run")
    start.add_argument("--state", required=True, help="the state file the run keeps (new)")
    start.add_argument("--engine", required=True, help="the tuning build of the engine")
    start.add_argument("--iterations", type=int, default=5000)
    start.add_argument("--tc", default="5+0.05", help="fastchess time control (default 5+0.05)")
    start.add_argument("--nodes", type=int, help="a node budget per move in place of the clock")
    start.add_argument("--pairs", type=int, default=1, help="game pairs per iteration (default 1)")
    start.add_argument("--hash", type=int, default=16, help="Hash of each engine in MB (default 16)")
    start.add_argument("--max-moves", type=int, help="a game this many moves long is a draw")
    start.add_argument("--no-adjudication", action="store_true", help="no draw or resignation adjudication")
    start.add_argument("--option", action="append", metavar="NAME=VALUE", help="an option of both engines")
    start.add_argument("--params", help="SPSA lines to tune, in place of the engine's own")
    start.add_argument("--seed", type=int, help="of the directions and openings (default random)")
    start.add_argument("--openings", default=DEFAULT_OPENINGS)
    start.add_argument("--fastchess", default=DEFAULT_FASTCHESS)

    resume = commands.add_parser("resume", help="go on with a run")
    resume.add_argument("--state", required=True)
    for sub in (start, resume):
        sub.add_argument("--workers", type=int, default=1,
                         help="iterations played at once, each on two processors (default 1)")
        sub.add_argument("--stop-after", type=int, help="stop after this many iterations of this run")

    show = commands.add_parser("show", help="the values and progress of a run")
    show.add_argument("--state", required=True)

    sprt = commands.add_parser("sprt", help="an SPRT of tuned values against the start")
    sprt.add_argument("--state", help="test this run's values against its start values")
    sprt.add_argument("--test", action="append", metavar="NAME=VALUE", help="a value of the tested engine")
    sprt.add_argument("--engine", help="the tuning build (default: the state's)")
    sprt.add_argument("--tc", default="8+0.08")
    sprt.add_argument("--elo0", type=float, default=0)
    sprt.add_argument("--elo1", type=float, default=3)
    sprt.add_argument("--rounds", type=int, default=50000, help="game pairs at most")
    sprt.add_argument("--concurrency", type=int, default=1)
    sprt.add_argument("--hash", type=int, default=16)
    sprt.add_argument("--seed", type=int, default=1)
    sprt.add_argument("--option", action="append", metavar="NAME=VALUE")
    sprt.add_argument("--no-adjudication", action="store_true")
    sprt.add_argument("--pgn", help="keep the games in this file")
    sprt.add_argument("--openings", default=DEFAULT_OPENINGS)
    sprt.add_argument("--fastchess", default=DEFAULT_FASTCHESS)
    sprt.add_argument("--print-only", action="store_true", help="print the fastchess command, play nothing")

    args = parser.parse_args()
    handlers = {"start": command_start, "resume": command_resume, "show": command_show, "sprt": command_sprt}
    try:
        return handlers[args.command](args)
    except SpsaError as error:
        print(f"spsa.py {args.command}: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
