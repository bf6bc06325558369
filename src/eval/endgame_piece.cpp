// Endings with pieces: rook endings, bishop endings, a lone rook against pawns, knight and
// pawn, queen against rook and pawns, bishop and knight mates, rook against knight, queen
// against a far-advanced pawn and the mop-up of a bare king.
#include "eval/endgame_piece.h"

#include "board/bitboard.h"
#include "eval/endgame_pawn.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/regions.h"
#include "eval/terms_common.h"

namespace {

// Steps a pawn of colour c on q still needs to promote: 1 from its seventh rank, 6 from its
// starting rank.
inline int ranks_to_go(int c, int q) { return 7 - relative_rank(c, q); }

// True when the king on k stands on a rank beyond the pawn on p (seen by colour c) and on the
// pawn's file or a file next to it.
inline bool king_ahead_of(int c, int k, int p) {
    const int df = file_of(k) - file_of(p);
    return relative_rank(c, k) > relative_rank(c, p) && df >= -1 && df <= 1;
}

inline int max_int(int a, int b) { return a > b ? a : b; }
inline int min_int(int a, int b) { return a < b ? a : b; }

}  // namespace

// The rules run from special to general and most return at once, so their order decides which
// verdict stands: first a bare rook facing passers, then a single extra pawn, then a small lead
// without passers.
void eg_rook_ending(int s, const Position* pos, EvalInfo* ei, int* score, int* pct) {
    const int w = s ^ 1;
    const int sign = s == WHITE ? 1 : -1;
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const int ms = ei->mat_sig[s], mw = ei->mat_sig[w];
    const Bitboard own_pawns = pos->pawns & pos->colors[s];
    const Bitboard passers = ei->pawn_entry->passed & pos->colors[s];
    const Bitboard own_rooks = pos->rooks & pos->colors[s];

    if (mw == SIG_ROOK && passers) {
        if (ms == SIG_ROOK + SIG_PAWN && own_pawns) {
            const int p = lsb(own_pawns);
            const int promo = promotion_square(s, p);
            if (square_distance(kw, promo) < square_distance(ks, promo)) {
                *pct = 95;
                return;
            }
            if (file_of(p) == 0 || file_of(p) == 7) {
                if (relative_rank(s, p) == 6 && ks == promo && relative_rank(s, kw) >= 6 &&
                    square_distance(kw, p) < 5) {
                    *pct = 95;
                    return;
                }
                // The defending king is close enough to meet the pawn while the attacking king
                // blocks its own pawn's file. White Ka7 and pawn a5 against Kd8: 3 steps to a8 and
                // 3 ranks to go, so 95.
                if (square_distance(kw, promo) <= ranks_to_go(s, p) && file_of(ks) == file_of(p)) {
                    *pct = 95;
                    return;
                }
            }
        }

        // The rook in front of its own rook pawn, the defending king on the last two ranks.
        if (own_rooks && relative_rank(s, kw) >= 6) {
            const int r = lsb(own_rooks);
            for (int rook_file = 0; rook_file <= 7; rook_file += 7) {
                if (r != make_square(rook_file, s == WHITE ? 7 : 0)) continue;
                const int b = square_offset(r, 0, s == WHITE ? -1 : 1);
                if (b < 0 || !(own_pawns & square_bit[b])) continue;
                const int d = square_distance(kw, b);
                if (ms == SIG_ROOK + SIG_PAWN) {
                    if (d < 3 || d > 5) {
                        *pct = 95;
                        return;
                    }
                } else {
                    // Despite its name, the mask joins the rook file to the knight file of the
                    // opposite wing, a with g or h with b. Pawns on a7 and g4 therefore fit, and a
                    // defending king on g7, 6 steps from a7, gives 95.
                    const Bitboard near_wing = file_mask[rook_file] | file_mask[rook_file == 0 ? 6 : 1];
                    const Bitboard both_rook_files = file_mask[0] | file_mask[7];
                    const int pawns_fit = !(own_pawns & ~near_wing) || !(own_pawns & ~both_rook_files);
                    if (pawns_fit && d > 5) {
                        *pct = 95;
                        return;
                    }
                }
            }
        }

        // A passer the own king escorts and the defending king cannot reach first.
        for (Bitboard b = passers; b;) {
            const int q = pop_lsb(b);
            const int df = file_of(q) - file_of(ks);
            if (df < -1 || df > 1) continue;
            const int promo = promotion_square(s, q);
            // A tie in the race counts for the attacker. The first passer that qualifies ends the
            // routine, so the bonus is given once.
            if (square_distance(ks, promo) <= square_distance(kw, promo)) {
                *pct /= 2;
                *score += sign * 100;
                return;
            }
        }
    }

    // Also reached when the one-pawn tests above gave no verdict. It returns either way, which
    // keeps a lone extra pawn out of the general rule below.
    if (ms == SIG_ROOK + SIG_PAWN) {
        if (own_pawns && king_ahead_of(s, kw, lsb(own_pawns)))
            *pct = relative_rank(s, kw) == 7 ? 160 : 190;
        return;
    }

    if (ms - mw <= 1 && !passers) {
        *pct += 10;
        // The defending king and pawns count here but the rooks do not: the test holds when one
        // wing is empty of them.
        const Bitboard defence = pos->colors[w] & ~pos->rooks;
        if (!(defence & KING_SIDE_FILES) || !(defence & QUEEN_SIDE_FILES)) {
            // With one rook this is 8 less the number of pawns, but at least 4: rook and three
            // pawns make 84, so k is 5.
            const int k = max_int(4, 89 - ms);
            const Bitboard their_pawns = pos->pawns & pos->colors[w];
            const Bitboard weak = their_pawns & ~ei->att_king[w] & ~ei->att_pawn[w] &
                                  ~((their_pawns << 1) | (their_pawns >> 1));
            // Weak pawns are those in neither attack set and with no fellow pawn on an adjacent
            // square number. The fewer there are, the more is added: with k = 5, 60 for none, 40
            // for one and 20 for more.
            const int n = popcount(weak);
            *pct += (n == 0 ? 12 : n == 1 ? 8 : 4) * k;
        }
    }
}

