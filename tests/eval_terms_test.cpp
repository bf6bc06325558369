// The piece, threat, trapped-piece, king-safety and passed-pawn terms, each on small positions
// whose figures are worked out by hand in the comments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "eval/king_safety.h"
#include "eval/passers.h"
#include "eval/pieces.h"
#include "eval/terms_common.h"
#include "eval/threats.h"
#include "eval/trapped.h"
#include "eval_terms_fixture.h"
#include "tool_run_support.h"

namespace {

struct ScoreCase {
    const char* fen;
    int open;
    int end;
};

using TermFunction = void (*)(const Position*, EvalInfo*, int);

// Runs one term for White on each prepared board (after the piece terms unless it is
// eval_pieces itself) and expects exactly the case's opening and endgame scores.
template <size_t N>
void expect_white_term_scores(TermFunction term, const ScoreCase (&cases)[N]) {
    for (const ScoreCase& t : cases) {
        TermBoard b;
        ASSERT_TRUE(b.prepare(t.fen, term != eval_pieces)) << t.fen;
        term(&b.pos, &b.ei, WHITE);
        EXPECT_EQ(b.ei.score_open[WHITE], t.open) << t.fen;
        EXPECT_EQ(b.ei.score_end[WHITE], t.end) << t.fen;
    }
}

// ---- eval_pieces -------------------------------------------------------------------------

// A knight on e5 that no Black pawn can attack: 8 free squares (op 48, eg 64) and 20 in the
// endgame because all pawns stand on one wing, plus the outpost share of the table value 25.
TEST(EvalPieces, KnightOutpostAddsHalfOfTheTableValueScaledBySupport) {
    const ScoreCase cases[] = {
        {"4k3/8/8/4N3/3P4/8/8/4K3 w - -", 48 + 37, 84},   // guarded, no Black minor: 75 / 2
        {"n3k3/8/8/4N3/3P4/8/8/4K3 w - -", 48 + 25, 84},  // a Black knight anywhere: 50 / 2
        {"4k3/8/8/4N3/8/8/8/4K3 w - -", 48 + 12, 84},     // no guarding pawn: 25 / 2
    };
    expect_white_term_scores(eval_pieces, cases);
}

// A bishop on e5 sees 9 squares (3 each for mobility, 2 each for the pawn-frame reach: op and
// eg 45) and adds a third of the outpost value.
TEST(EvalPieces, BishopOutpostAddsAThird) {
    const ScoreCase cases[] = {
        {"4k3/8/8/4B3/3P4/8/8/4K3 w - -", 45 + 25, 45},   // 75 / 3
        {"n3k3/8/8/4B3/3P4/8/8/4K3 w - -", 45 + 16, 45},  // 50 / 3
        {"4k3/8/b7/4B3/3P4/8/8/4K3 w - -", 45 + 25, 45},  // a light-squared bishop cannot challenge e5
        // Without the d4 pawn the bishop sees 13 squares (op and eg 65) and adds 25 / 3.
        {"4k3/8/8/4B3/8/8/8/4K3 w - -", 65 + 8, 65},
    };
    expect_white_term_scores(eval_pieces, cases);
}

TEST(EvalPieces, OutpostNeedsASquareNoEnemyPawnCanReach) {
    TermBoard b;
    // The d7 pawn can still reach d6 and attack e5.
    ASSERT_TRUE(b.prepare("4k3/3p4/8/4N3/3P4/8/8/4K3 w - -"));
    EXPECT_EQ(outpost_value(&b.pos, &b.ei, WHITE, E5), 0);
    ASSERT_TRUE(b.prepare("4k3/8/8/4N3/3P4/8/8/4K3 w - -"));
    EXPECT_EQ(outpost_value(&b.pos, &b.ei, WHITE, E5), 75);
    // d4 is not an outpost square for White at all.
    EXPECT_EQ(outpost_value(&b.pos, &b.ei, WHITE, D4), 0);
}

// A bishop shut in by its own pawns: no free square and no reach through the pawn frame costs
// 10 in the opening and 50 in the endgame. With the d2 pawn gone it sees b2..h6: 5 free
// squares (op and eg 15) and a reach of 5 (10 more).
TEST(EvalPieces, PawnFramePenaltyForABishopWithLessThanThreeSquares) {
    const ScoreCase cases[] = {
        {"4k3/8/8/8/8/8/1P1P4/2B1K3 w - -", -10, -50},
        {"4k3/8/8/8/8/8/1P6/2B1K3 w - -", 25, 25},
    };
    expect_white_term_scores(eval_pieces, cases);
}

// Rook a1, king e1: 10 free squares (op 10, eg 20). With the long castling right the king is
// no blocker and the reach covers the whole file and rank (14: op and eg 42); without it the
// reach stops before the own king (10: op and eg 30).
TEST(EvalPieces, KingWithoutCastlingRightsBlocksThePawnFrame) {
    const ScoreCase cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w Q -", 52, 62},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 40, 50},
    };
    expect_white_term_scores(eval_pieces, cases);
}

