// Draws by rule: the fifty-move rule and repetitions, of the position and of the position a
// move or a pass would reach; the material no side can mate with; and a game's move, which keeps
// the key history the repetition rule reads.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"

// True when the position is drawn by the fifty-move rule or repeats a position of the same side
// to move since the last irreversible move.
bool is_draw_by_rule(const Position* pos);

// True when key occurs among the keys of the same side to move since the last irreversible move,
// looking back from two plies before the position reached by one more ply.
bool key_repeats(const Position* pos, uint64_t key);

// True when the quiet non-pawn move would repeat a position of the same side to move since the
// last irreversible move, or would complete fifty moves.
bool move_repeats(const Position* pos, Move move);

// True when the key after passing the turn repeats, or the fifty moves are complete.
bool null_move_repeats(const Position* pos);

// True when neither side has the men to mate: bare kings, or a lone knight or bishop. The
// hand-tuned evaluation knows these as draws through its material table; the net's score of them
// is replaced by the draw score, and games (self-play, matches) end there as draws.
inline bool lacks_mating_material(const Position* pos) {
    return !(pos->pawns | pos->rooks | pos->queens) && popcount(pos->knights | pos->bishops) <= 1;
}

// Plays a legal move on pos as a game does: after an irreversible move the key history starts
// again at the new position, as no earlier position can repeat.
void play_game_move(Position* pos, Move move);
