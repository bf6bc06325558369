#!/usr/bin/env python3
"""Writes the seed corpora of fuzz_net_file and fuzz_training_data.

    python3 fuzz/make_seeds.py [CORPUS_DIR]      (default: fuzz/corpus)

Net files (corpus/net_file/): a net of every weight zero and nets of small patterned weights (the
default shape, 384 hidden units mirrored, four king buckets), all loadable, and variants the loader
must refuse: one byte short, another magic, a header of a shape the engine does not run, a header
whose shape has another size, a damaged checksum, an output weight beyond the limit (with its
checksum right), the header alone. The nets are mostly repeated bytes, so the repository stores
them in a few kilobytes.

Training data (corpus/training_data/): short games from the start position (with castling, a
capture and a mate score), from a promotion position and from an en passant position, a Chess960
game, and variants: the magic alone, another magic, a file cut inside a game, a game with an
illegal move, a game with an unknown result.
"""
import os
import struct
import sys

# The net file's layouts and scales (nnue/net_file.h, nnue/architecture.h, nnue/features.h): the
# plain feature set in the first layout, every other set (its number after the activation) in the
# second.
PLAIN_MAGIC, SHAPED_MAGIC = b"CVNNET01", b"CVNNET02"
VIEW_INPUTS, BUCKETS, SCRELU = 768, 8, 1
QA, QB, SCALE = 255, 64, 400
OUTPUT_WEIGHT_MAX = 127
PLAIN, MIRRORED, MIRRORED_KING4 = 0, 1, 2
KING_BUCKETS = {PLAIN: 1, MIRRORED: 1, MIRRORED_KING4: 4}

FNV_OFFSET, FNV_PRIME = 0xCBF29CE484222325, 0x100000001B3


