// From the trainer's float net to the engine's fixed-point net, and the checks that the two agree.
//
// Rounding every parameter to the nearest step of its scale (nnue/architecture.h) moves the
// evaluation a little: an output weight's step is 1/NNUE_QB, and the 2 x hidden rounding
// errors of a bucket's weights add up to an offset that is nearly the same for every position of
// the bucket. The export measures that offset per bucket on the training positions and takes it
// out through the bucket's output bias (whose step is 1/(NNUE_QA * NNUE_QB), far finer).
//
// Two checks follow, each on positions the net did not learn from:
//   exact     the engine's integer evaluation (nnue/reference.h) of the exported net against the
//             float evaluation of the same fixed-point parameters: they differ by the integer
//             divisions alone, below a centipawn. A sign error, a perspective flip, a wrong scale
//             or a misplaced parameter shows as a difference of many centipawns.
//   rounding  the exported net against the trained float net: what the fixed point costs.
#pragma once

#include <cstddef>
#include <vector>

#include "learn/float_net.h"
#include "learn/training_set.h"
#include "nnue/net_file.h"

// Positions the output biases are corrected on, and positions the checks compare, at most.
constexpr size_t EXPORT_CALIBRATION_POSITIONS = 65536;
constexpr size_t EXPORT_CHECK_POSITIONS = 4096;
// The exact check fails when the mean difference (centipawns) is above this: the integer
// divisions of the reference truncate, by less than one centipawn each.
constexpr double EXPORT_EXACT_TOLERANCE_CP = 1.0;
// The rounding check fails when the mean difference is above this many centipawns plus this share
// of the float net's mean absolute evaluation: rounding costs a few per cent of the evaluation,
// a broken export the whole of it.
constexpr double EXPORT_ROUNDING_TOLERANCE_CP = 3.0;
constexpr double EXPORT_ROUNDING_TOLERANCE_SHARE = 0.1;

// Each parameter scaled and rounded to the nearest integer; *quantised takes the net's shape.
void quantise_net(const FloatNet& net, NetParameters* quantised);
// Adds to each bucket's output bias the mean difference, over up to `limit` of the positions,
// between the float net and the reference evaluation of the quantised net in that bucket.
void correct_output_bias(const FloatNet& net, const std::vector<TrainingPosition>& positions, NetParameters* quantised,
                         size_t limit = EXPORT_CALIBRATION_POSITIONS);
// The float net whose parameters are exactly those of the fixed-point net (and its shape).
void dequantise_net(const NetParameters& quantised, FloatNet* net);

// Mean and largest absolute difference, in centipawns, over a number of positions.
struct Difference {
    double mean = 0.0;
    double max = 0.0;
};

struct ExportCheck {
    size_t positions = 0;
    double mean_evaluation = 0.0;  // mean |float net evaluation|, centipawns
    Difference exact;              // reference of the exported net vs the float form of its parameters
    Difference rounding;           // reference of the exported net vs the trained float net
    bool exact_passed() const { return exact.mean <= EXPORT_EXACT_TOLERANCE_CP; }
    double rounding_tolerance() const {
        return EXPORT_ROUNDING_TOLERANCE_CP + EXPORT_ROUNDING_TOLERANCE_SHARE * mean_evaluation;
    }
    bool rounding_passed() const { return rounding.mean <= rounding_tolerance(); }
    bool passed() const { return exact_passed() && rounding_passed(); }
};

// Both checks over the first `limit` positions.
ExportCheck check_export(const FloatNet& net, const NetParameters& quantised,
                         const std::vector<TrainingPosition>& positions, size_t limit = EXPORT_CHECK_POSITIONS);