// A rook on d7 earns 20 / 40 when the Black king stands on the eighth rank or a Black pawn on
// the seventh; the king squares used do not touch the rook's lines.
TEST(EvalPieces, RookOnTheSeventh) {
    TermBoard plain;
    ASSERT_TRUE(plain.prepare("8/3R4/6k1/8/8/8/8/6K1 w - -", false));
    eval_pieces(&plain.pos, &plain.ei, WHITE);
    struct {
        const char* fen;
        int bonus;
    } cases[] = {
        {"6k1/3R4/8/8/8/8/8/6K1 w - -", 1},  // king on the eighth, no pawn on the seventh
        {"8/3R3p/6k1/8/8/8/8/6K1 w - -", 1}, // pawn on the seventh
        {"8/3R4/6k1/8/8/8/8/6K1 w - -", 0},
    };
    for (const auto& t : cases) {
        TermBoard b;
        ASSERT_TRUE(b.prepare(t.fen, false)) << t.fen;
        eval_pieces(&b.pos, &b.ei, WHITE);
        EXPECT_EQ(b.ei.score_open[WHITE] - plain.ei.score_open[WHITE], 20 * t.bonus) << t.fen;
        EXPECT_EQ(b.ei.score_end[WHITE] - plain.ei.score_end[WHITE], 40 * t.bonus) << t.fen;
    }
}

TEST(EvalPieces, AttackSetsAndKingAttackAccount) {
    TermBoard b;
    // The ring of the g8 king is f8 h8 f7 g7 h7. Nh5 hits g7 (weight 2), Qd3 hits h7 along its
    // free diagonal (weight 5): two attackers, weight 7. The queen's reach through the pawn
    // frame also meets the zone and counts its ring hit once more: three ring hits.
    ASSERT_TRUE(b.prepare("6k1/8/8/7N/8/3Q4/8/6K1 w - -"));
    const EvalInfo& ei = b.ei;
    EXPECT_EQ(ei.att_knight[WHITE], knight_attacks[H5]);
    EXPECT_EQ(ei.att_queen[WHITE], queen_attacks(D3, b.pos.occupied));
    EXPECT_EQ(ei.att_king[WHITE], king_attacks[G1]);
    EXPECT_EQ(ei.att_all[WHITE], ei.att_knight[WHITE] | ei.att_queen[WHITE] | ei.att_king[WHITE]);
    const int32_t account = ei.king_attack[BLACK];
    EXPECT_EQ(account & 1023, 3);
    EXPECT_EQ((account >> 10) & 1023, 7);
    EXPECT_EQ(account >> 20, 2);
    EXPECT_EQ(ei.king_attack[WHITE], 0);
}