void eg_bishop_ending(int s, const Position* pos, EvalInfo* ei, int* score, int* pct) {
    const int w = s ^ 1;
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const int ms = ei->mat_sig[s], mw = ei->mat_sig[w];
    const Bitboard own_pawns = pos->pawns & pos->colors[s];
    const Bitboard passers = ei->pawn_entry->passed & pos->colors[s];
    const int promo_rank = s == WHITE ? 7 : 0;

    // With bishops on the same colour only one case is judged, a single pawn with the defending
    // king in front of it; everything below is for opposite bishops.
    if (!(ei->flags & FLAG_OPPOSITE_BISHOPS)) {
        if (ms == SIG_BISHOP + SIG_PAWN && own_pawns && king_ahead_of(s, kw, lsb(own_pawns)))
            *pct = 95;
        return;
    }
    if (ms == SIG_BISHOP + SIG_PAWN) {
        *pct = 100;
        return;
    }
    // At most one pawn may stand off the rook file for the wrong-corner draw to be declared.
    for (int rook_file = 0; rook_file <= 7; rook_file += 7) {
        if (popcount(own_pawns & ~file_mask[rook_file]) > 1) continue;
        const int corner = make_square(rook_file, promo_rank);
        if (square_distance(kw, corner) < square_distance(ks, corner) &&
            wrong_bishop_for(pos, s, corner)) {
            *pct = 100;
            return;
        }
    }
    const int n = popcount(passers);
    if (n == 0) *pct += 30;
    if (n == 1) *pct += 20;
    const int d = ms - mw;
    // A lead of one or two pawns loses 50 points for each, but never more than half the score: 160
    // with d = 2 becomes 80, not 60, while 300 with d = 1 becomes 250. Black's branch mirrors this
    // because the score is White's view.
    if (d == 1 || d == 2) {
        if (s == WHITE)
            *score = max_int(*score / 2, *score - 50 * d);
        else
            *score = min_int(*score / 2, *score + 50 * d);
    }
    // One passer without the defending king in front of it settles for the smaller increase. With
    // no passers the loop is skipped and the larger one applies.
    for (Bitboard b = passers; b;) {
        if (!king_ahead_of(s, kw, pop_lsb(b))) {
            *pct += 10;
            return;
        }
    }
    *pct += 40;
}

void eg_rook_vs_pawns(int s, const Position* pos, EvalInfo*, int* score, int* pct) {
    const int w = s ^ 1;
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const int w_to_move = pos->side == w;
    const Bitboard own_rooks = pos->rooks & pos->colors[s];
    for (Bitboard b = pos->pawns & pos->colors[w]; b;) {
        const int pawn = pop_lsb(b);
        // Only pawns whose king is within two steps count, or three when that side is to move.
        // Each pawn that qualifies divides the score again, while the percentage keeps its
        // maximum.
        if (square_distance(kw, pawn) - w_to_move >= 3) continue;
        const int promo = promotion_square(w, pawn);
        const int a = square_distance(ks, promo);
        const int bd = square_distance(pawn, promo);
        const int c = square_distance(kw, promo) - w_to_move;
        // x is 0 when a rook already holds the promotion rank from beside the pawn's file,
        // otherwise 1, a step in the defender's favour. White Ke7 to move, no rook on the first
        // rank, against Ke2 and pawn e3: a = 6, bd = 2, c = 1, x = 1, so the percentage is at
        // least 90. In the second branch the bracket is never positive, so it adds at most 65.
        const int x = (own_rooks & rank_mask[rank_of(promo)] & ~file_mask[file_of(promo)]) ? 0 : 1;
        if (bd + c < x + a) {
            *pct = max_int(*pct, 2 * (x - (bd + c) + a) + 82);
            *score /= 4;
        } else if (a > c) {
            *pct = max_int(*pct, 2 * (x - (bd + c) + a) + 65);
            *score /= 2;
        }
    }
}

