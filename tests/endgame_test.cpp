// Endgame routines: one small position per verdict, run directly and through the driver's
// dispatch by endgame id.
#include <gtest/gtest.h>

#include "eval/endgame_pawn.h"
#include "eval/endgame_piece.h"
#include "eval_terms_fixture.h"

namespace {

struct EndgameCase {
    const char* name;
    EndgameRoutine routine;
    int s;             // the colour treated as ahead
    const char* fen;
    int score_in;      // working score (White's view) and draw percentage handed in
    int pct_in;
    int score_out;     // what the routine leaves
    int pct_out;
};

void run_cases(const EndgameCase* cases, int count) {
    for (int i = 0; i < count; i++) {
        const EndgameCase& t = cases[i];
        TermBoard b;
        ASSERT_TRUE(b.prepare(t.fen)) << t.name;
        int score = t.score_in, pct = t.pct_in;
        t.routine(t.s, &b.pos, &b.ei, &score, &pct);
        EXPECT_EQ(score, t.score_out) << t.name << ": " << t.fen;
        EXPECT_EQ(pct, t.pct_out) << t.name << ": " << t.fen;
    }
}

TEST(EndgamePawn, RookPawnAndWrongBishop) {
    const EndgameCase cases[] = {
        // Kb6 and Kc8 both two steps from a8: with Black to move the defender gets there first.
        {"a-pawn, defender to move", eg_rook_pawn, WHITE, "2K5/8/1k6/8/8/P7/8/8 b - -", 300, 0, 300, 100},
        {"a-pawn, attacker to move", eg_rook_pawn, WHITE, "2K5/8/1k6/8/8/P7/8/8 w - -", 300, 0, 300, 0},
        // The mirrored h-file race does not count the move.
        {"h-pawn, defender to move", eg_rook_pawn, WHITE, "5K2/8/6k1/8/8/7P/8/8 b - -", 300, 0, 300, 0},
        {"defender nearer the corner", eg_rook_pawn, WHITE, "8/1k6/8/3K4/P7/8/8/8 w - -", 300, 0, 300, 100},
        // Both kings two steps from a8 with White to move, but the defender stands on c8 and no
        // pawn of White is beside the corner.
        {"defender on c8", eg_rook_pawn, WHITE, "2k5/8/1K6/P7/8/8/8/8 w - -", 300, 0, 300, 100},
        // Light-squared bishop, h8 is dark: the bishop is wrong, the king on g8 holds.
        {"wrong bishop", eg_rook_pawn, WHITE, "6k1/8/8/8/7P/8/8/2K2B2 w - -", 300, 20, 300, 100},
        {"right bishop", eg_rook_pawn, WHITE, "6k1/8/8/8/7P/8/8/2K1B3 w - -", 300, 20, 300, 20},
        // Black's a-pawn on the way to a1 with a light-squared (wrong) bishop.
        {"black wrong bishop", eg_rook_pawn, BLACK, "2k5/8/8/8/p7/8/1K6/5b2 b - -", -300, 0, -300, 100},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePawn, KingAndPawnAgainstKing) {
    const EndgameCase cases[] = {
        // e5 pawn, attacking king on e7 ahead of it: +400 against a bare king.
        {"king ahead, bare", eg_kpk, WHITE, "8/4K3/8/4P3/8/8/8/k7 w - -", 100, 0, 500, 0},
        // With a Black pawn on the board nothing is added.
        {"king ahead, not bare", eg_kpk, WHITE, "8/4K3/8/4P3/8/8/p7/k7 w - -", 100, 0, 100, 0},
        // Kd5 e4 against Kd7 with White to move: Black holds the opposition.
        {"opposition", eg_kpk, WHITE, "8/3k4/8/3K4/4P3/8/8/8 w - -", 100, 0, 100, 100},
        // The same with Black to move: White wins.
        {"opposition lost", eg_kpk, WHITE, "8/3k4/8/3K4/4P3/8/8/8 b - -", 100, 0, 500, 0},
        // Pawn on the seventh, own king next to the promotion square: +500 whatever the defender
        // has.
        {"seventh rank", eg_kpk, WHITE, "8/3KP3/8/8/8/8/8/k6r b - -", 100, 0, 600, 0},
        // The defending king in the square of a far pawn: the race is lost, a draw.
        {"king catches", eg_kpk, WHITE, "8/8/8/2k5/8/8/6P1/K7 w - -", 100, 0, 100, 100},
        // Mirrored for Black: the attacking king escorts the pawn from in front.
        {"black king ahead", eg_kpk, BLACK, "K7/8/8/8/4p3/8/4k3/8 b - -", -100, 0, -500, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePawn, RookPawnsOnBothSides) {
    const EndgameCase cases[] = {
        // a-pawns both sides and an e-pawn; the White king is too far from a5: 90.
        {"a-file", eg_rook_pawn_pair, WHITE, "8/8/4k3/p7/P3P3/8/8/7K w - -", 300, 0, 300, 90},
        // The White king next to a5 and the extra pawn far from the defender: no verdict.
        {"a-file, king close", eg_rook_pawn_pair, WHITE, "8/8/4k3/p7/PK5P/8/8/8 w - -", 300, 0, 300, 0},
        // Mirrored on the h-file: 95.
        {"h-file", eg_rook_pawn_pair, WHITE, "8/8/3k4/7p/3P3P/8/8/K7 w - -", 300, 0, 300, 95},
        // Doubled a-pawns and nothing else: there is no other pawn to run with, no verdict.
        {"no pawn off the file", eg_rook_pawn_pair, WHITE, "8/8/4k3/p7/P7/P7/8/7K w - -", 300, 0, 300, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, RookEnding) {
    const EndgameCase cases[] = {
        // The defending king ahead of the pawn within one file, farther than the White king from
        // e8: 190 (the driver caps it to 100).
        {"king in front", eg_rook_ending, WHITE, "1r6/6K1/8/8/3k4/8/4P3/R7 w - -", 109, 20, 109, 190},
        // The defending king nearer the promotion square: 95.
        {"king nearer", eg_rook_ending, WHITE, "4k3/1r6/8/8/4P3/8/8/R3K3 w - -", 109, 20, 109, 95},
        // The own king escorts the pawn: pct halved, +100.
        {"king escorts", eg_rook_ending, WHITE, "7k/1r6/4K3/4P3/8/8/8/R7 w - -", 109, 20, 209, 10},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, BishopEnding) {
    const EndgameCase cases[] = {
        // Opposite bishops and one extra pawn: a draw.
        {"opposite, one pawn", eg_bishop_ending, WHITE, "2b1k3/8/8/8/4P3/8/8/2B1K3 w - -", 100, 12, 100, 100},
        // Same-coloured bishops (c1 and d8 dark): the defending king in front of the pawn
        // gives 95, a king elsewhere nothing.
        {"same colour, king ahead", eg_bishop_ending, WHITE, "3bk3/8/8/8/4P3/8/8/2B1K3 w - -", 100, 0, 100, 95},
        {"same colour, king aside", eg_bishop_ending, WHITE, "k2b4/8/8/8/4P3/8/8/2B1K3 w - -", 100, 0, 100, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, RookAgainstPawns) {
    const EndgameCase cases[] = {
        // b3 pawn with its king on c3, Black to move; the White king far on g8:
        // a = 7, b = 2, c = 1, x = 1: b + c < x + a, pct = 2 x (1 - 3 + 7) + 82, score / 4.
        {"pawn runs", eg_rook_vs_pawns, WHITE, "6KR/8/8/8/8/1pk5/8/8 b - -", 400, 0, 100, 92},
        // The defending king far from its pawn: no verdict.
        {"pawn alone", eg_rook_vs_pawns, WHITE, "6KR/8/8/8/k7/8/6p1/8 w - -", 400, 0, 400, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, KnightAndPawn) {
    const EndgameCase cases[] = {
        {"a7 pawn, king in the corner", eg_knight_pawn, WHITE, "1k6/P7/8/8/8/8/8/4K1N1 w - -", 200, 0, 200, 100},
        {"defender has a piece", eg_knight_pawn, WHITE, "1k5n/P7/8/8/8/8/8/4K1N1 w - -", 200, 0, 200, 95},
        {"free pawn", eg_knight_pawn, WHITE, "7k/8/8/8/4P3/8/8/4K1N1 w - -", 200, 0, 200, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, QueenAgainstRookAndPawns) {
    const EndgameCase cases[] = {
        // Black pawn on b2, one step from queening: pct 85, score / 4.
        {"pawn near promotion", eg_queen_vs_rook, WHITE, "7K/7Q/8/3r4/8/k7/1p6/8 w - -", 800, 0, 200, 85},
        {"pawn far", eg_queen_vs_rook, WHITE, "7K/7Q/8/3r4/1p6/k7/8/8 w - -", 800, 0, 800, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, BishopAndKnightMate) {
    const EndgameCase cases[] = {
        // Light-squared bishop, defending king on h1 (a light corner): d = 0, +350.
        {"right corner", eg_kbnk, WHITE, "4K3/8/8/8/8/8/8/5BNk w - -", 705, 0, 705 + 350, 0},
        // Dark-squared bishop, king on a8: 7 from both dark corners, nothing added.
        {"wrong corner", eg_kbnk, WHITE, "k7/8/8/8/8/8/8/2B1KN2 w - -", 705, 0, 705, 0},
        // Black ahead: the score moves toward Black.
        {"black", eg_kbnk, BLACK, "K7/8/8/8/8/8/8/4kbn1 b - -", -705, 30, -705 - 350, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, RookAgainstKnight) {
    const EndgameCase cases[] = {
        // Knight d4, its king on h8: distance 4, pct - 16, score + 16.
        {"knight away from its king", eg_rook_vs_knight, WHITE, "7k/8/8/8/3n4/8/8/R3K3 w - -", 100, 90, 116, 74},
        // pct may go below zero.
        {"pct below zero", eg_rook_vs_knight, WHITE, "7k/8/8/8/n7/8/8/R3K3 w - -", 100, 20, 149, -29},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, QueenAgainstPawn) {
    const EndgameCase cases[] = {
        // c2 pawn with its king on b3, the queen far on h8, White king h5 (5 away): / 5, 94 + 5.
        {"c-pawn held", eg_queen_vs_pawn, WHITE, "7Q/8/8/7K/8/1k6/2p5/8 w - -", 1000, 0, 200, 99},
        // The White king close to the pawn: 80.
        {"attacking king near", eg_queen_vs_pawn, WHITE, "7Q/8/8/8/3K4/1k6/2p5/8 w - -", 1000, 0, 200, 80},
        // A d-pawn gives no draw.
        {"d-pawn", eg_queen_vs_pawn, WHITE, "7Q/8/8/7K/2k5/8/3p4/8 w - -", 1000, 0, 1000, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

TEST(EndgamePiece, MopUp) {
    const EndgameCase cases[] = {
        // Defending king in the a8 corner (150), kings 4 apart: + 150 + 30.
        {"corner", eg_mop_up, WHITE, "k7/8/8/8/3K4/8/8/2BB4 w - -", 784, 0, 964, 0},
        // In the centre, kings 2 apart: + 0 + 50.
        {"centre", eg_mop_up, WHITE, "8/8/8/3k4/8/3K4/8/2BB4 w - -", 784, 0, 834, 0},
    };
    run_cases(cases, int(sizeof cases / sizeof cases[0]));
}

// The driver runs the routines of an id in the listed order.
TEST(EndgameDispatch, TableByEndgameId) {
    const EndgameRoutine expected[EG_ID_COUNT][2] = {
        {nullptr, nullptr},
        {eg_kpk, eg_rook_pawn},
        {eg_rook_ending, nullptr},
        {eg_bishop_ending, eg_rook_pawn},
        {eg_rook_vs_pawns, nullptr},
        {eg_knight_pawn, nullptr},
        {eg_queen_vs_rook, nullptr},
        {eg_kbnk, nullptr},
        {nullptr, nullptr},  // the opposite-bishops adjustment is inside the driver
        {eg_rook_pawn, nullptr},
        {eg_rook_pawn, eg_rook_pawn_pair},
        {eg_rook_vs_knight, nullptr},
        {nullptr, nullptr},
        {eg_queen_vs_pawn, nullptr},
        {eg_mop_up, nullptr},
    };
    for (int id = 0; id < EG_ID_COUNT; id++) {
        EXPECT_EQ(endgame_dispatch[id][0], expected[id][0]) << "id " << id;
        EXPECT_EQ(endgame_dispatch[id][1], expected[id][1]) << "id " << id;
    }
}

// Drawn endings reach exactly the draw score through evaluate.
class EndgameEvaluate : public WholeEvaluation {};

TEST_F(EndgameEvaluate, DrawVerdictsGiveTheDrawScore) {
    const char* fens[] = {
        "1r6/6K1/8/8/3k4/8/4P3/R7 w - -",   // rook ending, defending king in front (190 -> 100)
        "2b1k3/8/8/8/4P3/8/8/2B1K3 w - -",  // opposite bishops, one pawn
        "8/3k4/8/3K4/4P3/8/8/8 w - -",      // king and pawn, opposition held
        "6k1/8/8/8/7P/8/8/2K2B2 w - -",     // wrong bishop
    };
    for (const char* fen : fens) {
        static Position pos;
        ASSERT_EQ(read_fen(&pos, fen), 1) << fen;
        EXPECT_EQ(evaluate(&pos), 0) << fen;
    }
}

TEST_F(EndgameEvaluate, BishopAndKnightDriveTheKingToTheRightCorner) {
    // The same material, the defending king in the right corner scores better for White than in
    // the wrong one, by more than the piece-square and mobility differences.
    static Position right, wrong;
    ASSERT_EQ(read_fen(&right, "8/8/8/8/8/5K2/8/5BNk w - -"), 1);
    ASSERT_EQ(read_fen(&wrong, "7k/8/8/8/8/5K2/8/5BN1 w - -"), 1);
    EXPECT_GT(evaluate(&right) - evaluate(&wrong), 200);
}

}  // namespace