TEST(EvalPieces, XraySetsLookThroughQueensAndRooks) {
    TermBoard b;
    // The a1 rook stands behind the a4 queen, the c1 bishop behind the e3 queen.
    ASSERT_TRUE(b.prepare("7k/8/8/8/Q7/4Q3/8/R1B1K3 w - -"));
    const EvalInfo& ei = b.ei;
    EXPECT_EQ(ei.att_rook[WHITE] & FILE_A, square_bit[A2] | square_bit[A3] | square_bit[A4]);
    EXPECT_EQ(ei.xray_rook[WHITE] & FILE_A, FILE_A & ~square_bit[A1]);
    EXPECT_FALSE(ei.att_bishop[WHITE] & square_bit[F4]);
    EXPECT_TRUE(ei.xray_bishop[WHITE] & square_bit[H6]);
    // The x-ray sets are not part of att_all.
    EXPECT_FALSE((ei.att_all[WHITE] & ~ei.att_queen[WHITE]) & square_bit[H6]);
}

// ---- eval_threats ------------------------------------------------------------------------

TEST(EvalThreats, PawnAttackOnARookAndTheHangingBonus) {
    // A Black rook attacked by the e4 pawn and defended by nothing: pawn threat weight 12
    // (op 48, eg 36) and one hanging piece, counted as 2 with White to move (88) or 1 (8).
    const ScoreCase cases[] = {
        {"4k3/8/8/3r4/4P3/8/8/4K3 w - -", 48 + 88, 36 + 88},
        {"4k3/8/8/3r4/4P3/8/8/4K3 b - -", 48 + 8, 36 + 8},
    };
    for (const ScoreCase& t : cases) {
        TermBoard b;
        ASSERT_TRUE(b.prepare(t.fen)) << t.fen;
        eval_threats(&b.pos, &b.ei, WHITE);
        EXPECT_EQ(b.ei.score_open[WHITE], t.open) << t.fen;
        EXPECT_EQ(b.ei.score_end[WHITE], t.end) << t.fen;
        EXPECT_EQ(b.ei.score_open[BLACK], 0) << t.fen;
    }
}

TEST(EvalThreats, WeightsOfAttackersAndTargets) {
    const ScoreCase cases[] = {
        // A knight on a queen: 24 (op 96, eg 72); the queen hangs, 1 + the move: 88.
        {"4k3/2q5/8/3N4/8/8/8/4K3 w - -", 96 + 88, 72 + 88},
        // A rook on a pawn-protected bishop: no weight, and it does not hang.
        {"4k3/2p5/1b6/8/8/8/8/1R2K3 w - -", 0, 0},
        // A rook on an unprotected bishop: 4 (op 16, eg 12), and it hangs: 88.
        {"4k3/8/1b6/8/8/8/8/1R2K3 w - -", 16 + 88, 12 + 88},
    };
    expect_white_term_scores(eval_threats, cases);
}

TEST(EvalThreats, HangingCountsPastTheTableUseTheLastEntry) {
    EXPECT_EQ(hanging_bonus_for(1), 8);
    EXPECT_EQ(hanging_bonus_for(2), 88);
    EXPECT_EQ(hanging_bonus_for(8), 188);
    EXPECT_EQ(hanging_bonus_for(9), 188);
    EXPECT_EQ(hanging_bonus_for(17), 188);
    // Eight promoted Black queens, all attacked by pawns: 8 hanging plus the move is 9.
    // Pawn threat on a queen 16: op 64 + 188, eg 48 + 188.
    TermBoard b;
    ASSERT_TRUE(b.prepare("4k3/8/8/qqqqqqqq/PPPPPPPP/8/8/4K3 w - -"));
    eval_threats(&b.pos, &b.ei, WHITE);
    EXPECT_EQ(b.ei.score_open[WHITE], 64 + 188);
    EXPECT_EQ(b.ei.score_end[WHITE], 48 + 188);
}

// ---- eval_trapped ------------------------------------------------------------------------

