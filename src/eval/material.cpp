// Material table construction.
//
// Every pair of material sets (one per colour) gets its score, game phase,
// draw percentages and endgame routine ids computed once here, so that the
// evaluation reads them with a single lookup.
#include "eval/material.h"

#include <algorithm>
#include <array>
#include <vector>

MaterialTable material_table;

namespace {

// Largest count of each kind of material that a signature can express.
constexpr int MAX_PAWNS = 8;
// These limits fix the digits of a signature and the dimensions of the draw memo, so they must
// change together with the SIG_ weights and draw_memo_index.
constexpr int MAX_MINORS = 2;  // knights, bishops and rooks each
constexpr int MAX_QUEENS = 1;

// The men of one side besides its king.
struct Men {
    int pawns, knights, bishops, rooks, queens;

    int minors() const { return knights + bishops; }
    int heavies() const { return rooks + queens; }
    int pieces() const { return minors() + heavies(); }
};

// The same men with one of the given kind fewer: minus(men, &Men::rooks).
Men minus(Men men, int Men::*kind) {
    men.*kind -= 1;
    return men;
}

// The side's signature (material.h).
int signature(const Men& m) {
    return m.pawns + SIG_KNIGHT * m.knights + SIG_BISHOP * m.bishops + SIG_ROOK * m.rooks + SIG_QUEEN * m.queens;
}

// Rough size used to decide from which side a pair is computed.
int material_size(const Men& m) { return m.pawns + 9 * m.minors() + 81 * m.rooks + 243 * m.queens; }

// Shapes of a side's pieces (its pawns aside).
bool lone_queen(const Men& m) { return m.queens == 1 && m.rooks == 0 && m.minors() == 0; }
bool lone_rook(const Men& m) { return m.rooks == 1 && m.queens == 0 && m.minors() == 0; }
bool lone_bishop(const Men& m) { return m.bishops == 1 && m.knights == 0 && m.heavies() == 0; }

// A count brought into 0..hi.
int clamp_count(int v, int hi) {
    return v < 0 ? 0 : (v > hi ? hi : v);
}

// ---- Draw percentages ------------------------------------------------------------------------

// What a trade offered by the enemy costs the draw chance, in percentage points.
constexpr int QUEEN_TRADE_COST = 5;          // the enemy queen against an own piece
constexpr int ROOK_TRADE_COST = 5;           // rook against rook, more rooks left on the board
constexpr int LAST_ROOKS_TRADE_COST = 8;     // rook against rook, the last one each
constexpr int ROOK_FOR_MINOR_COST = 10;      // the enemy rook against an own minor
constexpr int MINOR_TRADE_COST = 8;          // minor against minor, more minors left
constexpr int LAST_MINORS_TRADE_COST = 20;   // minor against minor, the last one each
constexpr int MINOR_FOR_LAST_PAWN_COST = 20;  // an enemy minor given up for the side's only pawn
constexpr int ROOK_FOR_LAST_PAWN_COST = 5;    // an enemy rook given up for it
constexpr int PAWN_TRADE_COST = 10;           // a pawn each, the side keeping more than the enemy

// A side with pawns and pieces matched on both sides (two rooks each; rook or queen and one minor
// against the same heavy piece and another piece): the pawns alone must win it.
constexpr int MATCHED_PIECES_ONE_PAWN = 10;
constexpr int MATCHED_PIECES_PAWNS = 5;

// The draw percentage of a side with rook and pawns against a rook, by its pawns and the enemy's.
int rook_ending_pct(int pawns, int enemy_pawns) {
    switch (pawns) {
        case 1: return 20;
        case 2: return enemy_pawns == 0 ? 10 : 15;
        case 3: return enemy_pawns < 2 ? 10 : 13;
        default: return 10;
    }
}

// The draw percentage of a side with pawns before any trade, by the pieces on both sides.
int pawns_start_pct(const Men& own, const Men& enemy) {
    const int p = own.pawns;
    const bool enemy_minors = enemy.minors() > 0;
    bool matched = false;
    int pct = 0;
    if (own.queens == 0) {
        if (own.rooks != 1) {
            matched = own.rooks == 2 && own.minors() == 0 && enemy.rooks == 2;
        } else if (own.minors() > 0) {
            matched = own.minors() == 1 && enemy.rooks > 0 && (enemy.rooks == 2 || enemy_minors);
        } else if (enemy.rooks > 0) {
            pct = rook_ending_pct(p, enemy.pawns);
        }
    } else {
        if (own.rooks > 0) {
            // Queen and rook against queen and rook.
            if (own.rooks == 1 && own.minors() == 0 && enemy.queens > 0 && enemy.rooks > 0) pct = p > 1 ? 5 : 10;
        } else if (own.minors() > 0) {
            matched = own.minors() == 1 && enemy.queens > 0 && (enemy_minors || enemy.rooks > 0);
        } else if (enemy.queens > 0) {
            pct = p == 1 ? 20 : 10;  // queen and pawns against a queen
        }
    }
    if (matched) pct = p == 1 ? MATCHED_PIECES_ONE_PAWN : MATCHED_PIECES_PAWNS;
    return pct;
}

// Where a side without pawns starts: its percentage, and whether that stands as it is (settled)
// or the enemy's trades of a queen or rook may raise it. Minor trades are looked at either way.
struct PawnlessStart {
    int pct;
    bool settled;
};

// The start of a side without pawns, by the pieces on both sides.
PawnlessStart pawnless_start(const Men& own, const Men& enemy) {
    const int minors = own.minors();
    const bool enemy_minors = enemy.minors() > 0;
    if (own.queens > 0) {
        // A lone queen against two rooks, or against a rook and a minor.
        if (own.rooks == 0 && own.queens == 1 && minors == 0) {
            if (enemy.rooks == 2) return {90, false};
            if (enemy.rooks >= 1 && enemy_minors) return {75, false};
        }
        return {0, false};
    }
    if (own.rooks == 2) return {minors == 0 && enemy.queens == 1 ? 90 : 0, false};  // two rooks against a queen
    if (own.rooks == 1 && minors == 0) {
        // A lone rook: drawn against a heavy piece, more so with enemy minors beside it.
        int pct = enemy.heavies() > 0 ? 100 : 0;
        if (enemy.bishops > 0) pct += 90;
        if (enemy.knights > 0) pct += 90;
        return {pct, false};
    }
    if (own.rooks == 1) {
        // Rook and knight against a heavy piece; rook and one minor against a queen.
        if (own.bishops == 0 && own.knights == 1 && enemy.heavies() > 0) return {95, false};
        if (minors == 1 && enemy.queens == 1) return {60, false};
        return {0, false};
    }
    // Minor pieces alone: one cannot win, three or more can.
    if (minors <= 1) return {100, false};
    if (minors > 2) return {0, false};
    const bool enemy_bare = !enemy_minors;  // no enemy minor (heavy pieces aside)
    const bool enemy_no_heavy = enemy.heavies() == 0;
    if (own.knights == 2) {
        // Two knights: only enemy pawns give them a chance.
        if (enemy.pawns > 0 && enemy_bare && enemy_no_heavy) return {90, true};
        return {100, false};
    }
    if (own.bishops == 2) {
        if (enemy_no_heavy && enemy.knights == 1) return {17, true};
        if (enemy_no_heavy && enemy_bare) return {0, true};
        return {90, false};
    }
    // Bishop and knight.
    if (enemy_no_heavy && enemy_bare) return {0, true};
    return {90, false};
}

// Memo of the draw percentage over every pair of men within the signature ranges.
class DrawishnessTable {
public:
    DrawishnessTable() : pct_(SIZE, UNKNOWN) {}

