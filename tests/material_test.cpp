// Material table: known entries, the mirror property, phase and drawishness.
#include <gtest/gtest.h>

#include "board/types.h"
#include "eval/material.h"

namespace {

// Packs one side's piece counts into a single number, the index material_entry takes for that
// side. Pawns have weight one, so the pawn count must stay within 0 to 8: the pawnless signatures
// are taken nine apart in PhaseDependsOnPiecesOnly, and a ninth pawn would read as a different set
// of pieces.
int sig(int pawns, int knights, int bishops, int rooks, int queens) {
    return pawns + SIG_KNIGHT * knights + SIG_BISHOP * bishops + SIG_ROOK * rooks +
           SIG_QUEEN * queens;
}

// The tests that read material_entry use this fixture, because the table has to be built first.
// googletest runs SetUpTestSuite once before the suite's first test, so the table is filled once
// and then shared. The MaterialPhase and Drawishness tests call their functions directly and do
// without it.
class MaterialTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { material_init(); }
};

// Has to lie outside every value, phase, percentage and id that a case expects, or that check
// would be skipped silently.
constexpr int ANY = -1000;  // field not checked for this case

// One pair of signatures with its expected entry. The value is seen from White, so it changes sign
// when the colours are exchanged. The percentages and ids belong to one side each: a percentage of
// 100 means that side cannot expect to win, as for Black's bare king in KPK.
struct MaterialCase {
    const char* name;
    int white_sig, black_sig;
    int value, phase;
    int pct_white, pct_black;
    int id_white, id_black;
};

const MaterialCase material_cases[] = {
    {"start material", 485, 485, 0, 32, 0, 0, EG_NONE, EG_NONE},
    {"bare kings", 0, 0, 0, 0, 100, 100, ANY, ANY},
    {"KPK", sig(1, 0, 0, 0, 0), 0, 125, ANY, 0, 100, EG_KPK, EG_NONE},
    {"KNK", sig(0, 1, 0, 0, 0), 0, 81, ANY, 100, 100, ANY, ANY},
    {"KNNK", sig(0, 2, 0, 0, 0), 0, 159, ANY, 100, 100, ANY, ANY},
    {"KBNK", sig(0, 1, 1, 0, 0), 0, 705, ANY, ANY, ANY, EG_KBNK, EG_NONE},
    {"KBBK", sig(0, 0, 2, 0, 0), 0, 784, ANY, ANY, ANY, EG_MOP_UP, EG_NONE},
    {"KRKN", sig(0, 0, 0, 1, 0), sig(0, 1, 0, 0, 0), 143, ANY, 90, 100, EG_ROOK_VS_KNIGHT, EG_NONE},
    {"KRKB", sig(0, 0, 0, 1, 0), sig(0, 0, 1, 0, 0), 131, ANY, 90, 100, EG_MOP_UP, EG_NONE},
    {"KRPKR", sig(1, 0, 0, 1, 0), sig(0, 0, 0, 1, 0), 109, 2, 20, 100, EG_ROOK_ENDING, EG_NONE},
    {"KQKRR", sig(0, 0, 0, 0, 1), sig(0, 0, 0, 2, 0), -39, 8, 90, 90, ANY, ANY},
    {"bishop and pawn each", sig(1, 0, 1, 0, 0), sig(1, 0, 1, 0, 0), ANY, ANY, ANY, ANY,
     EG_BISHOP_ENDING, EG_BISHOP_ENDING},
    {"rook, bishop and four pawns each", sig(4, 0, 1, 1, 0), sig(4, 0, 1, 1, 0), ANY, ANY, 9, 9,
     EG_ROOKS_BISHOP, EG_ROOKS_BISHOP},
    {"KBKP", sig(0, 0, 1, 0, 0), sig(1, 0, 0, 0, 0), -10, ANY, 100, 80, ANY, ANY},
    {"KRKPP", sig(0, 0, 0, 1, 0), sig(2, 0, 0, 0, 0), 444, 0, 0, 0, EG_ROOK_VS_PAWNS, EG_PAWNS},
    {"KNPK", sig(1, 1, 0, 0, 0), 0, 473, 0, 0, 100, EG_KNIGHT_PAWN, EG_NONE},
    {"KQKRP", sig(0, 0, 0, 0, 1), sig(1, 0, 0, 1, 0), 395, 4, 0, 0, EG_QUEEN_VS_ROOK, EG_NONE},
    {"KBPPK", sig(2, 0, 1, 0, 0), 0, 617, 0, 0, 100, EG_BISHOP_PAWNS, EG_NONE},
    {"KPPPKP", sig(3, 0, 0, 0, 0), sig(1, 0, 0, 0, 0), 250, 0, 0, 0, EG_PAWNS, EG_KPK},
    {"KQPKQ", sig(1, 0, 0, 0, 1), sig(0, 0, 0, 0, 1), 105, 6, 20, 95, EG_QUEEN_PAWNS, EG_QUEEN_PAWNS},
    {"KQKP", sig(0, 0, 0, 0, 1), sig(1, 0, 0, 0, 0), 1075, 0, 0, 100, EG_QUEEN_VS_PAWN, EG_KPK},
    {"KRRPKQ", sig(1, 0, 0, 2, 0), sig(0, 0, 0, 0, 1), 189, 8, 0, 90, EG_NONE, EG_NONE},
    {"KNNKP", sig(0, 2, 0, 0, 0), sig(1, 0, 0, 0, 0), 96, 0, 90, 80, EG_MOP_UP, EG_KPK},
    {"queen and two pawns against rook, bishop, knight and two pawns", sig(2, 0, 0, 0, 1), sig(2, 1, 1, 1, 0), -185,
     8, 27, 0, EG_NONE, EG_NONE},
};