TEST(EvalTrapped, QueenNearTheEnemyKingIsNeverTrapped) {
    // The a8 queen can only take the b8 bishop, the a7 knight or the b7 pawn: no safe square.
    // Two squares from the king on c7 it is attacking; with the king on d6 it is trapped:
    // trapped_penalty[0] / 2 = 73.
    struct {
        const char* fen;
        int open;
    } trapped_cases[] = {
        {"Qb6/npk5/8/8/8/8/8/7K w - -", 0},   // king c7, distance 2
        {"Qb6/np6/3k4/8/8/8/8/7K w - -", -73},  // king d6, distance 3
    };
    for (const auto& t : trapped_cases) {
        TermBoard b;
        ASSERT_TRUE(b.prepare(t.fen)) << t.fen;
        eval_trapped(&b.pos, &b.ei, WHITE);
        EXPECT_EQ(b.ei.score_open[WHITE], t.open) << t.fen;
        EXPECT_EQ(b.ei.score_end[WHITE], 0) << t.fen;
    }
}

TEST(EvalTrapped, MinorPiecesWithoutRetreat) {
    struct {
        const char* fen;
        int open;
    } cases[] = {
        // The a7 bishop: b6 holds a Black pawn, b8 is covered by the c8 king: no safe square,
        // not covered by White, not on rank 4 or 5: the full 147.
        {"2k5/B1p5/1p6/8/8/8/8/4K3 w - -", -147},
        // The a1 rook covers the bishop: half, 73.
        {"2k5/B1p5/1p6/8/8/8/8/R3K3 w - -", -73},
        // The h8 knight: f7 holds a pawn and g6 is attacked by pawns: 147.
        {"4k2N/5p1p/8/8/8/8/8/4K3 w - -", -147},
        // Without the f7 pawn, f7 is covered by the e8 king and g6 by the h7 pawn.
        {"4k2N/7p/8/8/8/8/8/4K3 w - -", -147},
        // A knight on g5 in the region with a safe square back in its own half costs nothing.
        {"4k3/8/8/6N1/8/8/8/4K3 w - -", 0},
    };
    for (const auto& t : cases) {
        TermBoard b;
        ASSERT_TRUE(b.prepare(t.fen)) << t.fen;
        eval_trapped(&b.pos, &b.ei, WHITE);
        EXPECT_EQ(b.ei.score_open[WHITE], t.open) << t.fen;
        EXPECT_EQ(b.ei.score_end[WHITE], 0) << t.fen;
    }
}

TEST(EvalTrapped, PenaltyBySafeSquares) {
    EXPECT_EQ(trapped_penalty_for(0), 147);
    EXPECT_EQ(trapped_penalty_for(3), 4);
    EXPECT_EQ(trapped_penalty_for(4), 0);
    EXPECT_EQ(trapped_penalty_for(27), 0);
}

// ---- eval_king_safety --------------------------------------------------------------------

TEST(EvalKingSafety, ShelterTerm) {
    const ScoreCase cases[] = {
        // g1 behind f2 g2 h2: s = 6, w = 17: v = 102 capped to 94, (94 - 153) / 2.
        {"4k3/8/8/8/8/8/5PPP/6K1 w - -", -29, 0},
        // e1 with shelter 2 and the short right to a square with 6: s = 1 + 3 = 4, v = 68.
        {"4k3/8/8/8/8/8/5PPP/4K2R w K -", -42, 0},
        // Without the right: s = 2, v = 34.
        {"4k3/8/8/8/8/8/5PPP/4K2R w - -", -59, 0},
        // The a6 bishop attacks the guard square f1: the castling shelter does not count. It
        // hits e2 and f1 of the ring, twice since its pawn-frame reach also meets the zone:
        // n = 1, h = 4, w = 22, v = 44, (44 - 198) / 2.
        {"4k3/8/b7/8/8/8/5PPP/4K2R w K -", -77, 0},
    };
    expect_white_term_scores(eval_king_safety, cases);
}

TEST(EvalKingSafety, DangerPenalty) {
    EXPECT_EQ(king_danger_penalty(0), 0);
    EXPECT_EQ(king_danger_penalty(1), 0);
    EXPECT_EQ(king_danger_penalty(10), 18);
    EXPECT_EQ(king_danger_penalty(20), 76);
}

