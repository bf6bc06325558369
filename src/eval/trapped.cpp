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

void eval_trapped(const Position* pos, EvalInfo* ei, int c) {
    const int them = c ^ 1;
    const Bitboard own = pos->colors[c];
    const Bitboard occ = pos->occupied;
    const Bitboard region = trap_region[c];
    const Bitboard home = own_half[c];
    const Bitboard base_safe = ~(ei->att_pawn[them] | pos->colors[them]);
    const Bitboard not_theirs = ~ei->att_all[them];
    // Middle ranks 4 and 5: a piece there is only half as trapped.
    const Bitboard middle_ranks = rank_mask[3] | rank_mask[4];
    int op = 0;

    for (Bitboard b = pos->knights & own & region; b;) {
        const int q = pop_lsb(b);
        const Bitboard safe = knight_attacks[q] & base_safe &
                              (not_theirs | ei->att_queen[c] | ei->att_pawn[c] | ei->att_king[c] |
                               ei->att_rook[c] | ei->att_bishop[c]);
        if (safe & home) continue;
        const int pen = trapped_penalty_for(popcount(safe));
        op -= ((ei->att_all[c] | middle_ranks) & square_bit[q]) ? pen / 2 : pen;
    }

    for (Bitboard b = pos->bishops & own & region; b;) {
        const int q = pop_lsb(b);
        const Bitboard safe = bishop_attacks(q, occ) & base_safe &
                              (not_theirs | ei->att_knight[c] | ei->att_queen[c] | ei->att_pawn[c] |
                               ei->att_king[c] | ei->att_rook[c]);
        if (safe & home) continue;
        const int pen = trapped_penalty_for(popcount(safe));
        op -= ((ei->att_all[c] | middle_ranks) & square_bit[q]) ? pen / 2 : pen;
    }

    const Bitboard heavy_safe = base_safe & ~(ei->att_knight[them] | ei->att_bishop[them]);
    for (Bitboard b = pos->rooks & own & region; b;) {
        const int q = pop_lsb(b);
        const Bitboard safe = rook_attacks(q, occ) & heavy_safe &
                              (not_theirs | ei->att_knight[c] | ei->att_queen[c] | ei->att_pawn[c] |
                               ei->att_king[c] | ei->att_bishop[c]);
        if (safe & home) continue;
        op -= trapped_penalty_for(popcount(safe)) / 2;
    }

    const int enemy_king = pos->king_sq[them] & 63;
    for (Bitboard b = pos->queens & own & region; b;) {
        const int q = pop_lsb(b);
        // A queen near the enemy king is attacking, not trapped.
        if (square_distance(q, enemy_king) < 3) continue;
        const Bitboard safe = (bishop_attacks(q, occ) | rook_attacks(q, occ)) & heavy_safe &
                              ~ei->att_rook[them] &
                              (ei->att_king[c] | ei->att_rook[c] | ei->att_knight[c] |
                               ei->att_pawn[c] | not_theirs | ei->att_bishop[c]);
        if (safe & home) continue;
        op -= trapped_penalty_for(popcount(safe)) / 2;
    }

    add_score(ei, c, op, 0);
}
