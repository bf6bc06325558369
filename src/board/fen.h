// FEN reading and writing and position keys (the draw-by-rule test is in board/draw.h).
#pragma once

#include "board/types.h"

extern const char* const START_FEN;

// Why read_fen refused a text, as the protocol reports it after "info string ", e.g.
// "FEN Error: no side to move".
struct FenError {
    char text[64];
};

// Sets up pos from a FEN text; returns true when the position was accepted. A refused text
// leaves pos with its previous contents and, when error is given, writes the reason there;
// nothing is printed (the caller reports it). With chess960 set the position follows the
// Chess960 castling rules: the castling field may name rooks by file letter (Shredder-FEN
// "HAha") or by K/Q/k/q for the outermost rook on that side of the king (X-FEN), and rights
// without their king and rook on the first rank are dropped. Without it, K/Q/k/q are taken as
// written for the standard squares.
bool read_fen(Position* pos, const char* text, bool chess960 = false, FenError* error = nullptr);

// Bytes that hold the longest FEN written, with its terminating zero: at most 81 characters for
// the four fields (71 of them the board's) and 24 for two counters with their spaces.
constexpr int FEN_TEXT_SIZE = 128;

// A FEN held by the caller, for use within one expression (write_fen(pos).text) or kept as a
// value. Nothing is shared between calls: any thread may write one.
struct FenText {
    char text[FEN_TEXT_SIZE];
};

// Four-field FEN (board, side, castling, en passant). Chess960 rights are written in X-FEN (a file
// letter where the rook is not the outermost), which read_fen with chess960 set reads back to the
// same rights.
FenText write_fen(const Position* pos);
// The six-field FEN: write_fen's four fields, the fifty-move count and move_number.
FenText write_fen_with_counters(const Position* pos, int move_number);

// Recomputes key and pawn_key from scratch.
uint64_t compute_key(const Position* pos);
uint64_t compute_pawn_key(const Position* pos);
