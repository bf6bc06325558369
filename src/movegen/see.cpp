// Static exchange evaluation on the destination square of a move.
#include "movegen/see.h"

#include "board/bitboard.h"

namespace {

constexpr int SEE_KING = SEE_VALUE[KING];
constexpr int PROMOTION_GAIN = 876;  // a queen for a pawn

// One exchange step per piece on the board at most, with the first capture besides.
constexpr int MAX_GAINS = 66;

}  // namespace

int see(const Position* pos, Move move) {
    // Castling never lands on an attacked square and takes nothing (a Chess960 castling word's
    // destination is the king's own rook).
    if (move & MOVE_CASTLE) return 0;
    const int from = move_from(move);
    const int to = move_to(move);
    const int mover = pos->side;
    const int promo_bonus = move_promoted(move) ? PROMOTION_GAIN : 0;
    const int recapture_bonus = (rank_of(to) == 0 || rank_of(to) == 7) ? PROMOTION_GAIN : 0;

    int gains[MAX_GAINS];
    gains[0] = SEE_VALUE[move_captured(move)] + promo_bonus;
    int on_square = SEE_VALUE[move_piece(move)] + promo_bonus;

    Bitboard occ = pos->occupied & ~square_bit[from];
    if (move & MOVE_EN_PASSANT) occ &= ~square_bit[mover == WHITE ? to - 8 : to + 8];

    const Bitboard diagonal = pos->bishops | pos->queens;
    const Bitboard straight = pos->rooks | pos->queens;
    Bitboard attackers = ((pawn_attacks[to][BLACK] & pos->pawns & pos->colors[WHITE]) |
                          (pawn_attacks[to][WHITE] & pos->pawns & pos->colors[BLACK]) |
                          (bishop_attacks(to, occ) & diagonal) |
                          (rook_attacks(to, occ) & straight) | (knight_attacks[to] & pos->knights) |
                          (king_attacks[to] & pos->kings)) &
                         occ;

    int n = 1;
    int side = mover ^ 1;
    while (attackers && n < MAX_GAINS) {
        const Bitboard mine = attackers & pos->colors[side];
        int type = 0;
        Bitboard pick = 0;
        const Bitboard by_type[6] = {pos->pawns, pos->knights, pos->bishops,
                                     pos->rooks, pos->queens,  pos->kings};
        for (int t = 0; t < 6; t++) {
            if (mine & by_type[t]) {
                type = t + PAWN;
                pick = mine & by_type[t];
                break;
            }
        }
        if (!type) break;
        const int sq = lsb(pick);

        gains[n] = on_square - gains[n - 1] + (type == PAWN ? recapture_bonus : 0);
        if (on_square == SEE_KING) break;  // that capture would take a king
        on_square = type == PAWN ? SEE_VALUE[PAWN] + recapture_bonus : SEE_VALUE[type];
        n++;
        attackers &= ~square_bit[sq];

        // A slider or pawn that has taken part may uncover another slider behind it.
        if (type != KNIGHT && type != KING) {
            const int dir = direction[to][sq];
            if (dir != NO_DIRECTION) {
                const bool diag = (dir & 1) == 0;  // SW, NW, NE, SE are the even directions
                const Bitboard seen = (diag ? bishop_attacks(sq, pos->occupied)
                                            : rook_attacks(sq, pos->occupied)) &
                                      ray[dir][sq];
                attackers |= seen & (diag ? diagonal : straight);
            }
        }
        side ^= 1;
    }

    while (--n > 0)
        if (-gains[n] < gains[n - 1]) gains[n - 1] = -gains[n];
    return gains[0];
}
