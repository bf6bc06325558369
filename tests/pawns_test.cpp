// Pawn structure terms, shelter counts and the pawn table's sizing and failure handling.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/psq.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/regions.h"

namespace {

void ensure_tables() {
    static const bool built = (init_tables(), psq_init(), region_init(), material_init(), edge_init(), true);
    (void)built;
}

Bitboard squares(std::initializer_list<int> list) {
    Bitboard b = 0;
    for (int sq : list) b |= Bitboard(1) << sq;
    return b;
}

struct PawnTerms {
    int op;
    int eg;
    PawnEntry entry;
};

// Runs the pawn term of one colour on a fresh entry, as the driver does on a table miss.
PawnTerms pawn_terms(const char* fen, int c) {
    Position pos{};
    EXPECT_EQ(read_fen(&pos, fen), 1) << fen;
    EvalInfo ei{};
    PawnEntry entry{};
    ei.pawn_entry = &entry;
    eval_pawn_sets(&pos, &ei);
    eval_pawns(&pos, &ei, c);
    return {ei.score_open[c], ei.score_end[c], entry};
}

class PawnStructure : public ::testing::Test {
protected:
    void SetUp() override { ensure_tables(); }
};

struct ScoreCase {
    const char* what;
    const char* fen;
    int colour;
    int op;
    int eg;
    Bitboard passed;
};

TEST_F(PawnStructure, ScoresFollowTheStructureRules) {
    const ScoreCase cases[] = {
        {"start position: nothing to score", START_FEN, WHITE, 0, 0, 0},
        {"start position, black", START_FEN, BLACK, 0, 0, 0},
        // e2 doubled (-2/-4) and isolated and doubled (-2/-4); both isolated (-5/-8 each);
        // e3 isolated and free ahead (-10/-12); unsupported e2 -3, e3 -5 twice (free), and
        // e3 stands 5 from the king on h8 (eg -1).
        {"doubled isolated pair", "7k/8/8/8/8/4P3/4P3/K7 w - -", WHITE, -37, -37,
         squares({E3})},
        {"doubled isolated pair, black", "k7/4p3/4p3/8/8/8/8/7K b - -", BLACK, -37, -37,
         squares({E6})},
        // a3 and h2 are neighbours through the unmasked shifts: both isolated and free ahead
        // (-15/-20 each), neither unsupported.
        {"a3/h2 wrap", "4k3/8/8/8/8/P7/7P/4K3 w - -", WHITE, -30, -40, squares({A3, H2})},
        // a6/h7 gain no neighbour from the wrap: a6 unsupported (2, twice as free ahead,
        // eg -1 at distance 5 from e1), h7 unsupported with penalty 0 at distance 6.
        {"a6/h7 no wrap", "4k3/7p/p7/8/8/8/8/4K3 b - -", BLACK, -34, -41, squares({A6, H7})},
        // e6 is a candidate on its sixth rank (sentry d7, helper f5, attacker d7, defender f5).
        {"candidate on the sixth rank", "k7/3p4/4P3/5PP1/8/8/8/K7 w - -", WHITE, 64, 32,
         squares({F5, G5})},
        // b2 is a candidate on its second rank with helper c2; c2 is blocked by c4.
        {"candidate on the second rank", "k7/8/8/8/2p5/8/1PP5/K7 w - -", WHITE, 10, 5, 0},
        {"candidate on the second rank, black", "k7/1pp5/8/2P5/8/8/8/K7 b - -", BLACK, 10, 5, 0},
        // Without a helper b2 is no candidate: isolated, free ahead and unsupported (2 twice).
        {"no helper, no candidate", "k7/8/8/8/2p5/8/1P6/K7 w - -", WHITE, -19, -20, 0},
    };
    for (const ScoreCase& t : cases) {
        PawnTerms r = pawn_terms(t.fen, t.colour);
        EXPECT_EQ(r.op, t.op) << t.what;
        EXPECT_EQ(r.eg, t.eg) << t.what;
        EXPECT_EQ(r.entry.passed, t.passed) << t.what;
    }
}

struct ShelterCase {
    const char* what;
    const char* fen;
    int shelter;
    int shelter_short;
    int shelter_long;
};

TEST_F(PawnStructure, ShelterCountsOfBothKings) {
    const ShelterCase cases[] = {
        // e1: shield f2 plus zone files d, e, f; g1: f2 g2 h2 plus three files; c1: b2 c2 plus three.
        {"start position", START_FEN, 4, 6, 5},
        {"no castling rights", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", 4, 0, 0},
        {"short rights only", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kk -", 4, 6, 0},
        {"long rights only", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qq -", 4, 0, 5},
    };
    for (const ShelterCase& t : cases) {
        for (int c = WHITE; c <= BLACK; c++) {
            PawnTerms r = pawn_terms(t.fen, c);
            EXPECT_EQ(r.entry.shelter[c], t.shelter) << t.what << " colour " << c;
            EXPECT_EQ(r.entry.shelter_short[c], t.shelter_short) << t.what << " colour " << c;
            EXPECT_EQ(r.entry.shelter_long[c], t.shelter_long) << t.what << " colour " << c;
        }
    }
}

TEST_F(PawnStructure, ShelterCountsAFileOnceAndTheWidenedZone) {
    // King g1 with pawns f2, g2, g3, h3: the shield f2 g2 h2 holds two; the zone f1-h3 holds
    // pawns on files f, g and h, and g3 in front of g2 adds no file.
    PawnTerms r = pawn_terms("4k3/8/8/8/8/6PP/5PP1/6K1 w - -", WHITE);
    EXPECT_EQ(r.entry.shelter[WHITE], 2 + 3);
    // King a1 with pawns a2 b2 c2: the zone is widened to the c-file, the shield is a2 b2.
    r = pawn_terms("4k3/8/8/8/8/8/PPP5/K7 w - -", WHITE);
    EXPECT_EQ(r.entry.shelter[WHITE], 2 + 3);
}

// A pawn table of the test's own, released with the fixture.
class PawnHashTable : public ::testing::Test {
protected:
    void SetUp() override { ensure_tables(); }
    PawnTable table;
};

TEST_F(PawnHashTable, SizeIsTheLargestPowerOfTwoThatFits) {
    const struct {
        int mb;
        uint64_t entries;
    } cases[] = {
        {32, 1u << 20}, {4, 1u << 17}, {5, 1u << 17}, {8, 1u << 18}, {1, 1u << 17}, {0, 1u << 17},
        {128, 1u << 22}, {127, 1u << 21},
    };
    for (const auto& t : cases) {
        testing::internal::CaptureStdout();
        pawn_table_alloc(&table, t.mb);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << t.mb;
        EXPECT_EQ(pawn_table_entries(&table), t.entries) << t.mb;
    }
}

TEST_F(PawnHashTable, ReallocationEmptiesTheTable) {
    pawn_table_alloc(&table, 4);
    table.entries[7].lock = 99;
    pawn_table_alloc(&table, 4);
    EXPECT_EQ(table.entries[7].lock, 0u);
}

TEST_F(PawnHashTable, ImpossibleSizeKeepsTheTableInUse) {
    Position pos{};
    ASSERT_EQ(read_fen(&pos, "7k/8/8/8/8/4P3/4P3/K7 w - -"), 1);
    EvalTables tables;  // no evaluation cache: every evaluation runs its terms
    EvalContext context;
    context.tables = &tables;
    pawn_table_alloc(&tables.pawns, 8);
    const int expected = evaluate(&pos, context);
    for (int mb : {1000000, INT_MAX, -1, -7, INT_MIN}) {
        PawnEntry* before = tables.pawns.entries;
        testing::internal::CaptureStdout();
        pawn_table_alloc(&tables.pawns, mb);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "info string Not enough memory to allocate pawn table.\n")
            << mb;
        EXPECT_EQ(tables.pawns.entries, before) << mb;
        EXPECT_EQ(pawn_table_entries(&tables.pawns), uint64_t(1) << 18) << mb;
        EXPECT_EQ(evaluate(&pos, context), expected) << mb;
    }
}

TEST_F(PawnHashTable, ImpossibleSizeWithoutATableTakesTheSmallest) {
    ASSERT_EQ(pawn_table_entries(&table), 1u);
    testing::internal::CaptureStdout();
    pawn_table_alloc(&table, 1000000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info string Not enough memory to allocate pawn table.\n");
    EXPECT_EQ(pawn_table_entries(&table), uint64_t(1) << 17);
    pawn_table_free(&table);
    EXPECT_EQ(pawn_table_entries(&table), 1u);
}

TEST_F(PawnHashTable, EvaluationWorksWithoutAnyAllocatedTable) {
    Position pos{};
    ASSERT_EQ(read_fen(&pos, START_FEN), 1);
    EvalTables tables;  // never allocated: the one-entry stand-in and no evaluation cache
    EvalContext context;
    context.tables = &tables;
    EXPECT_EQ(evaluate(&pos, context), 20);
    EXPECT_EQ(tables.pawns.entries[0].lock, uint32_t(pos.pawn_key >> 32));
    EXPECT_EQ(evaluate(&pos), 20);  // and with no tables at all
}

}  // namespace
