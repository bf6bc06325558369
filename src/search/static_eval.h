// The static evaluation the search reads: the learned evaluation's when the thread searches with
// a net, the hand-tuned evaluation's otherwise.
#pragma once

#include "board/draw.h"
#include "eval/evaluate.h"
#include "nnue/accumulator.h"
#include "search/thread.h"

// The score of t->pos from the side to move's view, within the evaluation's range. A position
// without the men to mate (lacks_mating_material, board/draw.h) is worth the draw score to the net.
inline int static_eval(SearchThread* t) {
    if (!t->net) return evaluate(&t->pos, t->eval);
    if (lacks_mating_material(&t->pos)) return t->eval.draw_score[t->pos.side];
    const int score = nnue_evaluate(*t->net, &t->nnue, &t->pos);
    return score > EVAL_LIMIT ? EVAL_LIMIT : score < -EVAL_LIMIT ? -EVAL_LIMIT : score;
}
