// The net's input features: which input a man feeds in each side's view of the board. A view is
// the board as one side (the viewer) sees it: its own men first, the other side's after them, and
// for Black the board flipped vertically, so that each side sees itself moving up the board.
//
//   input = view offset + (own man ? 0 : 6 x 64) + (type - PAWN) x 64 + (square ^ view flip)
//
// This is the one file that says how a view depends on where the viewer's king stands.
#pragma once

#include "board/types.h"

constexpr int NNUE_PIECE_TYPES = 6;
// The inputs of one view of the board: colour (the viewer's own or the other's) x type x square.
constexpr int NNUE_VIEW_INPUTS = 2 * NNUE_PIECE_TYPES * 64;

// Where a viewer's inputs start and how its squares are turned.
struct NnueView {
    int offset;       // the first input of the view
    int square_flip;  // xor-ed into a square: 56 flips it vertically
};

constexpr bool operator==(NnueView a, NnueView b) { return a.offset == b.offset && a.square_flip == b.square_flip; }

// The view of `viewer` whose king stands on king_square.
constexpr NnueView nnue_view(int viewer, [[maybe_unused]] int king_square) {
    return {0, viewer == WHITE ? 0 : 56};
}

// The input a man of `colour` and `type` (PAWN..KING) on `square` feeds in the view of `viewer`.
constexpr int nnue_feature(NnueView view, int viewer, int colour, int type, int square) {
    return view.offset + (colour == viewer ? 0 : NNUE_PIECE_TYPES * 64) + (type - PAWN) * 64 + (square ^ view.square_flip);
}

// Whether the viewer's king going from `from` to `to` changes its view (its accumulator must then
// be summed afresh, not updated).
constexpr bool nnue_king_move_changes_view(int viewer, int from, int to) {
    return !(nnue_view(viewer, from) == nnue_view(viewer, to));
}
