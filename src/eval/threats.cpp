// Threats: pieces attacked by pawns or by lighter pieces, and pieces that hang.
#include "eval/threats.h"

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "eval/terms_common.h"

const int hanging_bonus[HANGING_BONUS_SIZE] = {0, 8, 88, 108, 128, 138, 148, 178, 188};

// The count is clamped at both ends, so no value indexes outside the table: 10 reads the last
// entry, 188.
int hanging_bonus_for(int count) {
    if (count < 1) return 0;
    if (count >= HANGING_BONUS_SIZE) count = HANGING_BONUS_SIZE - 1;
    return hanging_bonus[count];
}

void eval_threats(const Position* pos, EvalInfo* ei, int c) {
    const int them = c ^ 1;
    const Bitboard enemy = pos->colors[them];
    const Bitboard queens = pos->queens & enemy;
    const Bitboard rooks = pos->rooks & enemy;
    const Bitboard bishops = pos->bishops & enemy;
    const Bitboard knights = pos->knights & enemy;
    const Bitboard targets = queens | rooks | bishops | knights;
    // Only pawn protection matters here; a piece guarded by a knight or rook still counts as
    // unprotected.
    const Bitboard unprotected = ~ei->att_pawn[them];

    // Each test below adds once per pairing of attacker and target kinds, so pawns attacking two
    // rooks still add 12.
    int sum = 0;
    const Bitboard by_pawn = ei->att_pawn[c];
    if (by_pawn & queens) sum += 16;
    if (by_pawn & rooks) sum += 12;
    if (by_pawn & bishops) sum += 8;
    if (by_pawn & knights) sum += 8;

    const Bitboard by_knight = ei->att_knight[c];
    if (by_knight & queens) sum += 24;
    if (by_knight & rooks) sum += 9;
    if (by_knight & bishops & unprotected) sum += 6;

    const Bitboard by_bishop = ei->att_bishop[c];
    if (by_bishop & queens) sum += 12;
    if (by_bishop & rooks) sum += 9;
    if (by_bishop & knights & unprotected) sum += 6;

    const Bitboard by_rook = ei->att_rook[c];
    if (by_rook & queens) sum += 8;
    if (by_rook & bishops & unprotected) sum += 4;
    if (by_rook & knights & unprotected) sum += 4;

    const Bitboard by_queen = ei->att_queen[c];
    if (by_queen & rooks & unprotected) sum += 3;
    if (by_queen & bishops & unprotected) sum += 2;
    if (by_queen & knights & unprotected) sum += 2;

    int op = 4 * sum, eg = 3 * sum;

    // A union of squares, so a piece meeting several conditions counts once. The first needs a
    // target without any defender; the others count even defended targets, because the attacker is
    // of a lesser kind.
    const Bitboard hanging = (targets & ei->att_all[c] & ~ei->att_all[them]) |
                             (queens & by_rook) |
                             ((queens | rooks) & (by_knight | by_bishop)) |
                             (targets & by_pawn);
    // Without this test the side to move would collect 8 with nothing hanging. One hanging piece
    // gives 8, or 88 when c is to move.
    if (hanging) {
        const int n = popcount(hanging) + (pos->side == c ? 1 : 0);
        const int bonus = hanging_bonus_for(n);
        op += bonus;
        eg += bonus;
    }
    add_score(ei, c, op, eg);
}