def fnv1a(data):
    h = FNV_OFFSET
    for b in data:
        h = ((h ^ b) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return h


def net_header(hidden=256, features=PLAIN):
    inputs = KING_BUCKETS[features] * VIEW_INPUTS
    if features == PLAIN:
        return PLAIN_MAGIC + struct.pack("<4I3i", inputs, hidden, BUCKETS, SCRELU, QA, QB, SCALE)
    return SHAPED_MAGIC + struct.pack("<5I3i", inputs, hidden, BUCKETS, SCRELU, features, QA, QB, SCALE)


def net_body(hidden, features, feature, bias, output, output_bias):
    """The parameters, each given as a function of its indices."""
    inputs = KING_BUCKETS[features] * VIEW_INPUTS
    parts = [struct.pack("<%dh" % hidden, *(feature(i, j) for j in range(hidden))) for i in range(inputs)]
    parts.append(struct.pack("<%dh" % hidden, *(bias(j) for j in range(hidden))))
    parts += [struct.pack("<%dh" % (2 * hidden), *(output(b, j) for j in range(2 * hidden))) for b in range(BUCKETS)]
    parts.append(struct.pack("<%di" % BUCKETS, *(output_bias(b) for b in range(BUCKETS))))
    return b"".join(parts)


def sealed(data):
    return data + struct.pack("<Q", fnv1a(data))


def zero_net():
    return sealed(net_header() + net_body(256, PLAIN, lambda i, j: 0, lambda j: 0, lambda b, j: 0, lambda b: 0))


def patterned_net(output_weight=None, hidden=256, features=PLAIN):
    def output(b, j):
        if output_weight is not None and b == 3 and j == 7:
            return output_weight
        return (b * 7 + j * 3) % 41 - 20

    return sealed(net_header(hidden, features) +
                  net_body(hidden, features, lambda i, j: (i * 3 + j * 5) % 17 - 8, lambda j: 16 + j % 48, output,
                           lambda b: 100 * b - 350))


# Squares and moves of the training-data format (learn/game_record.h).
def square(name):
    return "abcdefgh".index(name[0]) + 8 * (int(name[1]) - 1)


PROMOTED = {"": 0, "n": 2, "b": 3, "r": 4, "q": 5}


def stored_move(text):
    return square(text[0:2]) | square(text[2:4]) << 6 | PROMOTED[text[4:]] << 12


DATA_MAGIC = b"CVNGAME1"
BLACK_WINS, DRAW, WHITE_WINS = 0, 1, 2
MATE = 32500  # mate scores are this less the plies to the mate (board/types.h)


def game(fen, plies, result=DRAW, chess960=False):
    """A record: the start position and (move, score from White's side) pairs."""
    fen = fen.encode()
    out = struct.pack("<BBB", result, 1 if chess960 else 0, len(fen)) + fen + struct.pack("<H", len(plies))
    for move, score in plies:
        out += struct.pack("<Hh", stored_move(move), score)
    return out


START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
# An opening with castling and captures, its last two scores mate scores.
START_GAME = [("e2e4", 30), ("e7e5", 25), ("g1f3", 35), ("b8c6", 30), ("f1c4", 40), ("g8f6", 35), ("e1g1", 45),
              ("f6e4", -20), ("d2d4", 60), ("e4d6", 80), ("c4b3", 70), ("e5e4", 90), ("f1e1", 120), ("d8e7", 300),
              ("c1g5", MATE - 9), ("f7f6", MATE - 8)]
PROMOTION = ("4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
             [("b7b8q", 900), ("e8e7", 850), ("e1f2", 880), ("g2g1q", 870), ("f2g1", 860), ("e7d7", 900)], WHITE_WINS)
EN_PASSANT = ("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
              [("e5f6", 50), ("g8f6", 20), ("d2d4", 30), ("e8f7", 40), ("f1d3", 60), ("h8g8", 90)], DRAW)
CHESS960 = ("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
            [("e1f3", 10), ("c8e7", 0), ("f3g5", 5), ("h7h6", 0), ("g5e4", 10)], BLACK_WINS)


def data_files():
    start = game(START, START_GAME, WHITE_WINS)
    illegal = game(START, [("e2e4", 30), ("e7e5", 25), ("e1e3", 20)])
    unknown_result = bytearray(game(START, START_GAME[:4]))
    unknown_result[0] = 3
    return {
        "start.cvd": DATA_MAGIC + start,
        "promotion.cvd": DATA_MAGIC + game(*PROMOTION),
        "en-passant.cvd": DATA_MAGIC + game(*EN_PASSANT),
        "chess960.cvd": DATA_MAGIC + game(CHESS960[0], CHESS960[1], CHESS960[2], chess960=True),
        "three-games.cvd": DATA_MAGIC + game(*PROMOTION) + start + game(*EN_PASSANT),
        "magic-only.cvd": DATA_MAGIC,
        "other-magic.cvd": b"CVNGAME2" + start,
        "cut.cvd": DATA_MAGIC + start + game(*PROMOTION)[:-3],
        "illegal-move.cvd": DATA_MAGIC + illegal + start,
        "unknown-result.cvd": DATA_MAGIC + start + bytes(unknown_result),
    }


def net_files():
    zero = zero_net()
    patterned = patterned_net()
    bad_checksum = bytearray(patterned)
    bad_checksum[len(net_header()) + 1000] ^= 0x10
    return {
        "zero.nnue": zero,
        "patterned.nnue": patterned,
        "mirrored-384.nnue": patterned_net(hidden=384, features=MIRRORED),
        "king4.nnue": patterned_net(features=MIRRORED_KING4),
        "one-byte-short.nnue": patterned[:-1],
        "other-magic.nnue": b"CVNNET99" + patterned[8:],
        "other-shape.nnue": sealed(net_header(300) + patterned[len(net_header()):-8]),
        "size-of-another-shape.nnue": sealed(net_header(512) + patterned[len(net_header()):-8]),
        "damaged.nnue": bytes(bad_checksum),
        "weight-too-large.nnue": patterned_net(OUTPUT_WEIGHT_MAX + 1),
        "header-only.nnue": net_header(),
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for folder, files in (("net_file", net_files()), ("training_data", data_files())):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(root, folder, name), "wb") as out:
                out.write(data)
        print("%s: %d files" % (os.path.join(root, folder), len(files)))


if __name__ == "__main__":
    main()