    // The draw percentage (before clamping) of the side owning own against enemy. Counts lie
    // within the signature ranges; the trades considered only lower them.
    int of(const Men& own, const Men& enemy) {
        int16_t& pct = pct_[index(own, enemy)];
        if (pct == UNKNOWN) pct = static_cast<int16_t>(compute(own, enemy));
        return pct;
    }

private:
    static constexpr int SIZE = 9 * 9 * 3 * 3 * 3 * 3 * 3 * 3 * 2 * 2;
    static constexpr int16_t UNKNOWN = INT16_MIN;

    static int index(const Men& own, const Men& enemy) {
        int i = own.pawns;
        i = i * 9 + enemy.pawns;
        i = i * 3 + own.knights;
        i = i * 3 + enemy.knights;
        i = i * 3 + own.bishops;
        i = i * 3 + enemy.bishops;
        i = i * 3 + own.rooks;
        i = i * 3 + enemy.rooks;
        i = i * 2 + own.queens;
        i = i * 2 + enemy.queens;
        return i;
    }

    int compute(const Men& own, const Men& enemy) {
        const int pct = own.pawns > 0 ? with_pawns(own, enemy) : without_pawns(own, enemy);
        return after_pawn_trade(own, enemy, pct);
    }

    // A side with pawns: its start and, with a single pawn, what the enemy gains by giving up a
    // piece for it (the pawnless ending that is left, less the cost).
    int with_pawns(const Men& own, const Men& enemy) {
        int pct = pawns_start_pct(own, enemy);
        if (own.pawns != 1) return pct;
        const Men no_pawn = minus(own, &Men::pawns);
        if (enemy.knights > 0)
            pct = std::max(pct, of(no_pawn, minus(enemy, &Men::knights)) - MINOR_FOR_LAST_PAWN_COST);
        else if (enemy.bishops > 0)
            pct = std::max(pct, of(no_pawn, minus(enemy, &Men::bishops)) - MINOR_FOR_LAST_PAWN_COST);
        if (enemy.rooks > 0) pct = std::max(pct, of(no_pawn, minus(enemy, &Men::rooks)) - ROOK_FOR_LAST_PAWN_COST);
        if (enemy.queens > 0) pct = std::max(pct, of(no_pawn, minus(enemy, &Men::queens)));
        return pct;
    }

