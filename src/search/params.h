// The search's parameters, by name: the depths and margins of the selective steps, the
// aspiration windows, the easy-move rule and the late-move reduction formulas.
#pragma once

// ---- Scores the selective steps stand aside for: a bound beyond the evaluation's range is a
// search for a mate or a tablebase result (SCORE_EVAL_LIMIT, board/types.h).

// ---- Singular extension, with internal iterative deepening (pv and zero-window nodes).
constexpr int SINGULAR_DEPTH = 8;    // nodes from this depth test their stored move
constexpr int SINGULAR_MARGIN = 20;  // no other move within this of the node value: singular

// ---- Razoring and the static null move (zero-window nodes not in check).
constexpr int STATIC_MARGIN_PER_DEPTH2 = 25;  // the static margin is this times depth squared
constexpr int RAZOR_EXTRA_MARGIN = 100;       // razoring probes this far below beta less the margin

// ---- Null move: searched from depth NULL_MIN_DEPTH at depth - depth / NULL_DEPTH_DIVISOR -
// NULL_BASE_REDUCTION, one less again when the node value is more than NULL_EXTRA_MARGIN above
// beta; verified by a search NULL_VERIFY_REDUCTION shallower above NULL_VERIFY_REDUCTION, for
// a side with fewer than two pieces.
constexpr int NULL_MIN_DEPTH = 2;
constexpr int NULL_BASE_REDUCTION = 4;
constexpr int NULL_DEPTH_DIVISOR = 5;
constexpr int NULL_EXTRA_MARGIN = 100;
constexpr int NULL_VERIFY_REDUCTION = 6;

// ---- Late-move pruning and futility (zero-window nodes).
constexpr int LATE_MOVE_BASE = 3;      // a late quiet move past depth * depth + this is pruned
constexpr int FUTILITY_MAX_DEPTH = 7;  // futile moves at a reduced depth below this are pruned
constexpr int BAD_CAPTURE_REDUCTION_SPARED = 2;  // a losing capture is reduced by this less
// The futility margin table (search/margins.h): rows for the reduced depths, columns for the move
// numbers; at depth d the margin is FUTILITY_MARGIN_PER_DEPTH2 * d * d + FUTILITY_MARGIN_BASE for
// the first move, less a FUTILITY_MARGIN_MOVES-th of that for every later one.
constexpr int FUTILITY_MARGIN_DEPTHS = 16;
constexpr int FUTILITY_MARGIN_MOVES = 64;
constexpr int FUTILITY_MARGIN_PER_DEPTH2 = 20;
constexpr int FUTILITY_MARGIN_BASE = 20;

// ---- Aspiration windows at the root.
constexpr int ASPIRATION_MIN_DEPTH = 6;   // iterations from this one start from a window
constexpr int ASPIRATION_HALF_WIDTH = 16;  // around the last iteration's score
constexpr int ASPIRATION_STEP = 24;        // a failed bound moves by this times 2^(failures)
constexpr int ASPIRATION_OPEN_BEYOND = 500;  // a bound beyond this many centipawns opens fully

// ---- Easy move: at iteration EASY_MOVE_DEPTH, early enough (before the planned time divided by
// EASY_MOVE_TIME_DIVISOR), a best move whose rivals stay EASY_MOVE_WIDE_MARGIN, then
// EASY_MOVE_NARROW_MARGIN, below it may be played early.
constexpr int EASY_MOVE_DEPTH = 8;
constexpr int EASY_MOVE_TIME_DIVISOR = 8;
constexpr int EASY_MOVE_WIDE_MARGIN = 150;
constexpr int EASY_MOVE_NARROW_MARGIN = 60;

// ---- The root: progress lines of fail highs and lows, and the stop rule for a single move or
// a found mate, from this iteration on; mate iterations enough to stop.
constexpr int ROOT_REPORT_DEPTH = 8;
constexpr int MATE_ITERATIONS_TO_STOP = 3;
// Root move ordering after an iteration: subtree nodes / 2^ROOT_SUBTREE_SHIFT, the best move
// ROOT_BEST_BONUS above the largest.
constexpr int ROOT_SUBTREE_SHIFT = 13;
constexpr int ROOT_BEST_BONUS = 1024;

// ---- Late-move reductions: log(depth) * log(move number) * slope + offset, rounded down; none
// below one ply.
constexpr double LMR_PV_SLOPE = 0.13192612137203166;
constexpr double LMR_PV_OFFSET = 0.57;
constexpr double LMR_ZW_SLOPE = 0.25839793281653745;
constexpr double LMR_ZW_OFFSET = 1.57;
constexpr int LMR_TABLE_SIZE = 64;  // depths and move numbers beyond the last row read the last
