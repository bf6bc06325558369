// Material table construction.
//
// Every pair of material sets (one per colour) gets its score, game phase,
// draw percentages and endgame routine ids computed once here, so that the
// evaluation reads them with a single lookup.
#include "eval/material.h"

#include <algorithm>

MaterialTable material_table;

namespace {

// Largest count of each kind of material that a signature can express.
constexpr int MAX_PAWNS = 8;
// These limits fix the digits of a signature and the dimensions of the draw memo, so they must
// change together with the SIG_ weights and draw_memo_index.
constexpr int MAX_MINORS = 2;  // knights, bishops and rooks each
constexpr int MAX_QUEENS = 1;

// Memo of drawishness over every argument tuple inside the signature ranges.
constexpr int DRAW_MEMO_SIZE = 9 * 9 * 3 * 3 * 3 * 3 * 3 * 3 * 2 * 2;
// Cannot clash with a stored result, since drawishness_compute never returns a negative value.
constexpr int16_t DRAW_UNKNOWN = INT16_MIN;
int16_t draw_memo[DRAW_MEMO_SIZE];
// The memo is filled with DRAW_UNKNOWN on the first lookup, so drawishness also works before
// material_init has run.
int draw_memo_ready = 0;

// Packs the counts into one number whose digits do not overlap while each count stays within its
// limit. It is the form in which evaluate gets a side's material from the position.
int signature(int p, int n, int b, int r, int q) {
    return p + SIG_KNIGHT * n + SIG_BISHOP * b + SIG_ROOK * r + SIG_QUEEN * q;
}

// Rough size used to decide from which side a pair is computed.
int material_size(int p, int n, int b, int r, int q) {
    return p + 9 * (n + b) + 81 * r + 243 * q;
}

int clamp_count(int v, int hi) {
    return v < 0 ? 0 : (v > hi ? hi : v);
}

int drawishness_memo(int p, int op, int n, int on, int b, int ob, int r, int or_, int q, int oq);

// The draw percentage of the side owning p, n, b, r, q against op ... oq.
// Arguments are within the signature ranges; recursive calls only lower them.
int drawishness_compute(int p, int op, int n, int on, int b, int ob, int r, int or_, int q, int oq) {
    // The side's own minors count together in m; bare means only that the enemy has no minor,
    // whatever heavy pieces or pawns it has.
    const int m = n + b;
    const int bare = (on + ob == 0);
    int w = 0;

    if (p > 0) {
        // The side has pawns: a base value, then, with a single pawn, what
        // the enemy gains by giving up a piece for it.
        int short_case = 0;
        // Each branch picks out balances with enough enemy force to be drawish, such as two rooks
        // each or rook and minor against two rooks. Pairs not named keep w = 0 and can be raised
        // only by the steps below.
        if (q == 0) {
            if (r == 0 || r == 2) {
                if (r == 2 && m == 0 && or_ == 2) short_case = 1;
            } else if (m > 0) {
                if (m == 1 && or_ > 0 && (or_ == 2 || !bare)) short_case = 1;
            } else if (or_ > 0) {  // rook and pawns against a rook
                if (p == 1) w = 20;
                else if (p == 2) w = op == 0 ? 10 : 15;
                else if (p == 3) w = op < 2 ? 10 : 13;
                else w = 10;
            }
        } else {
            if (r > 0) {
                if (r == 1 && m == 0 && oq > 0 && or_ > 0) w = p > 1 ? 5 : 10;
            } else if (m > 0) {
                if (m == 1 && oq > 0 && (!bare || or_ > 0)) short_case = 1;
            } else if (oq > 0) {
                w = p == 1 ? 20 : 10;
            }
        }
        if (short_case) w = p == 1 ? 10 : 5;

        // With one pawn left the enemy can give a piece for it, leaving a pawnless ending whose
        // value is taken less a cost: 20 for a minor, 5 for a rook, 0 for a queen. A bishop is
        // considered only when there is no knight. Bishop and pawn against a lone knight: the lone
        // bishop left over is worth 100, so the result is 80.
        if (p == 1) {
            if (on > 0)
                w = std::max(w, drawishness_memo(0, op, n, on - 1, b, ob, r, or_, q, oq) - 20);
            else if (ob > 0)
                w = std::max(w, drawishness_memo(0, op, n, 0, b, ob - 1, r, or_, q, oq) - 20);
            if (or_ > 0)
                w = std::max(w, drawishness_memo(0, op, n, on, b, ob, r, or_ - 1, q, oq) - 5);
            if (oq > 0)
                w = std::max(w, drawishness_memo(0, op, n, on, b, ob, r, or_, q, oq - 1));
        }
    } else {
        // No pawns: a base value, then the trades the enemy may offer.
        int base = 0;
        // When trades is cleared, w already holds the value and base is ignored; the minor trades
        // further down can still raise it.
        int trades = 1;  // 0: straight to the minor trades with w as set
        if (q > 0) {
            if (r == 0 && q == 1 && m == 0) {
                if (or_ == 2) base = 90;
                else if (or_ >= 1 && on + ob >= 1) base = 75;
            }
        } else if (r == 2) {
            if (m == 0 && oq == 1) base = 90;
        } else if (r == 1 && m == 0) {
            base = (or_ > 0 || oq > 0) ? 100 : 0;
            // The sum may pass 100: a rook against rook and bishop gives 190. Such raw values stay
            // in the memo and feed the recursion; material_compute clamps them only at the end.
            if (ob > 0) base += 90;
            if (on > 0) base += 90;
        } else if (r == 1) {
            if (b == 0 && n == 1 && (oq > 0 || or_ > 0)) base = 95;
            else if (m == 1 && oq == 1) base = 60;
        } else {
            // Without heavy pieces a single minor, or none, cannot win without pawns.
            base = m <= 1 ? 100 : 0;
            if (m == 2) {
                const int no_heavy = (or_ == 0 && oq == 0);
                if (n == 2) {
                    // Two knights cannot force mate against a bare king, but an enemy pawn can
                    // take away the stalemate defence, hence 90 instead of 100.
                    if (op > 0 && bare && no_heavy) { w = 90; trades = 0; }
                    else base = 100;
                } else if (b == 2) {
                    if (no_heavy && on == 1) { w = 17; trades = 0; }
                    else if (no_heavy && bare) { w = 0; trades = 0; }
                    else base = 90;
                } else {
                    if (no_heavy && bare) { w = 0; trades = 0; }
                    else base = 90;
                }
            }
        }

        if (trades) {
            // Removing the enemy queen is tried against the side's own queen, or without one
            // against a rook, or without that against a bishop or else a knight. The result goes
            // into base, so the rook step below must come after it.
            if (oq > 0) {
                if (q > 0) {
                    base = std::max(base, drawishness_memo(0, op, n, on, b, ob, r, or_, q - 1, oq - 1) - 5);
                } else if (r == 0) {
                    if (b > 0)
                        base = std::max(base, drawishness_memo(0, op, n, on, b - 1, ob, 0, or_, 0, oq - 1) - 5);
                    else if (n > 0)
                        base = std::max(base, drawishness_memo(0, op, n - 1, on, 0, ob, 0, or_, 0, oq - 1) - 5);
                } else {
                    base = std::max(base, drawishness_memo(0, op, n, on, b, ob, r - 1, or_, 0, oq - 1) - 5);
                }
            }
            // Each branch overwrites w and then takes base back in, so the better of the trade and
            // the standing value is kept. Trading rooks costs 8 with one rook each and 5 when
            // either side has two; a minor for a rook costs 10.
            if (or_ > 0) {
                if (r > 0) {
                    w = ((r > 1 || or_ > 1) ? -5 : -8) +
                        drawishness_memo(0, op, n, on, b, ob, r - 1, or_ - 1, q, oq);
                    w = std::max(w, base);
                } else if (b > 0) {
                    w = -10 + drawishness_memo(0, op, n, on, b - 1, ob, 0, or_ - 1, q, oq);
                    w = std::max(w, base);
                } else if (n > 0) {
                    w = -10 + drawishness_memo(0, op, n - 1, on, 0, ob, 0, or_ - 1, q, oq);
                    w = std::max(w, base);
                } else {
                    w = base;
                }
            } else {
                w = base;
            }
        }

        // Minor trades.
        const int many = (on + ob > 1) || (m > 1);
        // A trade costs less when pieces remain afterwards. Bishop pair against a lone knight
        // starts at 17, but trading a bishop for the knight leaves a lone bishop at 100, and 100 -
        // 8 = 92 wins.
        const int cost = many ? -8 : -20;
        if (ob > 0 && m > 0) {
            if (b > 0)
                w = std::max(w, cost + drawishness_memo(0, op, n, on, b - 1, ob - 1, r, or_, q, oq));
            else
                w = std::max(w, cost + drawishness_memo(0, op, n - 1, on, 0, ob - 1, r, or_, q, oq));
        }
        if (on > 0 && m > 0) {
            if (b > 0)
                w = std::max(w, cost + drawishness_memo(0, op, n, on - 1, b - 1, ob, r, or_, q, oq));
            else
                w = std::max(w, cost + drawishness_memo(0, op, n - 1, on - 1, 0, ob, r, or_, q, oq));
        }
    }

    // With a few pawns against enemy pawns, also consider one pawn each fewer.
    if (op == 0) return w;
    // Half the value with one pawn fewer on each side acts as a lower bound, reduced by 10 when
    // the side has more pawns. With a bishop each, one pawn each is 80, so two pawns each give 40,
    // and two against one give 40 - 10 = 30.
    if (p >= 2 && p <= 4) {
        int h = drawishness_memo(p - 1, op - 1, n, on, b, ob, r, or_, q, oq) / 2;
        w = op < p ? std::max(w, h - 10) : std::max(w, h);
    }
    return w;
}

// Mixed-radix index: each multiplier is the number of values of the count added next, so the
// largest index is DRAW_MEMO_SIZE - 1. A count beyond its limit would land on another tuple's
// cell, which is why drawishness clamps its arguments first.
int draw_memo_index(int p, int op, int n, int on, int b, int ob, int r, int or_, int q, int oq) {
    int i = p;
    i = i * 9 + op;
    i = i * 3 + n;
    i = i * 3 + on;
    i = i * 3 + b;
    i = i * 3 + ob;
    i = i * 3 + r;
    i = i * 3 + or_;
    i = i * 2 + q;
    i = i * 2 + oq;
    return i;
}

int drawishness_memo(int p, int op, int n, int on, int b, int ob, int r, int or_, int q, int oq) {
    if (!draw_memo_ready) {
        std::fill(draw_memo, draw_memo + DRAW_MEMO_SIZE, DRAW_UNKNOWN);
        draw_memo_ready = 1;
    }
    const int i = draw_memo_index(p, op, n, on, b, ob, r, or_, q, oq);
    if (draw_memo[i] == DRAW_UNKNOWN)
        draw_memo[i] = static_cast<int16_t>(drawishness_compute(p, op, n, on, b, ob, r, or_, q, oq));
    return draw_memo[i];
}

// The four phase anchors of the score, in the order s0, s8, s24, s32.
constexpr int ANCHORS = 4;
// The first five fields multiply the differences in piece counts; the rest multiply the balance
// terms pair, kn, rk, hv and tr that material_compute derives.
struct AnchorWeights {
    int pawn, knight, bishop, rook, queen, pair, kn, rk, hv, tr;
};
constexpr AnchorWeights anchor_weights[ANCHORS] = {
    {125, 363, 362, 612, 1150, 55, 5, 0, 48, 36},  // phase 0
    {115, 333, 333, 580, 1080, 51, 4, 2, 32, 22},  // phase 8
    {89, 300, 311, 466, 890, 41, 2, 4, 0, 0},      // phase 24
    {89, 300, 311, 454, 890, 34, 0, 5, 0, 0},      // phase 32
};

int clamp_pct(int v) {
    return v < 0 ? 0 : (v > 100 ? 100 : v);
}

// The entry for White material (wP .. wQ) against Black material (bP .. bQ).
MaterialEntry material_compute(int wP, int wN, int wB, int wR, int wQ,
                               int bP, int bN, int bB, int bR, int bQ) {
    const int wMin = wN + wB;
    const int bMin = bN + bB;
    const int phase = material_phase(wMin + bMin, wR + bR, wQ + bQ);

    // Score at the four phase anchors.
    const int dP = wP - bP, dN = wN - bN, dB = wB - bB, dR = wR - bR, dQ = wQ - bQ;
    const int pair = (wB == 2) - (bB == 2);
    // Knights gain with each of their own pawns above five and lose with each below; rk does the
    // reverse for rooks. A knight beside eight pawns earns 3 * 5 = 15 at phase 0.
    const int kn = wN * (wP - 5) - bN * (bP - 5);
    const int rk = bR * (bP - 5) - wR * (wP - 5);
    const int hv = (wR + wQ < 3) - (bR + bQ < 3);
    // Negative for the side with two rooks, so its second rook is worth a little less, but only at
    // the two low-phase anchors.
    const int tr = (bR == 2) - (wR == 2);
    int s[ANCHORS];
    for (int a = 0; a < ANCHORS; a++) {
        const AnchorWeights& k = anchor_weights[a];
        s[a] = dP * k.pawn + dN * k.knight + dB * k.bishop + dR * k.rook + dQ * k.queen +
               pair * k.pair + kn * k.kn + rk * k.rk + hv * k.hv + tr * k.tr;
    }
    auto add = [&s](int a0, int a8, int a24, int a32) {
        s[0] += a0;
        s[1] += a8;
        s[2] += a24;
        s[3] += a32;
    };

    // Corrections for particular balances.
    if (bR > 0 && wR == 0 && wQ == 0 && wB < 2)
        add(-12, -10, -6, -3);  // rook against no heavy piece
    else if (bR == 0 && wR > 0 && bQ == 0 && bB < 2)
        add(12, 10, 6, 3);
    if (wB == 2 && wN == 0 && bB == 0 && bN == 2 && wR == bR && wQ == bQ)
        add(10, 10, 10, 10);  // bishop pair against knight pair
    if (wB == 0 && wN == 2 && bB == 2 && bN == 0 && wR == bR && wQ == bQ)
        add(-10, -10, -10, -10);
    if (wQ == 1 && bQ == 0 && bMin + bR >= wMin + wR + 3 && bR >= wR && wP > 0 && bP > 0) {
        if (wR < bR) add(-25, -25, -25, -25);  // queen against pieces
        else add(-10, -13, -16, -19);
    }
    if (wR + wQ > 0 && bQ == 0 && bMin + bR == 0)
        add(50, 50, 50, 50);  // heavy piece against bare pawns
    // These bonuses are given to White only. A pair that material_init skips gets them for Black
    // through the mirrored entry, with the sign turned.
    if (wMin >= bMin) {
        if (bR < wR && wQ >= bQ) add(20, 20, 20, 20);
        if (bMin < wMin && wR >= bR && wQ >= bQ) add(5, 10, 15, 20);
    }

    // Interpolation by phase.
    int score;
    // The weights in each branch add up to its divisor. Phase 12, for example, takes 12 parts of
    // the phase 8 anchor and 4 parts of the phase 24 anchor, over 16.
    if (phase < 8)
        score = (phase * s[1] + (8 - phase) * s[0]) / 8;
    else if (phase > 23)
        score = ((phase - 24) * s[3] + (32 - phase) * s[2]) / 8;
    else
        score = ((phase - 8) * s[2] + (24 - phase) * s[1]) / 16;

    // Endgame corrections: hard-to-win material is scored lower.
    const int surplus_w = 3 * (3 * (wQ - bQ) + wMin - bMin) + 5 * (wR - bR);
    // The surplus counts a minor as 3, a rook as 5 and a queen as 9, and ignores pawns. A value of
    // 3 or less means at most about a minor ahead: rook against bishop is 2, queen against rook is
    // 4.
    const int surplus_b = 3 * (3 * (bQ - wQ) + bMin - wMin) + 5 * (bR - wR);
    // Cleared when the two-knights case has done its own scaling, so that the general halving for
    // a pawnless side is not applied on top.
    int check_pawnless_white = 1;
    if (wQ == 1 && wR == 0 && wMin == 0 && bQ == 1 && bR == 0 && bMin == 0)
        score = score * 9 / 10;  // queen and pawns each
    if (wQ == 0 && wR == 1 && wMin == 0 && bQ == 0 && bR == 1 && bMin == 0)
        score = score * 9 / 10;  // rook and pawns each
    if (wQ == 0 && wR == 0) {
        if (wMin == 1 && wP == 0 && bQ == 0 && bR == 0 && bMin == 0)
            score -= 181;  // a lone minor piece
        if (wB == 0 && wN == 2 && wP == 0) {  // two knights without pawns
            check_pawnless_white = 0;
            int halve = 1;
            // Against no heavy piece the score loses 363, is halved and stops at 0. Two knights
            // against a bare king start at 681 and end at (681 - 363) / 2 = 159.
            if (bQ == 0 && bR == 0) {
                if (score < 1) {
                    halve = 0;
                } else {
                    score = (score - 363) / 2;
                    if (score < 0) {
                        score = 0;
                        halve = 0;
                    }
                }
            }
            if (halve && score > 0 && surplus_w <= 3) score /= 2;
        }
    }
    if (check_pawnless_white && wP == 0 && score > 0 && surplus_w <= 3) score /= 2;
    if (bP == 0 && score < 0 && surplus_b <= 3) score /= 2;

    // Draw percentages.
    const int pct_w = clamp_pct(drawishness_memo(wP, bP, wN, bN, wB, bB, wR, bR, wQ, bQ));
    // Clamping comes first because the raw values may pass 100: the tests below compare with
    // exactly 100, and the entry stores the percentage in a byte.
    const int pct_b = clamp_pct(drawishness_memo(bP, wP, bN, wN, bB, wB, bR, wR, bQ, wQ));
    // A side that can at best draw must not be shown ahead of one that can still win. White knight
    // against Black pawn: 218 less 181 is 37, halved to 18; White's percentage is 100 and Black's
    // 80, so the score becomes -10.
    if (pct_w == 100 && pct_b < 100 && score >= -9) score = -10;
    if (pct_b == 100 && score < 10 && pct_w < 100) score = 10;

    // Endgame routine ids.
    const int sig_w = signature(wP, wN, wB, wR, wQ);
    const int sig_b = signature(bP, bN, bB, bR, bQ);
    // Later tests overwrite earlier ids, except where they ask for EG_NONE, so the order of the
    // blocks decides which routine wins. Each id is the one evaluate uses when that colour is
    // treated as ahead.
    int id_w = EG_NONE, id_b = EG_NONE;
    if (sig_w == 1) id_w = EG_KPK;
    if (sig_b == 1) id_b = EG_KPK;
    if (wR == 1 && wQ == 0 && wMin == 0) {
        if (wP > 0 && bR == 1 && bQ == 0 && bMin == 0) id_w = EG_ROOK_ENDING;
        if (bP > 0 && bR == 1 && bQ == 0 && bMin == 0) id_b = EG_ROOK_ENDING;
    }
    if (!(wB == 1 && bB == 1 && wR == 0 && bR == 0)) {
        if (wR == 1 && wQ == 0 && wMin == 0 && bQ == 0 && wP == 0 && bP > 0 && bMin + bR == 0)
            id_w = EG_ROOK_VS_PAWNS;
        if (bR == 1 && bQ == 0 && bMin == 0 && bP == 0 && wQ == 0 && wP > 0 && wMin + wR == 0)
            id_b = EG_ROOK_VS_PAWNS;
    } else if (wQ == 0 && bQ == 0 && wN == 0 && bN == 0) {
        id_w = id_b = EG_BISHOP_ENDING;
    }
    if (wP == 1 && wN == 1 && wB == 0 && wR == 0 && wQ == 0) id_w = EG_KNIGHT_PAWN;
    if (bP == 1 && bN == 1 && bB == 0 && bR == 0 && bQ == 0) id_b = EG_KNIGHT_PAWN;
    if (wQ == 1 && wP == 0 && wMin + wR == 0 && bR == 1 && bQ == 0 && bMin == 0 && bP > 0)
        id_w = EG_QUEEN_VS_ROOK;
    else if (bQ == 1 && bMin + bR == 0 && bP == 0 && wR == 1 && wQ == 0 && wMin == 0 && wP > 0)
        id_b = EG_QUEEN_VS_ROOK;
    // Only White's form is tested: the reverse pair is smaller on White's side, so material_init
    // skips it and swaps the ids in the mirror. The same holds for rook against knight and queen
    // against one pawn below.
    if (sig_w == SIG_KNIGHT + SIG_BISHOP && sig_b == 0) id_w = EG_KBNK;
    int mop_up = 1;
    if (wQ == 0 && bQ == 0 && wN == 0 && bN == 0 && wR == bR && wR > 0 && wB == 1 && bB == 1) {
        id_w = id_b = EG_ROOKS_BISHOP;
    } else {
        // The general pawn ids fill in only where no more specific ending was found.
        if (id_w == EG_NONE && wP > 0 && wQ == 0) {
            if (wMin + wR == 1 && wB == 1) id_w = EG_BISHOP_PAWNS;
            if (wMin + wR == 0 && wP > 1) id_w = EG_PAWNS;
        }
        if (id_b == EG_NONE && bP > 0 && bQ == 0) {
            if (bMin + bR == 1 && bB == 1) id_b = EG_BISHOP_PAWNS;
            if (bMin + bR == 0 && bP > 1) id_b = EG_PAWNS;
        }
        if (wQ == 0 && wMin == 0 && wR == 1 && bQ == 0 && bR == 0 && bB == 0 && bN == 1 && wP == 0 &&
            bP == 0)
            id_w = EG_ROOK_VS_KNIGHT;
        if (wQ == 1) {
            if (bQ == 0) {
                if (wMin + wR == 0 && bMin + bR == 0 && wP == 0 && bP == 1) id_w = EG_QUEEN_VS_PAWN;
            } else if (wMin + wR == 0 && bMin + bR == 0 && wP + bP > 0) {
                id_w = id_b = EG_QUEEN_PAWNS;
                // Both ids are set already, so the mop-up search is skipped.
                mop_up = 0;
            }
        }
    }
    if (mop_up) {
        // Mop-up is the last resort for a pawnless side with a clear lead. It reads the final
        // score and percentage, so it has to follow all the corrections above.
        if (id_w == EG_NONE && score > 40 && wP == 0 && pct_w < 100) id_w = EG_MOP_UP;
        if (id_b == EG_NONE && score < -40 && bP == 0 && pct_b < 100) id_b = EG_MOP_UP;
    }

    MaterialEntry e;
    e.value = static_cast<int16_t>(score);
    e.phase = static_cast<int8_t>(phase);
    e.draw_pct[0] = static_cast<uint8_t>(pct_w);
    e.draw_pct[1] = static_cast<uint8_t>(pct_b);
    e.endgame_id[0] = static_cast<uint8_t>(id_w);
    e.endgame_id[1] = static_cast<uint8_t>(id_b);
    e.unused = 0;
    return e;
}

}  // namespace