TEST(EvalKingSafety, DiscoveredCheckBlockers) {
    struct {
        const char* fen;
        Bitboard expected;  // Black pieces masking a Black slider aimed at the h1 king
    } cases[] = {
        {"4k3/8/8/8/8/8/6PP/r2n3K w - -", square_bit[D1]},  // knight before a rook
        {"q3k3/8/8/3p4/8/8/7P/7K w - -", square_bit[D5]},  // a pawn before a queen (the term
                                                            // leaves pawns out later)
        {"4k3/8/8/8/8/8/6PP/r1nn3K w - -", 0},             // two pieces in between
        {"4k3/8/8/8/8/8/6PP/r2N3K w - -", 0},              // a White piece masks it
        {"b3k3/8/8/8/4n3/8/8/7K w - -", square_bit[E4]},   // knight before a bishop
        {"b3k3/8/8/8/4n3/8/6PP/7K w - -", 0},              // the g2 pawn is the first layer
        {"4k3/8/8/8/8/5B2/6n1/7K w - -", 0},               // no Black slider behind
    };
    for (const auto& t : cases) {
        TermBoard b;
        ASSERT_TRUE(b.prepare(t.fen)) << t.fen;
        EXPECT_EQ(discovered_blockers(&b.pos, H1, BLACK), t.expected) << t.fen;
    }
}

// Qd4 backed through the queen by the b6 bishop checks on g1; h1's king is walled in by its
// own g2 and h2 pawns. With Black to move that is mate in one.
TEST(EvalKingSafety, ProtectedQueenContactMate) {
    TermBoard mate;
    ASSERT_TRUE(mate.prepare("6k1/8/1b6/8/3q4/8/6PP/7K b - -"));
    EXPECT_EQ(mate.ei.king_attack[WHITE] >> 20, 2);
    eval_king_safety(&mate.pos, &mate.ei, WHITE);
    EXPECT_EQ(mate.ei.score_end[WHITE], -CONTACT_MATE_PENALTY);
    EXPECT_LE(mate.ei.score_open[WHITE], -CONTACT_MATE_PENALTY);

    // With White to move the check only adds to the danger count.
    TermBoard threat;
    ASSERT_TRUE(threat.prepare("6k1/8/1b6/8/3q4/8/6PP/7K w - -"));
    eval_king_safety(&threat.pos, &threat.ei, WHITE);
    EXPECT_EQ(threat.ei.score_end[WHITE], 0);

    // The danger counts, worked out by hand: ring hits h = 4 (the queen and the bishop each hit
    // g1, and their pawn-frame reach counts it again), weight 7, n = 2; one attacked undefended
    // ring square, king_danger 1, 7 x 2 / 2: 13. The contact check adds 3, plus 3 with Black to
    // move (mate) or plus 10 with White to move; the queen's safe checks on d1 and a1 add 4.
    // White to move: d = 30, penalty 174. Black to move: d = 23, penalty 101, and the mate.
    // The shelter part is the same for both.
    EXPECT_EQ(threat.ei.score_open[WHITE] - mate.ei.score_open[WHITE],
              -king_danger_penalty(30) + king_danger_penalty(23) + CONTACT_MATE_PENALTY);
    EXPECT_EQ(king_danger_penalty(30), 174);
    EXPECT_EQ(king_danger_penalty(23), 101);
}

// ---- passers -----------------------------------------------------------------------------

TEST(EvalPassers, UnstoppablePawnInAPawnEnding) {
    // b7 against the king on e8, White to move: m = 0 < 3 - 1. Front score v = 70 + 10 + 60
    // + 40 x 3 - 20 x 7 = 120; op 128 x 120 / 128 + 20; eg 128 x (120 + 700) / 128 + 10.
    TermBoard b;
    ASSERT_TRUE(b.prepare("4k3/1P6/8/8/8/8/8/K7 w - -"));
    eval_passers_pawn_ending(&b.pos, &b.ei, WHITE, b.entry.passed & b.pos.colors[WHITE]);
    EXPECT_EQ(b.ei.passer_decided, 1);
    EXPECT_EQ(b.ei.score_open[WHITE], 140);
    EXPECT_EQ(b.ei.score_end[WHITE], 830);

    // Black to move with the king on d7: m = 1 is not below 2 - 1, and the own king is far.
    // v = 70 + 10 + 60 + 40 x 2 - 20 x 7 = 80.
    ASSERT_TRUE(b.prepare("8/1P1k4/8/8/8/8/8/K7 b - -"));
    eval_passers_pawn_ending(&b.pos, &b.ei, WHITE, b.entry.passed & b.pos.colors[WHITE]);
    EXPECT_EQ(b.ei.passer_decided, 0);
    EXPECT_EQ(b.ei.score_end[WHITE], 90);
}

