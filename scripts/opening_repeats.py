#!/usr/bin/env python3
"""Counts the openings of datagen files that repeat, within a file and across files.

A game's opening is its stored start position: the position after the random plies (or the
book's line) that self-play starts from. Prints, for each file, its games and its distinct
openings, then how many openings occur in more than one file. Files made with different seeds
share only openings that different random plies reach by transposition.

    scripts/opening_repeats.py FILE...
"""
import argparse
import collections
import struct
import sys

MAGIC = b"CVNGAME1"
RECORD_HEAD = 3  # result, flags, FEN length
PLY_BYTES = 4    # move and score


def openings(path):
    """The start FEN of every game of a datagen file, in order."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:len(MAGIC)] != MAGIC:
        sys.exit(f"opening_repeats: {path} is not a datagen file")
    offset = len(MAGIC)
    while offset + RECORD_HEAD <= len(data):
        fen_length = data[offset + 2]
        fen = data[offset + RECORD_HEAD: offset + RECORD_HEAD + fen_length]
        offset += RECORD_HEAD + fen_length
        if offset + 2 > len(data):
            break
        (plies,) = struct.unpack_from("<H", data, offset)
        offset += 2 + PLY_BYTES * plies
        yield fen


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    files_of = collections.defaultdict(set)
    all_games = 0
    for path in args.files:
        counts = collections.Counter(openings(path))
        games = sum(counts.values())
        all_games += games
        for fen in counts:
            files_of[fen].add(path)
        print(f"{path}: {games} games, {len(counts)} distinct openings "
              f"({games - len(counts)} games repeat an opening of their file)")
    shared = sum(1 for paths in files_of.values() if len(paths) > 1)
    print(f"all: {all_games} games, {len(files_of)} distinct openings; {shared} openings occur in more than one file")
    return 0


if __name__ == "__main__":
    sys.exit(main())