// A missing minor costs 1, a rook 3 and a queen 5, and each missing piece beyond six costs 1 more.
// The full set gives 32; with only the queens gone it is 32 - 2 - 4 - 4 = 22, and two rooks alone
// give 2.
int material_phase(int minors, int rooks, int queens) {
    const int missing_queens = 2 - queens;
    const int missing_heavies = missing_queens + 4 - rooks;
    const int missing_pieces = missing_heavies + 8 - minors;
    int phase = 32 - missing_pieces - (missing_pieces > 6 ? missing_pieces - 6 : 0) -
                2 * missing_heavies - 2 * missing_queens;
    if (phase < 0) phase = 0;
    if (phase > 32) phase = 32;
    return phase;
}

// Counts outside the signature ranges are clamped into them, so any input
// reads a tabulated case.
int drawishness(int pawns, int opp_pawns, int knights, int opp_knights, int bishops,
                int opp_bishops, int rooks, int opp_rooks, int queens, int opp_queens) {
    // Only the counts are clamped; the returned percentage is the raw memo value and may exceed
    // 100.
    return drawishness_memo(clamp_count(pawns, MAX_PAWNS), clamp_count(opp_pawns, MAX_PAWNS),
                            clamp_count(knights, MAX_MINORS), clamp_count(opp_knights, MAX_MINORS),
                            clamp_count(bishops, MAX_MINORS), clamp_count(opp_bishops, MAX_MINORS),
                            clamp_count(rooks, MAX_MINORS), clamp_count(opp_rooks, MAX_MINORS),
                            clamp_count(queens, MAX_QUEENS), clamp_count(opp_queens, MAX_QUEENS));
}

