// King and pawn endings: rook pawns that cannot queen against a king in the corner (also
// with a bishop of the wrong colour), king and pawn against king, and rook pawns on both
// sides with one more pawn elsewhere.
#include "eval/endgame_pawn.h"

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/terms_common.h"

bool wrong_bishop_for(const Position* pos, int s, int corner) {
    const bool no_light = !(pos->bishops & pos->colors[s] & LIGHT_SQUARES);
    const bool corner_dark = (DARK_SQUARES >> corner) & 1;
    return no_light != corner_dark;
}

namespace {

// One half of the rook-pawn rule: file 0 (corner a8 / a1, the defender's key file c) or
// file 7 (h8 / h1, key file f).
void rook_pawn_half(int s, const Position* pos, int* pct, int rook_file) {
    const int w = s ^ 1;
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const int w_to_move = pos->side == w;
    const Bitboard pawns = pos->pawns & pos->colors[s];
    const int promo_rank = s == WHITE ? 7 : 0;
    const int corner = make_square(rook_file, promo_rank);
    const int key_file = rook_file == 0 ? 2 : 5;
    const int key_square = make_square(key_file, promo_rank);
    const int step = rook_file == 0 ? 2 : -2;  // from the attacking king toward the key file
    const int has_bishop = (pos->bishops & pos->colors[s]) != 0;
    const int ds = square_distance(ks, corner), dw = square_distance(kw, corner);
    // The queen-side half counts the defender's move in the race to the corner.
    const int tempo = rook_file == 0 ? w_to_move : 0;

    if (dw - tempo < ds && (!has_bishop || wrong_bishop_for(pos, s, corner))) {
        *pct = DRAW_PCT;
        return;
    }
    if (has_bishop) return;
    if (file_of(ks) == rook_file) {
        const int t = square_offset(ks, step, 0);
        if (kw == t) {
            *pct = DRAW_PCT;
            return;
        }
        if (w_to_move && square_distance(t, kw) == 1) {
            *pct = DRAW_PCT;
            return;
        }
        if (file_of(kw) == key_file) {
            const int rank_gap = rank_of(kw) > promo_rank ? rank_of(kw) - promo_rank
                                                          : promo_rank - rank_of(kw);
            if (square_distance(kw, key_square) < ds || rank_gap - w_to_move < 2) {
                *pct = DRAW_PCT;
                return;
            }
        }
    }
    if (kw == key_square && !(king_attacks[corner] & pawns)) *pct = DRAW_PCT;
}

}  // namespace

void eg_rook_pawn(int s, const Position* pos, EvalInfo*, int*, int* pct) {
    const Bitboard pawns = pos->pawns & pos->colors[s];
    if (!(pawns & ~FILE_A)) rook_pawn_half(s, pos, pct, 0);
    if (!(pawns & ~FILE_H)) rook_pawn_half(s, pos, pct, 7);
}

void eg_kpk(int s, const Position* pos, EvalInfo* ei, int* score, int* pct) {
    const int w = s ^ 1;
    const Bitboard pawns = pos->pawns & pos->colors[s];
    if (!pawns) return;
    const int sign = s == WHITE ? 1 : -1;
    const int dir = s == WHITE ? 1 : -1;  // ranks per step forward
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const int s_to_move = pos->side == s, w_to_move = pos->side == w;
    const int p = lsb(pawns);
    const int r = relative_rank(s, p);
    const int q1 = square_offset(p, 0, dir);
    if (q1 < 0) return;
    const int weak_bare = ei->mat_sig[w] == 0;
    auto win = [&](int v) {
        if (weak_bare) *score += sign * v;
    };
    auto draw = [&]() { *pct = DRAW_PCT; };
    // The opposition two squares in front of the strong king decides between a win and a draw
    // (no verdict when that square is off the board).
    auto opposition = [&]() {
        const int o = square_offset(ks, 0, 2 * dir);
        if (o < 0) return;
        if ((kw == o && s_to_move) || (square_distance(kw, o) == 1 && w_to_move))
            draw();
        else
            win(400);
    };

    if (r < 6) {
        const int c2 = square_offset(q1, 0, dir);
        const int near = square_distance(ks, c2) <= 1;
        const int ahead = relative_rank(s, ks) > relative_rank(s, q1);
        if (ahead && near) {
            win(400);
            return;
        }
        if (!ahead && near) {
            if (r >= 4) {
                *score += sign * (weak_bare ? 400 : 100);
                return;
            }
            opposition();
            return;
        }
        if (r == 5 && square_distance(ks, q1) == 1) {
            opposition();
            return;
        }
        if (square_distance(ks, q1) < square_distance(kw, q1) - w_to_move)
            win(100);
        else
            draw();
        return;
    }

    // The pawn stands on its seventh rank; q1 is the promotion square.
    if (square_distance(ks, q1) == 1) {
        *score += sign * 500;
        return;
    }
    if (s_to_move && kw != q1 && (king_attacks[q1] & king_attacks[ks])) {
        *score += sign * 450;
        return;
    }
    const int behind = square_offset(p, 0, -dir);
    if (kw == q1) {
        if ((w_to_move && ks == behind) ||
            (s_to_move && ks != behind && square_distance(ks, p) == 1))
            draw();
        else
            win(400);
        return;
    }
    const int kw_guards_diagonally =
        w_to_move && (pawn_attacks[kw][s] & square_bit[q1]) && !(pawn_attacks[ks][s] & square_bit[q1]);
    if (!kw_guards_diagonally && square_distance(ks, q1) <= square_distance(kw, p) - w_to_move)
        win(400);
    else
        draw();
}

namespace {

// One half of the rook-pawn pair rule: rook file 0 (key file c) or 7 (key file f).
// Returns 1 when this half applied (its entry condition held).
int rook_pawn_pair_half(int s, const Position* pos, int* pct, int rook_file) {
    const int w = s ^ 1;
    const Bitboard file = file_mask[rook_file];
    const Bitboard own = pos->pawns & pos->colors[s];
    const Bitboard theirs = pos->pawns & pos->colors[w];
    if (!(own & file) || !(theirs & file) || popcount(own & ~file) > 1) return 0;
    const int ks = pos->king_sq[s] & 63, kw = pos->king_sq[w] & 63;
    const int w_to_move = pos->side == w;
    const int t = lsb(theirs & file);
    // Only while every pawn of s is behind t and t has left w's first three ranks.
    for (Bitboard b = own; b;)
        if (relative_rank(s, pop_lsb(b)) > relative_rank(s, t)) return 1;
    if (relative_rank(w, t) <= 2) return 1;
    // The pawn of s off the rook file; without one this half has no verdict.
    if (!(own & ~file)) return 1;
    const int o = lsb(own & ~file);
    const int ds = square_distance(ks, t);
    const int dw = square_distance(kw, o) - w_to_move;
    const int beside_t = square_offset(t, rook_file == 0 ? 2 : -2, 0);
    const int key_square = make_square(rook_file == 0 ? 2 : 5, s == WHITE ? 7 : 0);
    if (!(ds + 1 < square_distance(o, beside_t) + dw && ds + 1 < square_distance(o, key_square) + dw))
        *pct = rook_file == 0 ? 90 : 95;
    return 1;
}

}  // namespace

void eg_rook_pawn_pair(int s, const Position* pos, EvalInfo*, int*, int* pct) {
    if (!rook_pawn_pair_half(s, pos, pct, 0)) rook_pawn_pair_half(s, pos, pct, 7);
}