    // A side without pawns: its start, the trades of a queen or a rook the enemy may offer unless
    // the start is settled, then the minor trades.
    int without_pawns(const Men& own, const Men& enemy) {
        const PawnlessStart start = pawnless_start(own, enemy);
        const int pct = start.settled ? start.pct : after_heavy_trades(own, enemy, start.pct);
        return after_minor_trades(own, enemy, pct);
    }

    // The enemy queen traded for an own queen, or else for a rook, or a bishop, or a knight; then
    // an enemy rook for an own rook, or a bishop, or a knight.
    int after_heavy_trades(const Men& own, const Men& enemy, int pct) {
        if (enemy.queens > 0) {
            const Men fewer_enemy = minus(enemy, &Men::queens);
            int Men::*given = nullptr;
            if (own.queens > 0) given = &Men::queens;
            else if (own.rooks > 0) given = &Men::rooks;
            else if (own.bishops > 0) given = &Men::bishops;
            else if (own.knights > 0) given = &Men::knights;
            if (given) pct = std::max(pct, of(minus(own, given), fewer_enemy) - QUEEN_TRADE_COST);
        }
        if (enemy.rooks == 0) return pct;
        const Men fewer_enemy = minus(enemy, &Men::rooks);
        int traded;
        if (own.rooks > 0) {
            const int cost = own.rooks > 1 || enemy.rooks > 1 ? ROOK_TRADE_COST : LAST_ROOKS_TRADE_COST;
            traded = of(minus(own, &Men::rooks), fewer_enemy) - cost;
        } else if (own.bishops > 0) {
            traded = of(minus(own, &Men::bishops), fewer_enemy) - ROOK_FOR_MINOR_COST;
        } else if (own.knights > 0) {
            traded = of(minus(own, &Men::knights), fewer_enemy) - ROOK_FOR_MINOR_COST;
        } else {
            return pct;
        }
        return std::max(traded, pct);
    }

    // An own minor (a bishop before a knight) traded for an enemy bishop or knight.
    int after_minor_trades(const Men& own, const Men& enemy, int pct) {
        if (own.minors() == 0) return pct;
        const int cost = enemy.minors() > 1 || own.minors() > 1 ? MINOR_TRADE_COST : LAST_MINORS_TRADE_COST;
        const Men fewer_own = minus(own, own.bishops > 0 ? &Men::bishops : &Men::knights);
        if (enemy.bishops > 0) pct = std::max(pct, of(fewer_own, minus(enemy, &Men::bishops)) - cost);
        if (enemy.knights > 0) pct = std::max(pct, of(fewer_own, minus(enemy, &Men::knights)) - cost);
        return pct;
    }

