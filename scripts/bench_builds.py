#!/usr/bin/env python3
"""Bench speed of several builds of the engine: each runs `<engine> bench <depth>` in turn, the
order reversed every other round, and its nodes per second of processor time (user and system
time of the run) are reported per run, then as the median per build and the ratio of each build's
median to the first's. Processor time, unlike the bench's own wall-clock figure, hardly changes
when other programs share the machine; the "cpu" column (the run's share of one processor) says
how loaded it was. Every build must search the same tree: a build whose node total differs from
the first's is reported. Prints figures only.

    scripts/bench_builds.py [--depth D] [--rounds N] [--nnue] LABEL=PATH LABEL=PATH ...

For example, the profile-guided build against the plain one:
    scripts/bench_builds.py plain=build/corvinet pgo=build-pgo/corvinet
Defaults: depth 8, 6 rounds. PATH is the engine (`corvinet`) or the tools (`corvinet-tools`);
--nnue runs the tools' bench with the learned evaluation (`corvinet-tools bench D --nnue`).
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import time


def bench(path, depth, extra=()):
    """(nodes, processor seconds, wall seconds) of one bench run; nodes is None on failure."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    run = subprocess.run([path, "bench", str(depth), *extra], capture_output=True, text=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    lines = run.stdout.split("\n")
    words = [line.split() for line in lines if line.strip()]
    nodes = None
    if run.returncode == 0 and words:
        last = words[-1]
        # The tools end with "bench <nodes> nodes <nps> nps", the engine with "<nodes> nodes <nps> nps".
        field = last[1] if last[0] == "bench" else last[0]
        nodes = int(field) if field.isdigit() else None
    return nodes, cpu, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--depth", type=int, default=8)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--nnue", action="store_true", help="the tools' bench with the learned evaluation")
    parser.add_argument("builds", nargs="+", metavar="LABEL=PATH")
    args = parser.parse_args()
    builds = []
    for text in args.builds:
        label, _, path = text.rpartition("=")
        label = label or os.path.basename(path)
        if not os.access(path, os.X_OK):
            parser.error(f"{label}: no program at {path}")
        builds.append((label, path))

    speeds = {label: [] for label, _ in builds}
    reference_nodes = None
    for round_number in range(args.rounds):
        order = builds if round_number % 2 == 0 else builds[::-1]
        for label, path in order:
            nodes, cpu, wall = bench(path, args.depth, ["--nnue"] if args.nnue else [])
            if nodes is None or cpu <= 0:
                print(f"{label:12s} bench failed")
                continue
            if reference_nodes is None:
                reference_nodes = nodes
            note = "" if nodes == reference_nodes else f"  DIFFERENT TREE (first: {reference_nodes})"
            speeds[label].append(nodes / cpu)
            print(f"{label:12s} nodes {nodes}  nps {nodes / cpu:9.0f}  cpu {100 * cpu / wall:4.0f}%{note}",
                  flush=True)
    medians = {label: statistics.median(v) for label, v in speeds.items() if v}
    for label, values in speeds.items():
        if values:
            print(f"{label:12s} median {medians[label]:9.0f}  min {min(values):9.0f}  "
                  f"max {max(values):9.0f}  ({len(values)} runs)")
    first = builds[0][0]
    for label, _ in builds[1:]:
        if first in medians and label in medians:
            print(f"ratio {label}/{first}: {medians[label] / medians[first]:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