TEST(EvalPassers, TwoFarPassersAgainstALoneKing) {
    // a5 and h5 (base 34, m = 3 with Black to move): 7 files apart > 3 moves, so eg gains
    // 34 x 700 / 128 = 185. Front scores: a5 v = 80 + 60 + 160 - 100 = 200 (eg 53 + 10),
    // h5 v = 80 + 60 + 120 - 100 = 160 (eg 42 + 10).
    TermBoard b;
    ASSERT_TRUE(b.prepare("4k3/8/8/P6P/8/8/8/4K3 b - -"));
    eval_passers_pawn_ending(&b.pos, &b.ei, WHITE, b.entry.passed & b.pos.colors[WHITE]);
    EXPECT_EQ(b.ei.passer_decided, 1);
    EXPECT_EQ(b.ei.score_open[WHITE], 2 * 51);
    EXPECT_EQ(b.ei.score_end[WHITE], 63 + 52 + 185);

    // A single passer never makes the pair rule fire.
    ASSERT_TRUE(b.prepare("4k3/8/8/P7/8/8/8/4K3 b - -"));
    eval_passers_pawn_ending(&b.pos, &b.ei, WHITE, b.entry.passed & b.pos.colors[WHITE]);
    EXPECT_EQ(b.ei.passer_decided, 0);
    EXPECT_EQ(b.ei.score_end[WHITE], 63);
}

TEST(EvalPassers, ConnectedPairAgainstALoneKnightGetsThePairBonusOnce) {
    // c6 and d6 (base 77) against a knight, the Black king on h8, White to move: 5 > 7 - 5 - 1.
    // c6: v = 70 + 10 + 15 + 60 + 200 - 120 = 235, with the bonus 1400: eg 842 + 10.
    // d6: v = 70 + 10 + 15 + 60 + 160 - 120 = 195, no second bonus: eg 117 + 10.
    TermBoard b;
    ASSERT_TRUE(b.prepare("7k/8/2PP4/8/8/8/8/n6K w - -"));
    eval_passers(&b.pos, &b.ei, WHITE, b.entry.passed & b.pos.colors[WHITE]);
    EXPECT_EQ(b.ei.passer_decided, 1);
    EXPECT_EQ(b.ei.score_open[WHITE], 2 * 92);
    EXPECT_EQ(b.ei.score_end[WHITE], 852 + 127);

    // A bishop on the defending side stops the rule.
    ASSERT_TRUE(b.prepare("7k/8/2PP4/8/8/8/8/b6K w - -"));
    eval_passers(&b.pos, &b.ei, WHITE, b.entry.passed & b.pos.colors[WHITE]);
    EXPECT_EQ(b.ei.passer_decided, 0);
}

TEST(EvalPassers, RooksBehindThePasser) {
    // e5 passer; a Black rook on e1 behind it makes every front square attacked, a White rook
    // behind it makes every square defended. Compare the front scores through eg.
    TermBoard enemy_rook, own_rook;
    ASSERT_TRUE(enemy_rook.prepare("k7/8/8/4P3/8/8/K7/4r3 w - -"));
    ASSERT_TRUE(own_rook.prepare("k7/8/8/4P3/8/8/K7/4R3 w - -"));
    eval_passers(&enemy_rook.pos, &enemy_rook.ei, WHITE,
                 enemy_rook.entry.passed & enemy_rook.pos.colors[WHITE]);
    eval_passers(&own_rook.pos, &own_rook.ei, WHITE,
                 own_rook.entry.passed & own_rook.pos.colors[WHITE]);
    // Both: base 34, +10 (no own piece ahead), +60 + 40 x dist(e6, a8) 4 - 20 x dist(e6, a2) 4.
    // Enemy rook: attacked and not defended, 40: v = 190, eg 50 + 10. Own rook: undisputed
    // and defended, 80: v = 230, eg 61 + 10.
    EXPECT_EQ(enemy_rook.ei.score_end[WHITE], 60);
    EXPECT_EQ(own_rook.ei.score_end[WHITE], 71);
}

