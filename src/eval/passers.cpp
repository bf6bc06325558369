// Passed pawns: how free the path ahead is, how close the kings are, connected pairs that
// run through against a thin defence, and races in pawn endings.
#include "eval/passers.h"

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/terms_common.h"

namespace {

// The score of the path ahead of the passer on q (front = squares strictly ahead, next =
// the square straight ahead), before the kings are counted.
int front_score(const Position* pos, const EvalInfo* ei, int c, int q, Bitboard front, int next,
                int with_rooks) {
    const int them = c ^ 1;
    Bitboard att_them = front & ei->att_all[them];
    Bitboard att_us = front & ei->att_all[c];
    if (with_rooks) {
        const Bitboard behind = span_backward(c, square_bit[q]);
        if (behind & pos->rooks & pos->colors[them]) att_them = front;
        if (behind & pos->rooks & pos->colors[c]) att_us = front;
    }
    const Bitboard blockers = front & pos->colors[them];
    int v;
    if (!blockers) {
        if (!att_them)
            v = att_us == front ? 80 : 70;
        else
            v = (att_them & ~att_us) ? 40 : 60;
    } else {
        v = ((att_them | blockers) & ~att_us) ? 0 : 10;
    }
    if (!(front & pos->colors[c])) v += 10;
    if (ei->att_pawn[c] & square_bit[q]) v += 10;
    if (ei->att_pawn[c] & square_bit[next]) v += 15;
    v += 60 + 40 * square_distance(next, pos->king_sq[them] & 63) -
         20 * square_distance(next, pos->king_sq[c] & 63);
    return v;
}

// A passer of colour c: its square, its rank counted from c's side, the square straight ahead,
// its rank's base value and the squares strictly ahead of it.
struct Passer {
    int q, rank, next, base;
    Bitboard front;
};

// The passer on q, which stands below c's last rank.
Passer passer_at(int c, int q) {
    const int rank = relative_rank(c, q);
    return {q, rank, c == WHITE ? q + 8 : q - 8, passer_rank_base[rank], span_forward(c, square_bit[q])};
}

// A passer's opening score, by its rank; its endgame score, by its rank and its path's score.
int passer_open_score(const Passer& p) { return p.base * 120 / 128 + 20; }
int passer_end_score(const Passer& p, int path) { return p.base * path / 128 + 10; }

}  // namespace

void eval_passers(const Position* pos, EvalInfo* ei, int c, Bitboard passers) {
    const int them = c ^ 1;
    const Bitboard enemy = pos->colors[them];
    const int c_to_move = pos->side == c;
    const int them_to_move = pos->side == them;
    // A thin defence: no queen, no bishop and at most one piece besides king and pawns.
    const int thin_defence =
        !((pos->queens | pos->bishops) & enemy) && popcount(pieces_of(pos, them)) <= 1;
    int op = 0, eg = 0;
    for (Bitboard b = passers; b;) {
        const int q = pop_lsb(b);
        if (relative_rank(c, q) >= 7) continue;  // no pawn stands on its last rank
        const Passer p = passer_at(c, q);
        op += passer_open_score(p);
        int v = front_score(pos, ei, c, q, p.front, p.next, 1);
        if ((passers & (pawn_attacks[p.next][them] | pawn_attacks[q][c])) && thin_defence &&
            !ei->passer_decided && p.rank >= 5) {
            const int dk = square_distance(pos->king_sq[them] & 63, promotion_square(c, q));
            if (dk - them_to_move > 7 - p.rank - c_to_move) {
                v += PASSER_PAIR_BONUS;
                ei->passer_decided = 1;
            }
        }
        eg += passer_end_score(p, v);
    }
    add_score(ei, c, op, eg);
}

void eval_passers_pawn_ending(const Position* pos, EvalInfo* ei, int c, Bitboard passers) {
    const int them = c ^ 1;
    const int c_to_move = pos->side == c;
    // The passers nearest the a-file and nearest the h-file, counted in moves.
    int f1 = 7, m1 = 8, f2 = 0, m2 = 8;
    int op = 0, eg = 0;
    for (Bitboard b = passers; b;) {
        const int q = pop_lsb(b);
        if (relative_rank(c, q) >= 7) continue;  // no pawn stands on its last rank
        const Passer p = passer_at(c, q);
        const int file = file_of(q);
        const int m = 7 - p.rank - c_to_move;
        op += passer_open_score(p);
        int v = front_score(pos, ei, c, q, p.front, p.next, 0);
        if (m + file < m1 + f1) {
            f1 = file;
            m1 = m;
        }
        if (m - file < m2 - f2) {
            f2 = file;
            m2 = m;
        }
        // The rule of the square, on a free path.
        if (!(p.front & pos->occupied)) {
            const int promo = promotion_square(c, q);
            const int dk = square_distance(pos->king_sq[them] & 63, promo);
            int unstoppable = m < dk - 1;
            if (!unstoppable && m <= 2) {
                int du = square_distance(pos->king_sq[c] & 63, promo) - c_to_move;
                if (file == 0 || file == 7) du++;
                unstoppable = du < dk || (du == dk && c_to_move);
            }
            if (unstoppable) {
                v += PASSER_RACE_BONUS;
                ei->passer_decided = 1;
            }
        }
        eg += passer_end_score(p, v);
    }
    // Two passers too far apart for one king to catch both.
    const int moves = m1 > m2 ? m1 : m2;
    if (f2 - f1 > moves && moves <= 7) {
        eg += passer_rank_base[7 - moves] * PASSER_RACE_BONUS / 128;
        ei->passer_decided = 1;
    }
    add_score(ei, c, op, eg);
}
