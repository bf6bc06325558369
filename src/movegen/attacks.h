// Attack, check and pin queries over a position. None of them changes the position.
#pragma once

#include "board/types.h"

// 1 if a piece of side `by` attacks sq; occ is the occupancy used for the slider rays.
int is_attacked(const Position* pos, Bitboard occ, int sq, int by);
// 1 if the king of the side to move is attacked.
int in_check(const Position* pos);
// 1 if a pseudo-legal move of the side to move (not in check) keeps its king safe.
int is_legal(const Position* pos, Move move, Bitboard pinned);
// 1 if side `by` attacks any square of the set.
int any_attacked(const Position* pos, int by, Bitboard squares);
// Pieces of `side` pinned against their own king.
Bitboard pinned_pieces(const Position* pos, int side);
// Pieces of `side` whose departure uncovers an attack of its own slider on the enemy king.
Bitboard discovered_candidates(const Position* pos, int side);
// Nonzero if a move of the side to move attacks the enemy king; candidates come from
// discovered_candidates for the side to move.
int gives_check(const Position* pos, Move move, Bitboard candidates);