// Uses EXPECT rather than ASSERT, so one wrong field does not hide the others of the same entry.
// The case name in the message tells which row failed.
void expect_field(const char* what, int expected, int actual, const char* name) {
    if (expected != ANY) {
        EXPECT_EQ(expected, actual) << name << ": " << what;
    }
}

TEST_F(MaterialTableTest, KnownEntriesAndTheirMirrors) {
    for (const MaterialCase& c : material_cases) {
        const MaterialEntry& e = material_entry(c.white_sig, c.black_sig);
        expect_field("value", c.value, e.value, c.name);
        expect_field("phase", c.phase, e.phase, c.name);
        expect_field("draw_pct white", c.pct_white, e.draw_pct[WHITE], c.name);
        expect_field("draw_pct black", c.pct_black, e.draw_pct[BLACK], c.name);
        expect_field("endgame_id white", c.id_white, e.endgame_id[WHITE], c.name);
        expect_field("endgame_id black", c.id_black, e.endgame_id[BLACK], c.name);

        // The same material with the colours exchanged.
        const MaterialEntry& m = material_entry(c.black_sig, c.white_sig);
        // ANY is tested before negating, since -ANY is 1000 and expect_field would compare it as a
        // real value. For KBKP the expected -10 becomes 10 here.
        expect_field("mirrored value", c.value == ANY ? ANY : -c.value, m.value, c.name);
        expect_field("mirrored phase", c.phase, m.phase, c.name);
        // Percentages and ids change sides but keep their value: KBKP's 100 for White and 80 for
        // Black become 80 and 100.
        expect_field("mirrored draw_pct white", c.pct_black, m.draw_pct[WHITE], c.name);
        expect_field("mirrored draw_pct black", c.pct_white, m.draw_pct[BLACK], c.name);
        expect_field("mirrored endgame_id white", c.id_black, m.endgame_id[WHITE], c.name);
        expect_field("mirrored endgame_id black", c.id_white, m.endgame_id[BLACK], c.name);
    }
}

// Visits every ordered pair, so a broken pair of different signatures is met from both sides and
// can count twice. Both loops stop at ten failures to keep the output readable.
TEST_F(MaterialTableTest, EveryPairMirrorsAndStaysInRange) {
    int failures = 0;
    for (int w = 0; w < MAT_SIG_COUNT && failures < 10; w++) {
        for (int b = 0; b < MAT_SIG_COUNT && failures < 10; b++) {
            const MaterialEntry& e = material_entry(w, b);
            const MaterialEntry& m = material_entry(b, w);
            // With w equal to b the entry is its own mirror, so the first condition forces its
            // value to 0 and both sides must share one percentage and one id.
            const int ok = e.value == -m.value && e.phase == m.phase &&
                           e.draw_pct[0] == m.draw_pct[1] && e.draw_pct[1] == m.draw_pct[0] &&
                           e.endgame_id[0] == m.endgame_id[1] && e.endgame_id[1] == m.endgame_id[0] &&
                           e.phase >= 0 && e.phase <= 32 && e.draw_pct[0] <= 100 &&
                           e.draw_pct[1] <= 100 && e.endgame_id[0] < EG_ID_COUNT &&
                           e.endgame_id[1] < EG_ID_COUNT;
            if (!ok) {
                failures++;
                ADD_FAILURE() << "entry " << w << " x " << b << " does not mirror " << b << " x " << w;
            }
        }
    }
}