    // With two to four pawns against enemy pawns, one pawn each fewer counts at half.
    int after_pawn_trade(const Men& own, const Men& enemy, int pct) {
        if (enemy.pawns == 0 || own.pawns < 2 || own.pawns > 4) return pct;
        const int half = of(minus(own, &Men::pawns), minus(enemy, &Men::pawns)) / 2;
        return enemy.pawns < own.pawns ? std::max(pct, half - PAWN_TRADE_COST) : std::max(pct, half);
    }

    std::vector<int16_t> pct_;
};

// A draw percentage brought into 0..100.
int clamp_pct(int v) {
    return v < 0 ? 0 : (v > 100 ? 100 : v);
}

// ---- The score -------------------------------------------------------------------------------

// The score is set at four phase anchors and interpolated between them by the phase.
constexpr int ANCHORS = 4;
constexpr int ANCHOR_PHASES[ANCHORS] = {0, 8, 24, 32};
using AnchorScores = std::array<int, ANCHORS>;

// The weights of the balance terms at one anchor, per unit of each term.
struct AnchorWeights {
    int pawn, knight, bishop, rook, queen;
    int bishop_pair;      // two bishops
    int knight_per_pawn;  // each knight, per own pawn beyond five
    int rook_per_pawn;    // each rook, per own pawn beyond five
    int all_heavies;      // both rooks and the queen: heavy pieces that do the same work
    int rook_pair;        // two rooks
};
constexpr AnchorWeights anchor_weights[ANCHORS] = {
    {125, 363, 362, 612, 1150, 55, 5, 0, -48, -36},  // phase 0
    {115, 333, 333, 580, 1080, 51, 4, -2, -32, -22},  // phase 8
    {89, 300, 311, 466, 890, 41, 2, -4, 0, 0},        // phase 24
    {89, 300, 311, 454, 890, 34, 0, -5, 0, 0},        // phase 32
};

// The balance terms: White's count of each less Black's.
struct BalanceTerms {
    int pawns, knights, bishops, rooks, queens;
    int bishop_pair, knight_pawns, rook_pawns, all_heavies, rook_pair;
};

// The balance terms of White's men against Black's.
BalanceTerms balance_of(const Men& w, const Men& b) {
    BalanceTerms t;
    t.pawns = w.pawns - b.pawns;
    t.knights = w.knights - b.knights;
    t.bishops = w.bishops - b.bishops;
    t.rooks = w.rooks - b.rooks;
    t.queens = w.queens - b.queens;
    t.bishop_pair = (w.bishops == 2) - (b.bishops == 2);
    t.knight_pawns = w.knights * (w.pawns - 5) - b.knights * (b.pawns - 5);
    t.rook_pawns = w.rooks * (w.pawns - 5) - b.rooks * (b.pawns - 5);
    t.all_heavies = (w.heavies() == 3) - (b.heavies() == 3);
    t.rook_pair = (w.rooks == 2) - (b.rooks == 2);
    return t;
}

// The balance's score at one anchor.
int weigh(const BalanceTerms& t, const AnchorWeights& k) {
    return t.pawns * k.pawn + t.knights * k.knight + t.bishops * k.bishop + t.rooks * k.rook + t.queens * k.queen +
           t.bishop_pair * k.bishop_pair + t.knight_pawns * k.knight_per_pawn + t.rook_pawns * k.rook_per_pawn +
           t.all_heavies * k.all_heavies + t.rook_pair * k.rook_pair;
}

// Corrections for particular balances, for White (Black's with the sign turned), at the anchors.
constexpr AnchorScores ROOK_AGAINST_NO_HEAVY = {12, 10, 6, 3};  // and no bishop pair either
constexpr AnchorScores BISHOP_PAIR_AGAINST_KNIGHT_PAIR = {10, 10, 10, 10};
// The queen against three more pieces, pawns on both sides; more so when they hold more rooks.
constexpr AnchorScores QUEEN_AGAINST_PIECES = {-10, -13, -16, -19};
constexpr AnchorScores QUEEN_AGAINST_PIECES_AND_ROOKS = {-25, -25, -25, -25};
constexpr AnchorScores HEAVY_AGAINST_PAWNS = {50, 50, 50, 50};  // no enemy piece at all
constexpr AnchorScores ROOK_AHEAD = {20, 20, 20, 20};           // not behind in minors or queens
constexpr AnchorScores MINOR_AHEAD = {5, 10, 15, 20};           // not behind in rooks or queens

// Adds a correction (sign 1, White's) or takes it away (sign -1, Black's).
void add_to(AnchorScores* s, const AnchorScores& correction, int sign = 1) {
    for (int a = 0; a < ANCHORS; a++) (*s)[a] += sign * correction[a];
}

// The balances of the corrections, for side against other.
bool rook_against_no_heavy(const Men& side, const Men& other) {
    return side.rooks > 0 && other.heavies() == 0 && other.bishops < 2;
}

bool bishop_pair_against_knight_pair(const Men& side, const Men& other) {
    return side.bishops == 2 && side.knights == 0 && other.bishops == 0 && other.knights == 2 &&
           side.rooks == other.rooks && side.queens == other.queens;
}

// The score at each anchor: the weighed balance and the corrections. Some corrections look at
// White's side only: the table is computed from the side with more material and mirrored.
AnchorScores anchor_scores(const Men& w, const Men& b) {
    const BalanceTerms terms = balance_of(w, b);
    AnchorScores s;
    for (int a = 0; a < ANCHORS; a++) s[a] = weigh(terms, anchor_weights[a]);

    if (rook_against_no_heavy(b, w))
        add_to(&s, ROOK_AGAINST_NO_HEAVY, -1);
    else if (rook_against_no_heavy(w, b))
        add_to(&s, ROOK_AGAINST_NO_HEAVY);
    if (bishop_pair_against_knight_pair(w, b)) add_to(&s, BISHOP_PAIR_AGAINST_KNIGHT_PAIR);
    if (bishop_pair_against_knight_pair(b, w)) add_to(&s, BISHOP_PAIR_AGAINST_KNIGHT_PAIR, -1);
    if (w.queens == 1 && b.queens == 0 && b.minors() + b.rooks >= w.minors() + w.rooks + 3 && b.rooks >= w.rooks &&
        w.pawns > 0 && b.pawns > 0)
        add_to(&s, w.rooks < b.rooks ? QUEEN_AGAINST_PIECES_AND_ROOKS : QUEEN_AGAINST_PIECES);
    if (w.heavies() > 0 && b.pieces() == 0) add_to(&s, HEAVY_AGAINST_PAWNS);
    if (w.minors() >= b.minors()) {
        if (b.rooks < w.rooks && w.queens >= b.queens) add_to(&s, ROOK_AHEAD);
        if (b.minors() < w.minors() && w.rooks >= b.rooks && w.queens >= b.queens) add_to(&s, MINOR_AHEAD);
    }
    return s;
}

// The score at the phase, between the two anchors around it.
int interpolate(const AnchorScores& s, int phase) {
    int a = 0;
    while (a + 2 < ANCHORS && phase >= ANCHOR_PHASES[a + 1]) a++;
    const int lo = ANCHOR_PHASES[a], hi = ANCHOR_PHASES[a + 1];
    return ((phase - lo) * s[a + 1] + (hi - phase) * s[a]) / (hi - lo);
}

// A side's lead in pieces, weighing a queen 9, a rook 5 and a minor 3.
int piece_surplus(const Men& side, const Men& other) {
    return 3 * (3 * (side.queens - other.queens) + side.minors() - other.minors()) + 5 * (side.rooks - other.rooks);
}

// A lead of pieces without pawns worth at most this much wins hard: its score is halved.
constexpr int HARD_WIN_SURPLUS = 3;
constexpr int LONE_MINOR_DISCOUNT = 181;   // a lone minor against bare pawns (or nothing)
constexpr int TWO_KNIGHTS_DISCOUNT = 363;  // two knights alone against no heavy piece

// Hard-to-win material scored lower: queen or rook and pawns each, a lone minor, two knights, and
// a pawnless side whose pieces lead by little.
int scale_hard_wins(int score, const Men& w, const Men& b) {
    if ((lone_queen(w) && lone_queen(b)) || (lone_rook(w) && lone_rook(b))) score = score * 9 / 10;
    if (w.heavies() == 0 && w.minors() == 1 && w.pawns == 0 && b.pieces() == 0) score -= LONE_MINOR_DISCOUNT;
    const bool two_knights = w.knights == 2 && w.bishops == 0 && w.heavies() == 0 && w.pawns == 0;
    if (two_knights && b.heavies() == 0 && score >= 1) score = std::max((score - TWO_KNIGHTS_DISCOUNT) / 2, 0);
    if (w.pawns == 0 && score > 0 && piece_surplus(w, b) <= HARD_WIN_SURPLUS) score /= 2;
    if (b.pawns == 0 && score < 0 && piece_surplus(b, w) <= HARD_WIN_SURPLUS) score /= 2;
    return score;
}

// A side that cannot win (draw percentage 100) while the other can is never scored ahead: the
// score leans this far the other's way.
constexpr int DEAD_DRAW_LEAN = 10;

// The score, leaning away from a side that cannot win.
int lean_from_dead_draws(int score, int pct_w, int pct_b) {
    if (pct_w == 100 && pct_b < 100 && score > -DEAD_DRAW_LEAN) score = -DEAD_DRAW_LEAN;
    if (pct_b == 100 && score < DEAD_DRAW_LEAN && pct_w < 100) score = DEAD_DRAW_LEAN;
    return score;
}

// ---- Endgame routines ------------------------------------------------------------------------

// The routine of a side with pawns, no queen and at most one bishop besides, when it has none yet.
void pawn_routine(const Men& m, int* id) {
    if (*id != EG_NONE || m.pawns == 0 || m.queens > 0) return;
    if (m.minors() + m.rooks == 1 && m.bishops == 1) *id = EG_BISHOP_PAWNS;
    if (m.minors() + m.rooks == 0 && m.pawns > 1) *id = EG_PAWNS;
}

// A pawnless side leading by more than this (and not dead drawn) gets the mop-up routine.
constexpr int MOP_UP_LEAD = 40;

// The endgame routine ids of White and Black, EG_NONE where none applies. Later rules override
// earlier ones.
struct EndgameIds {
    int white = EG_NONE, black = EG_NONE;
};

EndgameIds endgame_routines(const Men& w, const Men& b, int score, int pct_w, int pct_b) {
    EndgameIds ids;
    if (signature(w) == SIG_PAWN) ids.white = EG_KPK;
    if (signature(b) == SIG_PAWN) ids.black = EG_KPK;
    if (lone_rook(w) && lone_rook(b)) {
        if (w.pawns > 0) ids.white = EG_ROOK_ENDING;
        if (b.pawns > 0) ids.black = EG_ROOK_ENDING;
    }
    if (lone_rook(w) && w.pawns == 0 && b.pieces() == 0 && b.pawns > 0) ids.white = EG_ROOK_VS_PAWNS;
    if (lone_rook(b) && b.pawns == 0 && w.pieces() == 0 && w.pawns > 0) ids.black = EG_ROOK_VS_PAWNS;
    if (lone_bishop(w) && lone_bishop(b)) ids.white = ids.black = EG_BISHOP_ENDING;
    if (signature(w) == SIG_PAWN + SIG_KNIGHT) ids.white = EG_KNIGHT_PAWN;
    if (signature(b) == SIG_PAWN + SIG_KNIGHT) ids.black = EG_KNIGHT_PAWN;
    if (lone_queen(w) && w.pawns == 0 && lone_rook(b) && b.pawns > 0)
        ids.white = EG_QUEEN_VS_ROOK;
    else if (lone_queen(b) && b.pawns == 0 && lone_rook(w) && w.pawns > 0)
        ids.black = EG_QUEEN_VS_ROOK;
    if (signature(w) == SIG_KNIGHT + SIG_BISHOP && signature(b) == 0) ids.white = EG_KBNK;

    bool mop_up = true;
    if (w.queens == 0 && b.queens == 0 && w.knights == 0 && b.knights == 0 && w.rooks == b.rooks && w.rooks > 0 &&
        w.bishops == 1 && b.bishops == 1) {
        ids.white = ids.black = EG_ROOKS_BISHOP;
    } else {
        pawn_routine(w, &ids.white);
        pawn_routine(b, &ids.black);
        if (lone_rook(w) && w.pawns == 0 && signature(b) == SIG_KNIGHT) ids.white = EG_ROOK_VS_KNIGHT;
        if (lone_queen(w) && b.pieces() == 0 && w.pawns == 0 && b.pawns == 1) ids.white = EG_QUEEN_VS_PAWN;
        if (lone_queen(w) && lone_queen(b) && w.pawns + b.pawns > 0) {
            ids.white = ids.black = EG_QUEEN_PAWNS;
            mop_up = false;  // queen and pawns each is its own routine's
        }
    }
    if (mop_up) {
        if (ids.white == EG_NONE && score > MOP_UP_LEAD && w.pawns == 0 && pct_w < 100) ids.white = EG_MOP_UP;
        if (ids.black == EG_NONE && score < -MOP_UP_LEAD && b.pawns == 0 && pct_b < 100) ids.black = EG_MOP_UP;
    }
    return ids;
}

// The entry for White's men against Black's.
MaterialEntry material_compute(const Men& w, const Men& b, DrawishnessTable* draws) {
    const int phase = material_phase(w.minors() + b.minors(), w.rooks + b.rooks, w.queens + b.queens);
    int score = interpolate(anchor_scores(w, b), phase);
    score = scale_hard_wins(score, w, b);
    const int pct_w = clamp_pct(draws->of(w, b));
    const int pct_b = clamp_pct(draws->of(b, w));
    score = lean_from_dead_draws(score, pct_w, pct_b);
    const EndgameIds ids = endgame_routines(w, b, score, pct_w, pct_b);

    MaterialEntry e;
    e.value = static_cast<int16_t>(score);
    e.phase = static_cast<int8_t>(phase);
    e.draw_pct[0] = static_cast<uint8_t>(pct_w);
    e.draw_pct[1] = static_cast<uint8_t>(pct_b);
    e.endgame_id[0] = static_cast<uint8_t>(ids.white);
    e.endgame_id[1] = static_cast<uint8_t>(ids.black);
    e.unused = 0;
    return e;
}

// The entry of the same material with the colours exchanged.
MaterialEntry mirrored(const MaterialEntry& e) {
    MaterialEntry m;
    m.value = static_cast<int16_t>(-e.value);
    m.phase = e.phase;
    m.draw_pct[0] = e.draw_pct[1];
    m.draw_pct[1] = e.draw_pct[0];
    m.endgame_id[0] = e.endgame_id[1];
    m.endgame_id[1] = e.endgame_id[0];
    m.unused = 0;
    return m;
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
    const Men own = {clamp_count(pawns, MAX_PAWNS), clamp_count(knights, MAX_MINORS), clamp_count(bishops, MAX_MINORS),
                     clamp_count(rooks, MAX_MINORS), clamp_count(queens, MAX_QUEENS)};
    const Men enemy = {clamp_count(opp_pawns, MAX_PAWNS), clamp_count(opp_knights, MAX_MINORS),
                       clamp_count(opp_bishops, MAX_MINORS), clamp_count(opp_rooks, MAX_MINORS),
                       clamp_count(opp_queens, MAX_QUEENS)};
    DrawishnessTable draws;
    return draws.of(own, enemy);
}

void material_init() {
    // Every entry is written: a pair skipped here is stored as the mirror
    // of the pair with the colours exchanged.
    DrawishnessTable draws;
    Men w, b;
    for (w.queens = 0; w.queens <= MAX_QUEENS; w.queens++)
    for (b.queens = 0; b.queens <= MAX_QUEENS; b.queens++)
    for (w.rooks = 0; w.rooks <= MAX_MINORS; w.rooks++)
    for (b.rooks = 0; b.rooks <= MAX_MINORS; b.rooks++)
    for (w.bishops = 0; w.bishops <= MAX_MINORS; w.bishops++)
    for (b.bishops = 0; b.bishops <= MAX_MINORS; b.bishops++)
    for (w.knights = 0; w.knights <= MAX_MINORS; w.knights++)
    for (b.knights = 0; b.knights <= MAX_MINORS; b.knights++)
    for (w.pawns = 0; w.pawns <= MAX_PAWNS; w.pawns++)
    for (b.pawns = 0; b.pawns <= MAX_PAWNS; b.pawns++) {
        const int sig_w = signature(w);
        const int sig_b = signature(b);
        // Pairs with the larger material on Black's side come from the mirror.
        if (material_size(b) >= material_size(w) && sig_w < sig_b) continue;
        const MaterialEntry e = material_compute(w, b, &draws);
        material_table[sig_w * MAT_SIG_COUNT + sig_b] = e;
        material_table[sig_b * MAT_SIG_COUNT + sig_w] = mirrored(e);
    }
}
