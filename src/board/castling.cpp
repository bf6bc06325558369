// Setting up the castling rules of a position.
#include "board/castling.h"

#include <cstring>

#include "board/bitboard.h"

namespace {

// Indexed by castle_index: white king side, white queen side, black king side, black queen side.
// STANDARD_ROOKS keeps the same order.
constexpr Move STANDARD_MOVES[4] = {MOVE_WK_CASTLE, MOVE_WQ_CASTLE, MOVE_BK_CASTLE, MOVE_BQ_CASTLE};
constexpr int STANDARD_KING[2] = {E1, E8};
constexpr int STANDARD_ROOKS[4] = {H1, A1, H8, A8};
constexpr int ALL_RIGHTS = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;

// The squares from a to b on one rank, both included.
Bitboard rank_span(int a, int b) {
    const int low = a < b ? a : b;
    const int high = a < b ? b : a;
    Bitboard span = 0;
    for (int sq = low; sq <= high; sq++) span |= square_bit[sq];
    return span;
}

// The empty and safe squares and the move word of one right.
void set_right(CastleRules* rules, int side, int queen_side, int king_sq, int rook_sq, Move move) {
    const int index = castle_index(side, queen_side);
    const int first_rank = side == WHITE ? A1 : A8;
    const int king_to = first_rank + (queen_side ? C1 : G1);
    const int rook_to = first_rank + (queen_side ? D1 : F1);
    const Bitboard movers = square_bit[king_sq] | square_bit[rook_sq];
    // The king and its rook don't block each other, so their own squares are taken out. White
    // queen side from e1 and a1: c1-e1 joined with a1-d1, less e1 and a1, leaves b1, c1 and d1.
    rules->empty[index] = (rank_span(king_sq, king_to) | rank_span(rook_sq, rook_to)) & ~movers;
    // Only the king's path counts, both ends included: on the queen side b1 must be empty but may
    // be attacked.
    rules->safe[index] = rank_span(king_sq, king_to);
    rules->move[index] = move;
    rules->king_from[side] = int8_t(king_sq);
    rules->rook_from[index] = int8_t(rook_sq);
}

}  // namespace

void castling_set_standard(CastleRules* rules) {
    std::memset(rules, 0, sizeof *rules);
    // castle_mask is filled by init_tables, which must have run before; otherwise every keep entry
    // would be 0.
    for (int sq = 0; sq < 64; sq++) rules->keep[sq] = uint8_t(castle_mask[sq]);
    for (int side = WHITE; side <= BLACK; side++)
        for (int queen_side = 0; queen_side < 2; queen_side++) {
            const int index = castle_index(side, queen_side);
            set_right(rules, side, queen_side, STANDARD_KING[side], STANDARD_ROOKS[index],
                      STANDARD_MOVES[index]);
        }
}

void castling_clear_960(CastleRules* rules) {
    std::memset(rules, 0, sizeof *rules);
    std::memset(rules->keep, ALL_RIGHTS, sizeof rules->keep);
    // -1 marks "none", since 0 is a real square, a1.
    for (int side = WHITE; side <= BLACK; side++) rules->king_from[side] = -1;
    for (int index = 0; index < 4; index++) rules->rook_from[index] = -1;
    rules->chess960 = 1;
}

// Call after castling_clear_960, once for each right: this only removes bits from keep and doesn't
// set chess960. The move word goes from the king's square to the rook's own square, not to the
// king's destination.
void castling_add_960(CastleRules* rules, int side, int queen_side, int king_sq, int rook_sq) {
    set_right(rules, side, queen_side, king_sq, rook_sq,
              make_move_word(king_sq, rook_sq, KING, 0, 0, MOVE_CASTLE));
    const int side_rights = side == WHITE ? CASTLE_WK | CASTLE_WQ : CASTLE_BK | CASTLE_BQ;
    // The king's square drops both rights of its side, the rook's square only its own; the shift
    // relies on the right bits following castle_index order.
    rules->keep[king_sq] &= uint8_t(~side_rights);
    rules->keep[rook_sq] &= uint8_t(~(1 << castle_index(side, queen_side)));
}
