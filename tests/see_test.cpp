// Static exchange evaluation: exchange sequences worked out by hand.
#include "movegen/see.h"
#include "movegen_test_support.h"

namespace {

// The two bishop rows show how a value comes about, since a side may stop when going on costs it
// more. Without the bishop both sides capture to the end: 100 - 325 + 325 - 100 = 0. With it,
// Black's second knight would give 325 for a pawn, so Black stops and White keeps 100.
TEST(StaticExchange, WorkedExamples) {
    struct Case {
        const char* fen;
        const char* move;
        // Counted for the side that makes the move, so Black's a2b1q is positive: 500 for the rook
        // plus 876 for turning a pawn into a queen, less the 976 of that queen when the king takes
        // it.
        int expected;
        const char* what;
    } cases[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 976, "pawn takes an undefended queen"},
        {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", "d1d6", -876, "queen takes a pawn defended by a pawn"},
        {"3q3k/3r4/8/3p4/5N2/8/8/3R3K w - - 0 1", "f4d5", -225, "the queen joins behind the rook"},
        {"7r/1P6/8/8/8/8/8/k3K3 w - - 0 1", "b7b8q", -100, "new queen taken by a rook"},
        {"7r/1P6/8/8/8/8/8/k3K3 w - - 0 1", "b7b8n", -100, "any promotion counts as a queen"},
        {"8/8/4k3/3p4/8/8/3R4/3Q3K w - - 0 1", "d2d5", -400, "the king's recapture ends it"},
        {"4k3/8/8/2Pp4/8/8/8/4K3 w - d6 0 1", "c5d6", 100, "en passant"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 1376, "undefended rook taken with promotion"},
        {"4k3/8/8/8/8/2n5/8/2R1K3 w - - 0 1", "c1c3", 325, "undefended knight"},
        {"4k3/8/1n3n2/3p4/4P3/2N2B2/8/4K3 w - - 0 1", "c3d5", 100, "bishop behind the recapturing pawn"},
        {"4k3/8/1n3n2/3p4/4P3/2N5/8/4K3 w - - 0 1", "c3d5", 0, "the same without the bishop"},
        {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 100, "rook takes a free pawn"},
        {"1k6/8/8/8/8/8/p7/1RK5 b - - 0 1", "a2b1q", 400, "promotion capture taken back by the king"},
    };
    for (const Case& c : cases) {
        Position pos;
        load(&pos, c.fen);
        const Move m = legal(&pos, c.move);
        ASSERT_NE(m, 0u) << c.what;
        EXPECT_EQ(see(&pos, m), c.expected) << c.what;
    }
}

TEST(StaticExchange, PawnRecaptureOnTheLastRankEarnsAPromotion) {
    // Black's rook takes the knight on d8; the e7 pawn takes back and becomes a queen.
    Position pos;
    load(&pos, "3N2k1/4P3/8/8/8/8/8/3r2K1 b - - 0 1");
    const Move m = legal(&pos, "d1d8");
    ASSERT_NE(m, 0u);
    // The recapture earns the rook's 500 and also 976 - 100 = 876 for the promotion, so Black ends
    // at -1051.
    EXPECT_EQ(see(&pos, m), 325 - (500 + 876));
}

}  // namespace