// Stepping by nine keeps w and b pawnless, so adding up to eight changes the pawn count alone.
// White gets 0, 4 or 8 pawns while Black gets 8, 4 or 0.
TEST_F(MaterialTableTest, PhaseDependsOnPiecesOnly) {
    // Pawns never change the phase: compare each entry with its pawnless twin.
    for (int w = 0; w < MAT_SIG_COUNT; w += 9)
        for (int b = 0; b < MAT_SIG_COUNT; b += 9)
            for (int wp = 0; wp <= 8; wp += 4)
                ASSERT_EQ(material_entry(w, b).phase, material_entry(w + wp, b + 8 - wp).phase)
                    << w << " x " << b;
}

TEST(MaterialPhase, Anchors) {
    // Counts are of both sides together: KQKRR in material_cases has one queen and two rooks in
    // all, and its phase of 8 is the one expected here.
    struct {
        int minors, rooks, queens, phase;
    } cases[] = {
        {8, 4, 2, 32},  // full material
        {0, 0, 0, 0},   // pawns only
        {0, 2, 0, 2},   // a rook each
        {0, 2, 1, 8},   // queen against two rooks
        {8, 4, 0, 22},  // queens traded
        {4, 0, 0, 2},   // two minors each
        {1, 0, 0, 0},   // a lone minor (clamped at 0)
        {9, 5, 3, 32},  // more than full material (clamped at 32)
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.phase, material_phase(c.minors, c.rooks, c.queens))
            << c.minors << " " << c.rooks << " " << c.queens;
}

TEST(Drawishness, SmallEndings) {
    // Columns come in pairs, a side's own count and then the opponent's; the result is for the
    // first side only. Exchanging each pair gives the other side's figure, as the first two rows
    // show with 0 and 100. The underscore in or_ is needed because "or" is an operator in C++.
    struct {
        int p, op, n, on, b, ob, r, or_, q, oq, pct;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},     // a pawn against a bare king wins
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 100},   // a bare king cannot win
        {1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 20},    // rook and pawn against rook
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 80},    // pawn against bishop: the bishop may be given up
        {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 90},    // rook against knight
        {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 100},   // two knights
        {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0},     // two bishops
        {4, 4, 0, 0, 1, 1, 1, 1, 0, 0, 9},     // rook, bishop and four pawns each
        {0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 95},    // rook and knight against rook
        {0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 90},    // queen against two rooks
        {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 20},    // queen and pawn against queen
        {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},     // two pawns against one
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pct, drawishness(c.p, c.op, c.n, c.on, c.b, c.ob, c.r, c.or_, c.q, c.oq))
            << c.p << " " << c.op << " " << c.n << " " << c.on << " " << c.b << " " << c.ob << " "
            << c.r << " " << c.or_ << " " << c.q << " " << c.oq;
}

TEST(Drawishness, CountsOutsideTheRangesAreClamped) {
    // The upper limits are eight pawns, two of each minor piece and of rooks, and one queen: 12
    // and 30 pawns both count as 8, and 3 queens as 1.
    EXPECT_EQ(drawishness(8, 8, 2, 2, 2, 2, 2, 2, 1, 1), drawishness(12, 30, 5, 3, 9, 2, 7, 4, 3, 2));
    // Negative counts are read as 0, which leaves a bare king against a pawn.
    EXPECT_EQ(drawishness(0, 1, 0, 0, 0, 0, 0, 0, 0, 0), drawishness(-4, 1, -1, 0, -2, 0, 0, -9, 0, 0));
}

}  // namespace
