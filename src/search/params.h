// The search's parameters, by name: the depths and margins of the selective steps, the
// aspiration windows, the easy-move rule, the late-move reduction formulas and the time plan.
// The values a search may read differently with each evaluation are one SearchParams set: one
// for the hand-tuned evaluation, one for the learned evaluation's net (search/param_set.h holds
// them with the tables built from them); the others are constants.
#pragma once

#include <cstdint>

// ---- Scores the selective steps stand aside for: a bound beyond the evaluation's range is a
// search for a mate or a tablebase result (SCORE_EVAL_LIMIT, board/types.h).

// One evaluation's values of the search. Every field is a whole number, so that a tuner can
// move it as one (search/tuned_params.h gives each its name and range).
struct SearchParams {
    // ---- Singular extension, with internal iterative deepening (pv and zero-window nodes).
    int32_t singular_depth;   // nodes from this depth test their stored move
    int32_t singular_margin;  // no other move within this of the node value: singular

    // ---- Razoring and the static null move (zero-window nodes not in check).
    int32_t static_margin_per_depth2;  // the static margin is this times depth squared
    int32_t razor_extra_margin;        // razoring probes this far below beta less the margin

    // ---- Null move: searched from depth null_min_depth at depth - depth / null_depth_divisor -
    // null_base_reduction, one less again when the node value is more than null_extra_margin
    // above beta; verified by a search null_verify_reduction shallower above null_verify_reduction,
    // for a side with fewer than two pieces.
    int32_t null_min_depth;
    int32_t null_base_reduction;
    int32_t null_depth_divisor;  // above 0
    int32_t null_extra_margin;
    int32_t null_verify_reduction;

    // ---- Late-move pruning and futility (zero-window nodes).
    int32_t late_move_base;                // a late quiet move past depth * depth + this is pruned
    int32_t futility_max_depth;            // futile moves at a reduced depth below this are pruned
    int32_t bad_capture_reduction_spared;  // a losing capture is reduced by this less
    // The futility margin table (search/margins.h): at reduced depth d the margin is
    // futility_margin_per_depth2 * d * d + futility_margin_base for the first move, less a
    // FUTILITY_MARGIN_MOVES-th of that for every later one.
    int32_t futility_margin_per_depth2;
    int32_t futility_margin_base;

    // ---- Late-move reductions: log(depth) * log(move number) * 100 / divisor + offset / 100,
    // rounded down; none below one ply. Divisors and offsets in hundredths (above 0 for divisors).
    int32_t lmr_pv_divisor;
    int32_t lmr_pv_offset;
    int32_t lmr_zw_divisor;
    int32_t lmr_zw_offset;

    // ---- Aspiration windows at the root.
    int32_t aspiration_min_depth;   // iterations from this one start from a window
    int32_t aspiration_half_width;  // around the last iteration's score
    int32_t aspiration_step;        // a failed bound moves by this times 2^(failures)

    // ---- Time use. The easy move: at iteration EASY_MOVE_DEPTH, early enough (before the planned
    // time divided by easy_move_time_divisor, above 0), a best move whose rivals stay
    // easy_move_wide_margin, then easy_move_narrow_margin, below it may be played early. The
    // plan under a clock (uci/go.h plan_time): a share of the time available for each of
    // moves_to_go moves (the most moves to go it believes, above 0), the hard limit
    // hard_limit_percent of it.
    int32_t easy_move_time_divisor;
    int32_t easy_move_wide_margin;
    int32_t easy_move_narrow_margin;
    int32_t moves_to_go;
    int32_t hard_limit_percent;

    // ---- The learned evaluation's score as the fifty-move counter grows: it fades toward the
    // draw score by this percentage of itself when the counter reaches 100 plies (in proportion
    // before; 50 is the score times (200 - counter) / 200); 0: no fade. The hand-tuned
    // evaluation has its own rules and never reads it.
    int32_t fifty_move_fade;

    bool operator==(const SearchParams&) const = default;
};

// The set the hand-tuned evaluation's search reads: the values it was tuned with.
constexpr SearchParams HAND_TUNED_PARAMS = {
    .singular_depth = 8,
    .singular_margin = 20,
    .static_margin_per_depth2 = 25,
    .razor_extra_margin = 100,
    .null_min_depth = 2,
    .null_base_reduction = 4,
    .null_depth_divisor = 5,
    .null_extra_margin = 100,
    .null_verify_reduction = 6,
    .late_move_base = 3,
    .futility_max_depth = 7,
    .bad_capture_reduction_spared = 2,
    .futility_margin_per_depth2 = 20,
    .futility_margin_base = 20,
    .lmr_pv_divisor = 758,
    .lmr_pv_offset = 57,
    .lmr_zw_divisor = 387,
    .lmr_zw_offset = 157,
    .aspiration_min_depth = 6,
    .aspiration_half_width = 16,
    .aspiration_step = 24,
    .easy_move_time_divisor = 8,
    .easy_move_wide_margin = 150,
    .easy_move_narrow_margin = 60,
    .moves_to_go = 30,
    .hard_limit_percent = 40,
    .fifty_move_fade = 0,
};

// The set the search with the learned evaluation's net reads: the hand-tuned values, but for
// those tuned for the net, each set here on a line of its own (none yet: a match confirms a value
// before it replaces the hand-tuned one).
constexpr SearchParams NET_PARAMS = [] {
    SearchParams net = HAND_TUNED_PARAMS;
    return net;
}();

// ---- Tables built from a set (search/param_set.h): the futility margins have rows for the
// reduced depths and columns for the move numbers; the reductions have depths and move numbers
// up to LMR_TABLE_SIZE - 1 (beyond the last row, the last is read).
constexpr int FUTILITY_MARGIN_DEPTHS = 16;
constexpr int FUTILITY_MARGIN_MOVES = 64;
constexpr int LMR_TABLE_SIZE = 64;
constexpr double LMR_HUNDREDTHS = 100.0;  // the unit of the reduction formula's divisors and offsets

// ---- Aspiration windows: a bound beyond this many centipawns opens fully.
constexpr int ASPIRATION_OPEN_BEYOND = 500;

// ---- The easy move is judged at this iteration (the other values are in the set).
constexpr int EASY_MOVE_DEPTH = 8;

// ---- The root: progress lines of fail highs and lows, and the stop rule for a single move or
// a found mate, from this iteration on; mate iterations enough to stop.
constexpr int ROOT_REPORT_DEPTH = 8;
constexpr int MATE_ITERATIONS_TO_STOP = 3;
// Root move ordering after an iteration: subtree nodes / 2^ROOT_SUBTREE_SHIFT, the best move
// ROOT_BEST_BONUS above the largest.
constexpr int ROOT_SUBTREE_SHIFT = 13;
constexpr int ROOT_BEST_BONUS = 1024;