// Has to run before evaluate reads the table.
void material_init() {
    // Every entry is written: a pair skipped here is stored as the mirror
    // of the pair with the colours exchanged.
    for (int wQ = 0; wQ <= MAX_QUEENS; wQ++)
    for (int bQ = 0; bQ <= MAX_QUEENS; bQ++)
    for (int wR = 0; wR <= MAX_MINORS; wR++)
    for (int bR = 0; bR <= MAX_MINORS; bR++)
    for (int wB = 0; wB <= MAX_MINORS; wB++)
    for (int bB = 0; bB <= MAX_MINORS; bB++)
    for (int wN = 0; wN <= MAX_MINORS; wN++)
    for (int bN = 0; bN <= MAX_MINORS; bN++)
    for (int wP = 0; wP <= MAX_PAWNS; wP++)
    for (int bP = 0; bP <= MAX_PAWNS; bP++) {
        const int sig_w = signature(wP, wN, wB, wR, wQ);
        const int sig_b = signature(bP, bN, bB, bR, bQ);
        // Pairs with the larger material on Black's side come from the mirror.
        if (material_size(bP, bN, bB, bR, bQ) >= material_size(wP, wN, wB, wR, wQ) && sig_w < sig_b)
            continue;
        // Some pairs pass the test in both orders, such as two knights against a bishop, where
        // size and signature disagree. Each pass then writes both entries and the later one
        // stands, so the loop order matters.
        const MaterialEntry e = material_compute(wP, wN, wB, wR, wQ, bP, bN, bB, bR, bQ);
        material_table[sig_w * MAT_SIG_COUNT + sig_b] = e;
        // With equal signatures this is the entry just written; that does no harm, because equal
        // material scores 0 and has the same percentage and id on both sides.
        MaterialEntry& m = material_table[sig_b * MAT_SIG_COUNT + sig_w];
        // The value is from White's view, so it changes sign; the phase belongs to both colours
        // and is copied.
        m.value = static_cast<int16_t>(-e.value);
        m.phase = e.phase;
        m.draw_pct[0] = e.draw_pct[1];
        m.draw_pct[1] = e.draw_pct[0];
        m.endgame_id[0] = e.endgame_id[1];
        m.endgame_id[1] = e.endgame_id[0];
        m.unused = 0;
    }
}
