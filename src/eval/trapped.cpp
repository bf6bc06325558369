// Trapped pieces: a piece in the enemy camp whose safe squares are few and all forward.
#include "eval/trapped.h"

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/regions.h"
#include "eval/terms_common.h"

const int trapped_penalty[TRAPPED_PENALTY_SIZE] = {147, 83, 29, 4};

int trapped_penalty_for(int safe_squares) {
    if (safe_squares < 0 || safe_squares >= TRAPPED_PENALTY_SIZE) return 0;
    return trapped_penalty[safe_squares];
}

namespace {

// What the four kinds of piece share: the side's sets, worked out once.
struct TrapSets {
    Bitboard occupied;
    Bitboard region;        // the trap region of the side
    Bitboard home;          // the side's own half: a safe square there is a way back
    Bitboard minor_safe;    // neither attacked by an enemy pawn nor holding an enemy man
    Bitboard heavy_safe;    // the same, and not attacked by an enemy knight or bishop
    Bitboard not_theirs;    // not attacked by the enemy at all
    Bitboard middle_ranks;  // ranks 4 and 5: a minor piece there is only half as trapped
    int enemy_king;
};

// The squares colour c's own attacks cover, those of the piece kind `type` left out.
Bitboard cover_except(const EvalInfo* ei, int c, int type) {
    Bitboard cover = ei->att_pawn[c] | ei->att_king[c];
    if (type != KNIGHT) cover |= ei->att_knight[c];
    if (type != BISHOP) cover |= ei->att_bishop[c];
    if (type != ROOK) cover |= ei->att_rook[c];
    if (type != QUEEN) cover |= ei->att_queen[c];
    return cover;
}

template <int Type>
Bitboard piece_moves(int sq, Bitboard occupied) {
    if constexpr (Type == KNIGHT) return knight_attacks[sq];
    if constexpr (Type == BISHOP) return bishop_attacks(sq, occupied);
    if constexpr (Type == ROOK) return rook_attacks(sq, occupied);
    return queen_attacks(sq, occupied);
}

// The penalties of colour c's pieces of one kind in its trap region. A piece's safe squares are
// those it attacks that are safe from the enemy (for rooks and queens from the minor pieces too,
// for queens from the rooks as well) and either unattacked or covered by another kind of its
// side's pieces. One safe square at home frees it; otherwise the fewer, the larger the penalty.
// Rooks and queens always pay half, minor pieces half on a covered square or the middle ranks.
// A queen near the enemy king is attacking, not trapped.
template <int Type>
int trapped_kind(const Position* pos, const EvalInfo* ei, int c, Bitboard pieces, const TrapSets& sets) {
    Bitboard b = pieces & pos->colors[c] & sets.region;
    if (!b) return 0;  // the usual case: nothing of this kind in the enemy camp
    constexpr bool heavy = Type == ROOK || Type == QUEEN;
    Bitboard safe_area = heavy ? sets.heavy_safe : sets.minor_safe;
    safe_area &= sets.not_theirs | cover_except(ei, c, Type);
    if constexpr (Type == QUEEN) safe_area &= ~ei->att_rook[c ^ 1];
    int penalty = 0;
    while (b) {
        const int q = pop_lsb(b);
        if constexpr (Type == QUEEN)
            if (square_distance(q, sets.enemy_king) < 3) continue;
        const Bitboard safe = piece_moves<Type>(q, sets.occupied) & safe_area;
        if (safe & sets.home) continue;
        const int pen = trapped_penalty_for(popcount(safe));
        const bool halved = heavy || ((ei->att_all[c] | sets.middle_ranks) & square_bit[q]);
        penalty += halved ? pen / 2 : pen;
    }
    return penalty;
}

// The penalty of colour c's pieces in its trap region. Kept out of line, so that the usual early
// return of eval_trapped sets up no frame.
[[gnu::noinline]] int region_penalty(const Position* pos, const EvalInfo* ei, int c) {
    const int them = c ^ 1;
    TrapSets sets;
    sets.occupied = pos->occupied;
    sets.region = trap_region[c];
    sets.home = own_half[c];
    sets.minor_safe = ~(ei->att_pawn[them] | pos->colors[them]);
    sets.heavy_safe = sets.minor_safe & ~(ei->att_knight[them] | ei->att_bishop[them]);
    sets.not_theirs = ~ei->att_all[them];
    sets.middle_ranks = rank_mask[3] | rank_mask[4];
    sets.enemy_king = pos->king_sq[them] & 63;

    return trapped_kind<KNIGHT>(pos, ei, c, pos->knights, sets) +
           trapped_kind<BISHOP>(pos, ei, c, pos->bishops, sets) +
           trapped_kind<ROOK>(pos, ei, c, pos->rooks, sets) +
           trapped_kind<QUEEN>(pos, ei, c, pos->queens, sets);
}

}  // namespace

void eval_trapped(const Position* pos, EvalInfo* ei, int c) {
    // The usual case: no piece of c stands in its trap region, and nothing is owed.
    if (!(pieces_of(pos, c) & trap_region[c])) return;
    add_score(ei, c, -region_penalty(pos, ei, c), 0);
}
