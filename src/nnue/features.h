// The net's input features: which input a man feeds in each side's view of the board. A view is
// the board as one side (the viewer) sees it: its own men first, the other side's after them, and
// for Black the board flipped vertically, so that each side sees itself moving up the board. A
// feature set may also make the view depend on where the viewer's king stands:
//
//   mirrored      with the king on files e-h the view is flipped left-right, so that the net
//                 learns one half of the board's king positions and sees the other as its mirror
//   king buckets  the king's square (after the flips) chooses one of a few sets of inputs, each a
//                 whole view's worth (NNUE_VIEW_INPUTS)
//
//   input = bucket x NNUE_VIEW_INPUTS + (own man ? 0 : 6 x 64) + (type - PAWN) x 64 + (square ^ flips)
//
// This is the one file that says how a view depends on the viewer's king.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/types.h"

constexpr int NNUE_PIECE_TYPES = 6;
// The inputs of one view of the board: colour (the viewer's own or the other's) x type x square.
constexpr int NNUE_VIEW_INPUTS = 2 * NNUE_PIECE_TYPES * 64;
// The king buckets a set has at most.
constexpr int NNUE_MAX_KING_BUCKETS = 8;

// The feature sets a net may have; the number is the one its file records.
enum class NnueFeatureSet : uint32_t {
    PLAIN = 0,           // one view, not mirrored (768 inputs)
    MIRRORED = 1,        // one view, mirrored by the king's file (768 inputs)
    MIRRORED_KING4 = 2,  // mirrored, four king buckets (3072 inputs)
    MIRRORED_KING8 = 3,  // mirrored, eight king buckets (6144 inputs)
};
constexpr int NNUE_FEATURE_SET_COUNT = 4;
constexpr NnueFeatureSet NNUE_FEATURE_SETS[NNUE_FEATURE_SET_COUNT] = {
    NnueFeatureSet::PLAIN, NnueFeatureSet::MIRRORED, NnueFeatureSet::MIRRORED_KING4, NnueFeatureSet::MIRRORED_KING8};

// The king buckets of a set that has several, by the king's square after the flips (so on files
// a-d: only mirrored sets have several), rank by rank from the viewer's first rank, four files a
// rank.
constexpr int8_t KING_BUCKETS_FOUR[32] = {
    0, 0, 1, 1,  // first rank: the corner side, the centre
    2, 2, 2, 2,  // second rank
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // the king out in the board
};
constexpr int8_t KING_BUCKETS_EIGHT[32] = {
    0, 1, 2, 3,  // first rank, file by file
    4, 4, 5, 5,  // second rank: the corner side, the centre
    6, 6, 6, 6, 6, 6, 6, 6,  // third and fourth ranks
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  // the other half of the board
};

static_assert(KING_BUCKETS_FOUR[31] == 3 && KING_BUCKETS_EIGHT[31] == 7, "every square of files a-d has its bucket");

// What a feature set is.
struct NnueFeatureSetInfo {
    const char* name;          // as the trainer's --features and the messages name it
    bool mirrored;             // flipped left-right with the king on files e-h
    int king_buckets;          // sets of NNUE_VIEW_INPUTS inputs
    const int8_t* bucket_of;   // with several buckets: the bucket of each of the 32 king squares on files a-d
};
constexpr NnueFeatureSetInfo NNUE_FEATURE_SET_INFO[NNUE_FEATURE_SET_COUNT] = {
    {"plain", false, 1, nullptr},
    {"mirrored", true, 1, nullptr},
    {"mirrored-king4", true, 4, KING_BUCKETS_FOUR},
    {"mirrored-king8", true, 8, KING_BUCKETS_EIGHT},
};

constexpr const NnueFeatureSetInfo& nnue_feature_set_info(NnueFeatureSet set) {
    return NNUE_FEATURE_SET_INFO[int(set)];
}

// A set of several buckets is mirrored, so that its king stands on files a-d.
constexpr bool buckets_are_mirrored() {
    for (const NnueFeatureSetInfo& info : NNUE_FEATURE_SET_INFO)
        if (info.king_buckets > 1 && (!info.mirrored || !info.bucket_of)) return false;
    return true;
}
static_assert(buckets_are_mirrored(), "king buckets are chosen on files a-d");

constexpr bool buckets_within_limit() {
    for (const NnueFeatureSetInfo& info : NNUE_FEATURE_SET_INFO)
        if (info.king_buckets > NNUE_MAX_KING_BUCKETS) return false;
    return true;
}
static_assert(buckets_within_limit(), "every set's buckets have their cached views");

// Whether a view of the set depends on where its king stands (only then can a king move change it).
constexpr bool nnue_views_follow_king(NnueFeatureSet set) {
    return nnue_feature_set_info(set).mirrored || nnue_feature_set_info(set).king_buckets > 1;
}

// Whether a number read from a file names a feature set.
constexpr bool nnue_feature_set_known(uint32_t number) { return number < uint32_t(NNUE_FEATURE_SET_COUNT); }

// The inputs of one view in a net of the set.
constexpr int nnue_inputs(NnueFeatureSet set) { return nnue_feature_set_info(set).king_buckets * NNUE_VIEW_INPUTS; }

// The set named name ("plain", "mirrored", ...). False when no set has that name.
bool nnue_feature_set_named(std::string_view name, NnueFeatureSet* set);

// The names of every set, for messages: "plain, mirrored, mirrored-king4, mirrored-king8".
std::string nnue_feature_set_names();

// Where a viewer's inputs start and how its squares are turned.
struct NnueView {
    int offset;       // the first input of the view: its king bucket's
    int square_flip;  // xor-ed into a square: 56 flips it vertically, 7 left-right
};

constexpr bool operator==(NnueView a, NnueView b) { return a.offset == b.offset && a.square_flip == b.square_flip; }

// The views a viewer may have in any set: a king bucket, mirrored or not.
constexpr int NNUE_MAX_VIEWS = 2 * NNUE_MAX_KING_BUCKETS;

// A number for each of a viewer's views, below NNUE_MAX_VIEWS.
constexpr int nnue_view_slot(NnueView view) { return view.offset / NNUE_VIEW_INPUTS * 2 + ((view.square_flip & 7) != 0); }

// The view of `viewer` whose king stands on king_square, in a net of the set.
constexpr NnueView nnue_view(NnueFeatureSet set, int viewer, int king_square) {
    const NnueFeatureSetInfo& info = nnue_feature_set_info(set);
    int flip = viewer == WHITE ? 0 : 56;
    if (info.mirrored && ((king_square ^ flip) & 7) >= 4) flip ^= 7;
    if (info.king_buckets == 1) return {0, flip};
    const int king = king_square ^ flip;
    return {info.bucket_of[(king >> 3) * 4 + (king & 7)] * NNUE_VIEW_INPUTS, flip};
}

// The input a man of `colour` and `type` (PAWN..KING) on `square` feeds in the view of `viewer`.
constexpr int nnue_feature(NnueView view, int viewer, int colour, int type, int square) {
    return view.offset + (colour == viewer ? 0 : NNUE_PIECE_TYPES * 64) + (type - PAWN) * 64 + (square ^ view.square_flip);
}

// Whether the viewer's king going from `from` to `to` changes its view (its accumulator must then
// be summed afresh, not updated).
constexpr bool nnue_king_move_changes_view(NnueFeatureSet set, int viewer, int from, int to) {
    return !(nnue_view(set, viewer, from) == nnue_view(set, viewer, to));
}
