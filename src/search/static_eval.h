// The static evaluation the search reads: the learned evaluation's when the thread searches with
// a net, the hand-tuned evaluation's otherwise.
#pragma once

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "nnue/evaluate.h"
#include "search/thread.h"

// True when neither side has the men to mate: bare kings, or a lone knight or bishop. The
// hand-tuned evaluation knows these as draws through its material table; the net's score of them
// is replaced by the draw score.
inline bool lacks_mating_material(const Position* pos) {
    return !(pos->pawns | pos->rooks | pos->queens) && popcount(pos->knights | pos->bishops) <= 1;
}

// The score of t->pos from the side to move's view, within the evaluation's range.
inline int static_eval(SearchThread* t) {
    if (!t->net) return evaluate(&t->pos, t->eval);
    if (lacks_mating_material(&t->pos)) return t->eval.draw_score[t->pos.side];
    const int score = nnue_evaluate(*t->net, &t->nnue, &t->pos);
    return score > EVAL_LIMIT ? EVAL_LIMIT : score < -EVAL_LIMIT ? -EVAL_LIMIT : score;
}
