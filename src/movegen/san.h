// Standard Algebraic Notation (SAN), the move text of PGN files, read and written over the legal
// move list:
// "e4", "exd5", "e8=Q", "Nf3", "Nbd7", "R1e2", "Qh4xe1", "O-O", "O-O-O" (also "0-0"), with any
// check or mate mark and annotation after it ("+", "#", "!", "?", "!?", ...). The piece letters
// are upper case, the files lower case; a promotion's piece may follow "=" or the square directly.
#pragma once

#include <string>

#include "board/types.h"

// The legal move of pos that text names, or 0 when the text is not SAN, names no legal move, or
// fits more than one (a disambiguation missing). A capture mark on a move that captures nothing
// and a pawn move to the last rank without its promotion are refused; a capture written without
// its mark is read. Castling is the castling move of pos's rules (standard chess or Chess960).
// Reads text up to its terminating zero.
Move move_from_san(const Position* pos, const char* text);

// The SAN of the legal move of pos: the piece letter (none for a pawn), the shortest
// disambiguation among the legal moves of the same piece to the same square (the file, else the
// rank, else both), "x" for a capture (after a pawn's file), the destination, "=" and the piece of a
// promotion, then "+" for a check or "#" for a mate; castling as "O-O" or "O-O-O" by the rules of pos
// (standard chess or Chess960). move_from_san reads it back to the same move.
std::string move_to_san(const Position* pos, Move move);
