// The legal move list for the protocol, move lookup by text, move text, and the test of a
// position given as FEN.
#pragma once

#include "board/fen.h"
#include "board/move_text.h"  // the other way: the text of a move
#include "board/types.h"

// The engine's own test of a position it is given ("position fen", the tools, the openings of
// self-play and genfens): read_fen (board/fen.h), which also refuses a position whose side to
// move could take the other king, as no game reaches one. A refused text leaves pos as it was
// and, when error is given, writes the reason there; nothing is printed.
bool read_position(Position* pos, const char* text, bool chess960 = false, FenError* error = nullptr);

// Fills list with exactly the legal moves. With underpromotions set, rook and bishop
// promotions are included (a promoting pawn lists queen, rook, bishop, knight).
void gen_legal(const Position* pos, MoveList* list, int underpromotions);
// The number of moves gen_legal would list (all of them, where a list stops at its capacity).
// Counts the moves of a side not in check without listing them, which makes it the quicker way
// to count the leaves of a move tree.
int count_legal(const Position* pos, int underpromotions);
// The move of the list named by text (long algebraic, e.g. e2e4, e7e8n), or 0.
// Reads text only up to its terminating zero.
Move find_move(const MoveList* list, const char* text);
// Fills out with the moves named by the space-separated texts, 0-terminated; stops at the first
// token not shaped like a move. Writes at most capacity words (capacity - 1 moves and the 0).
void parse_move_list(const MoveList* list, const char* text, Move* out, int capacity);