// The 16-bit accumulators stop at their limits: several mate patterns at once must not wrap
// round into a large score for the defender.
TEST(EvalScores, AccumulatorsSaturateInsteadOfWrapping) {
    EvalInfo ei{};
    ei.score_open[WHITE] = -25000;
    ei.score_end[WHITE] = 100;
    for (int i = 0; i < 3; i++) add_score(&ei, WHITE, -CONTACT_MATE_PENALTY, -CONTACT_MATE_PENALTY);
    EXPECT_EQ(ei.score_open[WHITE], -32768);
    EXPECT_EQ(ei.score_end[WHITE], 100 - 3 * CONTACT_MATE_PENALTY);
    add_score(&ei, BLACK, 40000, 5);
    EXPECT_EQ(ei.score_open[BLACK], 32767);
    EXPECT_EQ(ei.score_end[BLACK], 5);
}

// ---- the whole evaluation and the tool ---------------------------------------------------

class EvaluateWithTerms : public WholeEvaluation {
protected:
    static int eval_fen(const char* fen) {
        static Position pos;
        EXPECT_EQ(read_fen(&pos, fen), 1) << fen;
        return evaluate(&pos);
    }
};

TEST_F(EvaluateWithTerms, MateInOneOutweighsEverything) {
    EXPECT_GT(eval_fen("6k1/8/1b6/8/3q4/8/6PP/7K b - -"), 10000);
    EXPECT_LT(eval_fen("6k1/8/1b6/8/3q4/8/6PP/7K w - -"), 5000);
}

TEST_F(EvaluateWithTerms, StartPositionStillScoresOnlyTheTempo) {
    EXPECT_EQ(eval_fen(START_FEN), 20);
    EXPECT_EQ(eval_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"), 20);
}

TEST_F(EvaluateWithTerms, ColourMirrorGivesTheSameScore) {
    // The terms treat both colours alike: a position and its colour mirror score the same for
    // the side to move.
    const char* pairs[][2] = {
        {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
         "r2qkb1r/pp3ppp/2n1pn2/2pp4/3P4/2N1PN2/PP2BPPP/R1BQ1RK1 b kq -"},
        {"6k1/8/1b6/8/3q4/8/6PP/7K b - -", "7k/6pp/8/3Q4/8/1B6/8/6K1 w - -"},
        {"8/8/4k3/p7/P3P3/8/8/7K w - -", "7k/8/8/p3p3/P7/4K3/8/8 b - -"},
    };
    for (const auto& p : pairs) EXPECT_EQ(eval_fen(p[0]), eval_fen(p[1])) << p[0];
}

// corvinet-tools eval prints the same score as evaluate for a few term-heavy positions.
TEST_F(EvaluateWithTerms, ToolAgrees) {
    const char* fens[] = {
        "6k1/8/1b6/8/3q4/8/6PP/7K b - -",
        "7k/8/2PP4/8/8/8/8/n6K w - -",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
    };
    for (const char* fen : fens) {
        const int expected = eval_fen(fen);
        const ToolRun run = run_tools(std::string("eval '") + fen + "'");
        int printed = 0, found = 0;
        for (const std::string& line : run.lines)
            if (!found && std::sscanf(line.c_str(), "eval %d", &printed) == 1) found = 1;
        ASSERT_TRUE(found) << fen;
        EXPECT_EQ(printed, expected) << fen;
    }
}

}  // namespace