void eg_knight_pawn(int s, const Position* pos, EvalInfo* ei, int*, int* pct) {
    const int w = s ^ 1;
    const int kw = pos->king_sq[w] & 63;
    const Bitboard own_pawns = pos->pawns & pos->colors[s];
    if (!own_pawns) return;
    const int p = lsb(own_pawns);
    for (int rook_file = 0; rook_file <= 7; rook_file += 7) {
        const int seventh = make_square(rook_file, s == WHITE ? 6 : 1);
        const int corner = make_square(rook_file, s == WHITE ? 7 : 0);
        // A rook pawn on its seventh rank is a draw once the defending king is in the corner or
        // next to it. Only the lowest-numbered pawn is examined.
        if (p == seventh && square_distance(kw, corner) <= 1) *pct = 100;
    }
    // Eight pawns weigh at most 8, so a signature above 8 means the defender has a piece as well.
    if (ei->mat_sig[w] > 8 && king_ahead_of(s, kw, p)) *pct = 95;
}

void eg_queen_vs_rook(int s, const Position* pos, EvalInfo* ei, int* score, int* pct) {
    const int w = s ^ 1;
    if (!pos->pawns) return;
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const Bitboard their_rooks = pos->rooks & pos->colors[w];
    for (Bitboard b = pos->pawns & pos->colors[w]; b;) {
        const int pawn = pop_lsb(b);
        const int t = ranks_to_go(w, pawn);
        // One rank to go gives at least 85, two give at least 80. The other case is a fortress: a
        // pawn still on its starting rank with its king beside it, a rook on a pawn-guarded
        // square, no pawn on the rook's rank, and the attacking king beyond the pawn.
        if (t <= 2) {
            *pct = max_int(*pct, 5 * (18 - t));
            *score /= 4;
        } else if (t == 6 && (pos->rooks & ei->att_pawn[w]) && their_rooks &&
                   !(pos->pawns & rank_mask[rank_of(lsb(their_rooks))]) &&
                   square_distance(pawn, kw) == 1 && relative_rank(w, ks) > relative_rank(w, pawn)) {
            *pct = 95;
            *score /= 4;
        }
    }
}

void eg_kbnk(int s, const Position* pos, EvalInfo*, int* score, int* pct) {
    const int w = s ^ 1;
    const int kw = pos->king_sq[w] & 63;
    const int sign = s == WHITE ? 1 : -1;
    // The bishop can only help to mate in a corner of its own colour.
    const int light = (pos->bishops & pos->colors[s] & LIGHT_SQUARES) != 0;
    // Measured to the nearer corner of the bishop's colour: the bonus is 350 with the bare king in
    // that corner and 0 at distance 7.
    const int d = light ? min_int(square_distance(kw, A8), square_distance(kw, H1))
                        : min_int(square_distance(kw, A1), square_distance(kw, H8));
    *pct = 0;
    *score += sign * 50 * (7 - d);
}

void eg_rook_vs_knight(int s, const Position* pos, EvalInfo*, int* score, int* pct) {
    const int w = s ^ 1;
    if (!pos->knights) return;
    const int sign = s == WHITE ? 1 : -1;
    // The knight's distance from its own king counts squared, so 4 steps apart moves both values
    // by 16.
    const int d = square_distance(lsb(pos->knights), pos->king_sq[w] & 63);
    *pct -= d * d;
    *score += sign * d * d;
}

void eg_queen_vs_pawn(int s, const Position* pos, EvalInfo* ei, int* score, int* pct) {
    const int w = s ^ 1;
    // On the a, c, f and h files a pawn on its seventh rank may hold the queen; on the other files
    // this routine changes nothing.
    const Bitboard drawing_files = file_mask[0] | file_mask[2] | file_mask[5] | file_mask[7];
    if (!(pos->pawns & pos->colors[w] & rank7_mask[w] & drawing_files)) return;
    if (!pos->queens) return;
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const int p = lsb(pos->pawns);
    const int dw = square_distance(kw, p);
    // Either the king touches the pawn and the queen does not, or the king reaches a square of the
    // promotion rank and is within two steps of the pawn.
    const int drawish = (dw == 1 && square_distance(lsb(pos->queens), p) > 1) ||
                        ((ei->att_king[w] & rank8_mask[w]) && dw <= 2);
    if (!drawish) return;
    *score /= 5;
    // An attacking king within two steps of the pawn keeps winning chances at 80; farther off the
    // value climbs from 97 at distance 3 to 100 at 6.
    const int dk = square_distance(ks, p);
    *pct = dk < 3 ? 80 : dk + 94;
}

// Adds the table value of the bare king's square and 10 points for each step the kings are closer
// than 7, so kings two apart add 50. The draw percentage is left alone.
void eg_mop_up(int s, const Position* pos, EvalInfo*, int* score, int*) {
    const int w = s ^ 1;
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const int sign = s == WHITE ? 1 : -1;
    *score += sign * (edge_bonus[kw] + 10 * (7 - square_distance(ks, kw)));
}
