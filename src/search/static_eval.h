// The static evaluation the search reads: the learned evaluation's when the thread searches with
// a net, the hand-tuned evaluation's otherwise.
#pragma once

#include "board/draw.h"
#include "eval/evaluate.h"
#include "nnue/evaluate.h"
#include "search/thread.h"

// The fifty-move fade's unit: fade percent times counter plies, of a whole score at 100 plies.
constexpr int FIFTY_FADE_WHOLE = 100 * 100;

// The score moved toward the draw score by fade_percent of its distance from it once the
// fifty-move counter reaches 100 plies, in proportion before (fade_percent 50: the distance
// times (200 - fifty) / 200), and no further than the draw score; the score itself for a
// fade_percent of 0.
inline int fade_toward_draw(int score, int draw, int fifty, int fade_percent) {
    int kept = FIFTY_FADE_WHOLE - fade_percent * fifty;
    if (kept < 0) kept = 0;
    return draw + (score - draw) * kept / FIFTY_FADE_WHOLE;
}

// The score of t->pos from the side to move's view, within the evaluation's range. A position
// without the men to mate (lacks_mating_material, board/draw.h) is worth the draw score to the net;
// the net's score fades toward the draw score as the fifty-move counter grows, by the set's
// fifty_move_fade.
inline int static_eval(SearchThread* t) {
    if (!t->net) return evaluate(&t->pos, t->eval);
    const int draw = t->eval.draw_score[t->pos.side];
    if (lacks_mating_material(&t->pos)) return draw;
    int score = nnue_evaluate(*t->net, &t->nnue, &t->pos);
    score = score > EVAL_LIMIT ? EVAL_LIMIT : score < -EVAL_LIMIT ? -EVAL_LIMIT : score;
    return fade_toward_draw(score, draw, t->pos.fifty, t->params->fifty_move_fade);
}
