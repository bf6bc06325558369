// Chess960: move tree counts of start positions and middlegames, castling by the Chess960 rules
// (king or rook staying put, one landing where the other stood, attacked and shielded squares),
// rights lost by moves and captures, and both FEN castling forms read and written back.
//
// The counts are Debian stockfish's ("setoption name UCI_Chess960 value true", "go perft N"),
// printed by scripts/chess960_perft.sh -c; that script also compares any start with stockfish.
#include <cstring>
#include <string>

#include "board/castling.h"
#include "movegen/perft.h"
#include "movegen_test_support.h"

namespace {

// A start of ../shared/openings/chess960-starts.epd by its number (line less one), its board
// (White to move, all four rights) and its counts at depths 4 and 5.
struct StartCase {
    // Used only to name the start in a failure message; which starts are counted to depth 5
    // depends on the row's place in the table.
    int number;
    // Holds the piece placement field alone; start_fen adds the side, rights and counters, so a
    // row with a full FEN here would give a malformed string.
    const char* board;
    // Checked for each row in each build.
    uint64_t depth4;
    // Checked for each row when FULL_DEPTH is set, otherwise only for every
    // SHALLOW_DEPTH5_EVERY-th row.
    uint64_t depth5;
};

// The numbers run from 0 to 954 in steps of 9, which makes 107 rows, and the standard start 518
// follows as the last one at index 107. Row order matters: inserting or moving a row changes which
// starts get the depth 5 count in shallow builds.
const StartCase start_cases[] = {
    {0, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR", 201143, 4975808},
    {9, "qnnbbrkr/pppppppp/8/8/8/8/PPPPPPPP/QNNBBRKR", 195650, 4718759},
    {18, "bnqnrbkr/pppppppp/8/8/8/8/PPPPPPPP/BNQNRBKR", 198849, 4899336},
    {27, "nqnrbkrb/pppppppp/8/8/8/8/PPPPPPPP/NQNRBKRB", 197945, 4864012},
    {36, "nbbnqrkr/pppppppp/8/8/8/8/PPPPPPPP/NBBNQRKR", 166553, 3989505},
    {45, "nnqbrkbr/pppppppp/8/8/8/8/PPPPPPPP/NNQBRKBR", 163874, 3899268},
    {54, "nnbrqbkr/pppppppp/8/8/8/8/PPPPPPPP/NNBRQBKR", 162816, 3896157},
    {63, "nnrqkrbb/pppppppp/8/8/8/8/PPPPPPPP/NNRQKRBB", 161998, 3837213},
    {72, "nbnrbkqr/pppppppp/8/8/8/8/PPPPPPPP/NBNRBKQR", 164452, 3942947},
    {81, "bnnbrkrq/pppppppp/8/8/8/8/PPPPPPPP/BNNBRKRQ", 228824, 5666580},
    {90, "nnrkbbrq/pppppppp/8/8/8/8/PPPPPPPP/NNRKBBRQ", 194449, 4734254},
    {99, "bqnrnkrb/pppppppp/8/8/8/8/PPPPPPPP/BQNRNKRB", 237967, 6051201},
    {108, "qbnrnkbr/pppppppp/8/8/8/8/PPPPPPPP/QBNRNKBR", 200053, 4920706},
    {117, "nqbbrnkr/pppppppp/8/8/8/8/PPPPPPPP/NQBBRNKR", 169611, 4101276},
    {126, "nqrnkbbr/pppppppp/8/8/8/8/PPPPPPPP/NQRNKBBR", 170920, 4156962},
    {135, "nrbqnkrb/pppppppp/8/8/8/8/PPPPPPPP/NRBQNKRB", 201032, 4984941},
    {144, "bbnrnqkr/pppppppp/8/8/8/8/PPPPPPPP/BBNRNQKR", 200154, 4916710},
    {153, "nrnbbqkr/pppppppp/8/8/8/8/PPPPPPPP/NRNBBQKR", 166115, 3989087},
    {162, "bnrnkbqr/pppppppp/8/8/8/8/PPPPPPPP/BNRNKBQR", 200636, 4968155},
    {171, "nrnkbqrb/pppppppp/8/8/8/8/PPPPPPPP/NRNKBQRB", 167475, 4048343},
    {180, "nbbrnkrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRNKRQ", 199590, 4927037},
    {189, "nrnbkrbq/pppppppp/8/8/8/8/PPPPPPPP/NRNBKRBQ", 163701, 3889740},
    {198, "qnbrkbnr/pppppppp/8/8/8/8/PPPPPPPP/QNBRKBNR", 195390, 4777064},
    {207, "qnrknrbb/pppppppp/8/8/8/8/PPPPPPPP/QNRKNRBB", 237624, 6014428},
    {216, "nbqrbknr/pppppppp/8/8/8/8/PPPPPPPP/NBQRBKNR", 167277, 4059612},
    {225, "bnrbqknr/pppppppp/8/8/8/8/PPPPPPPP/BNRBQKNR", 198373, 4860499},
    {234, "nrqkbbnr/pppppppp/8/8/8/8/PPPPPPPP/NRQKBBNR", 164968, 3955435},
    {243, "bnrkqnrb/pppppppp/8/8/8/8/PPPPPPPP/BNRKQNRB", 235086, 5914989},
    {252, "nbrkqnbr/pppppppp/8/8/8/8/PPPPPPPP/NBRKQNBR", 198380, 4907792},
    {261, "nrbbknqr/pppppppp/8/8/8/8/PPPPPPPP/NRBBKNQR", 168775, 4056873},
    {270, "nrknqbbr/pppppppp/8/8/8/8/PPPPPPPP/NRKNQBBR", 171379, 4186511},
    {279, "nrbknrqb/pppppppp/8/8/8/8/PPPPPPPP/NRBKNRQB", 167830, 4044189},
    {288, "bbqnrkrn/pppppppp/8/8/8/8/PPPPPPPP/BBQNRKRN", 199503, 4903519},
    {297, "qnrbbkrn/pppppppp/8/8/8/8/PPPPPPPP/QNRBBKRN", 196549, 4755943},
    {306, "bnqrkbrn/pppppppp/8/8/8/8/PPPPPPPP/BNQRKBRN", 163422, 3899078},
    {315, "nqrkbrnb/pppppppp/8/8/8/8/PPPPPPPP/NQRKBRNB", 195226, 4757306},
    {324, "nbbrqkrn/pppppppp/8/8/8/8/PPPPPPPP/NBBRQKRN", 163838, 3911101},
    {333, "nrqbkrbn/pppppppp/8/8/8/8/PPPPPPPP/NRQBKRBN", 136027, 3156277},
    {342, "nrbkqbrn/pppppppp/8/8/8/8/PPPPPPPP/NRBKQBRN", 136992, 3198017},
    {351, "nrkqrnbb/pppppppp/8/8/8/8/PPPPPPPP/NRKQRNBB", 164741, 3898078},
    {360, "nbrkbrqn/pppppppp/8/8/8/8/PPPPPPPP/NBRKBRQN", 163438, 3912399},
    {369, "bnrbkrnq/pppppppp/8/8/8/8/PPPPPPPP/BNRBKRNQ", 196876, 4789606},
    {378, "nrkrbbnq/pppppppp/8/8/8/8/PPPPPPPP/NRKRBBNQ", 162475, 3809466},
    {387, "bqrnnkrb/pppppppp/8/8/8/8/PPPPPPPP/BQRNNKRB", 236921, 6028973},
    {396, "qbrnnkbr/pppppppp/8/8/8/8/PPPPPPPP/QBRNNKBR", 200996, 4968926},
    {405, "rqbbnnkr/pppppppp/8/8/8/8/PPPPPPPP/RQBBNNKR", 202357, 5019485},
    {414, "rqnnkbbr/pppppppp/8/8/8/8/PPPPPPPP/RQNNKBBR", 202966, 5044135},
    {423, "rnbqnkrb/pppppppp/8/8/8/8/PPPPPPPP/RNBQNKRB", 238350, 6075332},
    {432, "bbrnnqkr/pppppppp/8/8/8/8/PPPPPPPP/BBRNNQKR", 201074, 4970121},
    {441, "rnnbbqkr/pppppppp/8/8/8/8/PPPPPPPP/RNNBBQKR", 198540, 4903865},
    {450, "brnnkbqr/pppppppp/8/8/8/8/PPPPPPPP/BRNNKBQR", 201443, 5004807},
    {459, "rnnkbqrb/pppppppp/8/8/8/8/PPPPPPPP/RNNKBQRB", 198102, 4896301},
    {468, "rbbnnkrq/pppppppp/8/8/8/8/PPPPPPPP/RBBNNKRQ", 237852, 6033837},
    {477, "rnnbkrbq/pppppppp/8/8/8/8/PPPPPPPP/RNNBKRBQ", 195924, 4795317},
    {486, "qrbnkbnr/pppppppp/8/8/8/8/PPPPPPPP/QRBNKBNR", 198918, 4908499},
    {495, "qrnknrbb/pppppppp/8/8/8/8/PPPPPPPP/QRNKNRBB", 202991, 5062358},
    {504, "rbqnbknr/pppppppp/8/8/8/8/PPPPPPPP/RBQNBKNR", 204291, 5125699},
    {513, "brnbqknr/pppppppp/8/8/8/8/PPPPPPPP/BRNBQKNR", 201046, 4971294},
    {522, "rnqkbbnr/pppppppp/8/8/8/8/PPPPPPPP/RNQKBBNR", 199066, 4923370},
    {531, "brnkqnrb/pppppppp/8/8/8/8/PPPPPPPP/BRNKQNRB", 204346, 5108210},
    {540, "rbnkqnbr/pppppppp/8/8/8/8/PPPPPPPP/RBNKQNBR", 202002, 5029728},
    {549, "rnbbknqr/pppppppp/8/8/8/8/PPPPPPPP/RNBBKNQR", 201613, 4994041},
    {558, "rnknqbbr/pppppppp/8/8/8/8/PPPPPPPP/RNKNQBBR", 202632, 5069091},
    {567, "rnbknrqb/pppppppp/8/8/8/8/PPPPPPPP/RNBKNRQB", 200432, 4961891},
    {576, "bbqrnkrn/pppppppp/8/8/8/8/PPPPPPPP/BBQRNKRN", 199485, 4924105},
    {585, "qrnbbkrn/pppppppp/8/8/8/8/PPPPPPPP/QRNBBKRN", 197430, 4799824},
    {594, "brqnkbrn/pppppppp/8/8/8/8/PPPPPPPP/BRQNKBRN", 168283, 4076019},
    {603, "rqnkbrnb/pppppppp/8/8/8/8/PPPPPPPP/RQNKBRNB", 199706, 4917546},
    {612, "rbbnqkrn/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN", 200496, 4959811},
    {621, "rnqbkrbn/pppppppp/8/8/8/8/PPPPPPPP/RNQBKRBN", 165667, 3977766},
    {630, "rnbkqbrn/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBRN", 164941, 3952020},
    {639, "rnkqrnbb/pppppppp/8/8/8/8/PPPPPPPP/RNKQRNBB", 198866, 4872217},
    {648, "rbnkbrqn/pppppppp/8/8/8/8/PPPPPPPP/RBNKBRQN", 166729, 4019499},
    {657, "brnbkrnq/pppppppp/8/8/8/8/PPPPPPPP/BRNBKRNQ", 199694, 4903992},
    {666, "rnkrbbnq/pppppppp/8/8/8/8/PPPPPPPP/RNKRBBNQ", 196231, 4768074},
    {675, "bqrknnrb/pppppppp/8/8/8/8/PPPPPPPP/BQRKNNRB", 236870, 6039733},
    {684, "qbrknnbr/pppppppp/8/8/8/8/PPPPPPPP/QBRKNNBR", 236595, 5999715},
    {693, "rqbbknnr/pppppppp/8/8/8/8/PPPPPPPP/RQBBKNNR", 199682, 4949923},
    {702, "rqknnbbr/pppppppp/8/8/8/8/PPPPPPPP/RQKNNBBR", 202072, 4998149},
    {711, "rkbqnnrb/pppppppp/8/8/8/8/PPPPPPPP/RKBQNNRB", 201714, 5000803},
    {720, "bbrknqnr/pppppppp/8/8/8/8/PPPPPPPP/BBRKNQNR", 237948, 6067887},
    {729, "rknbbqnr/pppppppp/8/8/8/8/PPPPPPPP/RKNBBQNR", 202212, 5036289},
    {738, "brknnbqr/pppppppp/8/8/8/8/PPPPPPPP/BRKNNBQR", 202233, 5027423},
    {747, "rknnbqrb/pppppppp/8/8/8/8/PPPPPPPP/RKNNBQRB", 199853, 4950123},
    {756, "rbbknnrq/pppppppp/8/8/8/8/PPPPPPPP/RBBKNNRQ", 201373, 4992920},
    {765, "rknbnrbq/pppppppp/8/8/8/8/PPPPPPPP/RKNBNRBQ", 197748, 4827078},
    {774, "qrbknbrn/pppppppp/8/8/8/8/PPPPPPPP/QRBKNBRN", 166468, 4000032},
    {783, "qrknrnbb/pppppppp/8/8/8/8/PPPPPPPP/QRKNRNBB", 200587, 4955176},
    {792, "rbqkbnrn/pppppppp/8/8/8/8/PPPPPPPP/RBQKBNRN", 165334, 3974144},
    {801, "brkbqnrn/pppppppp/8/8/8/8/PPPPPPPP/BRKBQNRN", 166124, 3985966},
    {810, "rkqnbbrn/pppppppp/8/8/8/8/PPPPPPPP/RKQNBBRN", 168424, 4058326},
    {819, "brknqrnb/pppppppp/8/8/8/8/PPPPPPPP/BRKNQRNB", 200024, 4941739},
    {828, "rbknqrbn/pppppppp/8/8/8/8/PPPPPPPP/RBKNQRBN", 168690, 4105058},
    {837, "rkbbnrqn/pppppppp/8/8/8/8/PPPPPPPP/RKBBNRQN", 167105, 3979690},
    {846, "rknrqbbn/pppppppp/8/8/8/8/PPPPPPPP/RKNRQBBN", 167279, 4027616},
    {855, "rkbnrnqb/pppppppp/8/8/8/8/PPPPPPPP/RKBNRNQB", 200007, 4901125},
    {864, "bbqrkrnn/pppppppp/8/8/8/8/PPPPPPPP/BBQRKRNN", 163770, 3922345},
    {873, "qrkbbrnn/pppppppp/8/8/8/8/PPPPPPPP/QRKBBRNN", 162750, 3853610},
    {882, "brqkrbnn/pppppppp/8/8/8/8/PPPPPPPP/BRQKRBNN", 160747, 3810800},
    {891, "rqkrbnnb/pppppppp/8/8/8/8/PPPPPPPP/RQKRBNNB", 193554, 4673537},
    {900, "rbbkqrnn/pppppppp/8/8/8/8/PPPPPPPP/RBBKQRNN", 163798, 3914548},
    {909, "rkqbrnbn/pppppppp/8/8/8/8/PPPPPPPP/RKQBRNBN", 163964, 3883643},
    {918, "rkbrqbnn/pppppppp/8/8/8/8/PPPPPPPP/RKBRQBNN", 162755, 3881428},
    {927, "rkrqnnbb/pppppppp/8/8/8/8/PPPPPPPP/RKRQNNBB", 198720, 4851439},
    {936, "rbkrbnqn/pppppppp/8/8/8/8/PPPPPPPP/RBKRBNQN", 165317, 3965038},
    {945, "brkbrnnq/pppppppp/8/8/8/8/PPPPPPPP/BRKBRNNQ", 195332, 4739651},
    {954, "rkrnbbnq/pppppppp/8/8/8/8/PPPPPPPP/RKRNBBNQ", 198114, 4824342},
    {518, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 197281, 4865609},
};

// Middlegames with rights of every kind: king on the b-, c-, d-, f- or g-file, inner rooks,
// a rook next to the king, a rook on the king's destination, a rook shielding the king's
// destination from a queen, castling through attacked squares and out of check, X-FEN and
// Shredder-FEN fields, and a field naming two rooks for one wing.
struct MiddlegameCase {
    // A full FEN, unlike the board of a StartCase, because the side to move and the form of the
    // castling field are part of what is tested. It also serves as the failure message.
    const char* fen;
    // Checked in each build.
    uint64_t depth3;
    // Checked only when FULL_DEPTH is set.
    uint64_t depth4;
};

// The fifth and the eleventh row are one position with its rights written two ways, GAhb and GQkb,
// so their counts must be equal: the a1 rook is White's outermost on the long side and the h8 rook
// Black's outermost on the short side, so A and Q, and h and k, mean the same. A difference
// between these two rows points to reading the field, not to move generation.
const MiddlegameCase middlegame_cases[] = {
    {"rk2r3/ppp2ppp/2nbbn2/3pp3/3PP3/2NBBN2/PPP2PPP/RK2R3 w EAea - 0 1", 58699, 2259712},
    {"1r4kr/pp1bbppp/2nqpn2/2pp4/2PP4/2NQPN2/PP1BBPPP/1R4KR w HBhb - 0 1", 50549, 1906223},
    {"r3k1r1/pppbqppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPPBQPPP/R3K1R1 w GAga - 0 1", 65809, 2631455},
    {"2rk3r/pp1bbppp/2nqpn2/2pp4/2PP4/2NQPN2/PP1BBPPP/R4KR1 w GAhc - 0 1", 58227, 2323822},
    {"rrk4r/pppbqpp1/2np1n2/2b1p3/2B1P3/2NP1N2/PPPBQPP1/R3K1RR w GAhb - 0 1", 92945, 3983426},
    {"1k2r2r/ppp2ppp/2nbbn2/3pp3/3PP3/2NBBN2/PPP2PPP/qR1K3R w HBe - 0 1", 66522, 2856622},
    {"1k5r/ppp2ppp/8/3p4/8/6n1/PPP2PPP/1K5R w Hh - 0 1", 9608, 245728},
    {"r5kr/ppp1bppp/2n1pn2/3pP3/3P4/2N2N2/PPP2PPP/R5KR b HAha - 0 1", 30071, 824744},
    {"r1k4r/ppp1qppp/2nbbn2/3pp3/3PP3/2NBBN2/PPP1QPPP/R1K4R w HAha - 0 1", 73395, 3044174},
    {"1k5r/ppp2ppp/8/8/4b3/8/PP4PP/1K5R w Hh - 0 1", 821, 23315},
    {"rrk4r/pppbqpp1/2np1n2/2b1p3/2B1P3/2NP1N2/PPPBQPP1/R3K1RR w GQkb - 0 1", 92945, 3983426},
    {"rk3r2/pppbqppp/2n2n2/3pp3/1b1PP3/2NB1N2/PPPBQPPP/R4K1R b HAfa - 0 1", 70355, 2808556},
    {"rk3r2/pppbqppp/2n2n2/3pp3/1b1PP3/2NB1N2/PPPBQPPP/R4RK1 b FAfa - 0 1", 68687, 2675023},
};

// Starts counted to depth 5 in builds that run the shallow trees.
constexpr int SHALLOW_DEPTH5_EVERY = 27;

// KQkq is enough for each start because the king stands between its two rooks, so each wing has
// exactly one rook the letter can mean. A board with two rooks on one side of the king would need
// a file letter for the inner one.
std::string start_fen(const StartCase& c) { return std::string(c.board) + " w KQkq - 0 1"; }

// Loads each start under the Chess960 rules (the last argument of load) and compares perft with
// the table. The checks are EXPECT, so one wrong start does not hide the results of those after
// it.
TEST(Chess960Perft, StartPositionsAgreeWithStockfish) {
    // Guards the table itself: the loop below would pass just as well over a table cut down to a
    // few rows.
    ASSERT_GE(sizeof start_cases / sizeof start_cases[0], 100u);
    int index = 0;
    for (const StartCase& c : start_cases) {
        Position pos;
        load(&pos, start_fen(c).c_str(), 1);
        // Depth 4 comes first and is cheap, so a mismatch here shows the error at a shallower
        // depth than the count below.
        EXPECT_EQ(perft(&pos, 4), c.depth4) << "start " << c.number;
        // With 108 rows and a step of 27, a shallow build takes indexes 0, 27, 54 and 81, which
        // are the starts 0, 243, 486 and 729.
        if (FULL_DEPTH || index % SHALLOW_DEPTH5_EVERY == 0) {
            EXPECT_EQ(perft(&pos, 5), c.depth5) << "start " << c.number;
        }
        // Counts rows, not start numbers. Testing c.number instead would pick 36 rows, since every
        // third multiple of 9 is a multiple of 27, and make the shallow run far longer.
        index++;
    }
}

// These positions have open lines and developed pieces, so castling is already possible within the
// first few plies, which a start position hardly reaches at depth 4.
TEST(Chess960Perft, MiddlegamesWithEveryKindOfRightAgreeWithStockfish) {
    for (const MiddlegameCase& c : middlegame_cases) {
        Position pos;
        load(&pos, c.fen, 1);
        EXPECT_EQ(perft(&pos, 3), c.depth3) << c.fen;
        // Several of these trees pass two million nodes at depth 4, so shallow builds stop at
        // depth 3.
        if (FULL_DEPTH) {
            EXPECT_EQ(perft(&pos, 4), c.depth4) << c.fen;
        }
    }
}

// ------------------------------------------------------------------------- castling rules

// Everything of a position that a move and its take-back must restore.
bool same_position(const Position& a, const Position& b) {
    // A byte comparison of everything laid out ahead of key_history. A field placed after that
    // array would not be compared here, so moving members of Position can quietly weaken this
    // check.
    if (std::memcmp(&a, &b, offsetof(Position, key_history)) != 0) return false;
    // The history is compared up to and including index key_count, so one entry is compared even
    // when key_count is 0. Entries above it are left out, because whatever remains there from a
    // move since taken back is not part of the position.
    return std::memcmp(a.key_history, b.key_history, sizeof(uint64_t) * (a.key_count + 1)) == 0;
}

// Each row puts a single rule on a nearly empty board. The move is looked up by its text, then
// either must not exist, or is made, compared with the expected position and taken back.
TEST(Chess960Castling, EdgeCasesOfTheRules) {
    struct Case {
        const char* fen;
        const char* move;   // the king taking its own rook
        const char* after;  // board, side, rights and en passant after it; nullptr when illegal
        // Printed when a check of the row fails, since the FEN alone does not show which rule was
        // meant.
        const char* what;
    };
    // In the first row the king on g1 takes h1: the king stays, the rook goes from h1 to f1, and
    // the a1 rook's right is lost as well, so the field becomes a dash. In the row with the queen
    // on a1, c1 is not attacked before castling, but the rook leaves b1 for d1 and opens the line
    // from a1 to c1. An attack test that still counts the rook on b1 would wrongly allow the move.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R5KR w HA - 0 1", "g1h1", "4k3/8/8/8/8/8/8/R4RK1 b - -",
         "king already on its destination"},
        {"4k3/8/8/8/8/8/8/2K4R w H - 0 1", "c1h1", "4k3/8/8/8/8/8/8/5RK1 b - -", "king from the c-file"},
        {"4k3/8/8/8/8/8/8/R1K5 w A - 0 1", "c1a1", "4k3/8/8/8/8/8/8/2KR4 b - -",
         "king on its long destination"},
        {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1", "4k3/8/8/8/8/8/8/5RK1 b - -",
         "rook on the king's destination"},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - -",
         "rook next to the king: they change places"},
        {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", "4k3/8/8/8/8/8/8/2KR4 b - -",
         "the long change of places"},
        {"4k3/8/8/8/8/8/8/1K3R2 w F - 0 1", "b1f1", "4k3/8/8/8/8/8/8/5RK1 b - -",
         "rook already on its destination"},
        {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", "4k3/8/8/8/8/8/8/2KR4 b - -",
         "king on the b-file, rook next to it"},
        {"4k3/8/8/8/8/4n3/8/RK6 w A - 0 1", "b1a1", "4k3/8/8/8/8/4n3/8/2KR4 b - -",
         "the rook's destination may be attacked"},
        {"4k3/8/8/3b4/8/8/8/1K5R w H - 0 1", "b1h1", "4k3/8/8/3b4/8/8/8/5RK1 b - -",
         "the rook itself may be attacked"},
        {"4k3/8/8/8/8/6n1/8/1K5R w H - 0 1", "b1h1", nullptr, "a square the king passes is attacked"},
        {"4k3/8/8/8/8/8/8/1K4nR w H - 0 1", "b1h1", nullptr, "the king's destination is occupied"},
        {"4k3/8/8/8/8/8/8/1K3N1R w H - 0 1", "b1h1", nullptr, "a piece between king and destination"},
        {"4k3/8/8/8/8/8/8/RnK5 w A - 0 1", "c1a1", nullptr, "a piece between rook and destination"},
        {"4k3/8/8/8/8/8/8/qR1K4 w B - 0 1", "d1b1", nullptr,
         "the rook shields the king's destination from a queen"},
        {"4k3/8/8/8/8/8/8/1R1K4 w B - 0 1", "d1b1", "4k3/8/8/8/8/8/8/2KR4 b - -", "the same without the queen"},
        {"4k3/8/8/8/8/8/8/r1RK4 w C - 0 1", "d1c1", nullptr,
         "the rook on the king's destination shields it from a rook"},
        {"4k3/8/8/8/8/8/1b6/2K4R w H - 0 1", "c1h1", nullptr, "no castling out of check"},
        {"r3k1r1/8/8/8/8/8/8/4K3 b ga - 0 1", "e8g8", "r4rk1/8/8/8/8/8/8/4K3 w - -",
         "Black castles, losing the other right too"},
        {"4k3/8/8/8/8/8/8/4K2R w H - 0 1", "e1g1", nullptr, "the standard text is not castling here"},
    };
    for (const Case& c : cases) {
        Position pos;
        load(&pos, c.fen, 1);
        // A full copy taken before any move, against which the take-back is compared.
        const Position before = pos;
        // Gives 0 when no legal move has this text, which is the result the rows with a null after
        // expect.
        const Move m = legal(&pos, c.move);
        if (!c.after) {
            EXPECT_EQ(m, 0u) << c.what;
            // An illegal row ends here, as there is no move to make and no position to compare.
            continue;
        }
        // ASSERT leaves the whole test at once, so make_move below never receives 0.
        ASSERT_NE(m, 0u) << c.what;
        // The text names only two squares; the flag shows that the move found is castling and not
        // an ordinary king move.
        EXPECT_TRUE(m & MOVE_CASTLE) << c.what;
        // The move must print as the king taking its rook, the same text it was found by, and not
        // with the king's destination: b1h1 stays b1h1 although the king lands on g1.
        EXPECT_STREQ(move_text(m).text, c.move) << c.what;
        UndoRecord undo;
        make_move(&pos, &undo, m);
        // Both pieces may start or land on each other's squares, so clearing a square after
        // filling it would lose a piece. The board in this text would show that, for instance in
        // the f1g1 row, where king and rook change places.
        EXPECT_STREQ(write_fen(&pos).text, c.after) << c.what;
        // The key updated by make_move must equal one computed afresh from the resulting position;
        // the FEN comparison cannot reveal a wrong key.
        EXPECT_EQ(pos.key, compute_key(&pos)) << c.what;
        EXPECT_EQ(pos.pawn_key, compute_pawn_key(&pos)) << c.what;
        unmake_move(&pos, &undo);
        // Taking back must restore the rights, keys and boards too, not just the visible
        // placement.
        EXPECT_TRUE(same_position(pos, before)) << c.what;
    }
}

// Plays one or two moves from a position with all four rights, kings on the b-file and rooks on
// the a- and e-files, and reads the rights left from the written FEN.
TEST(Chess960Castling, RightsDropWhenKingOrRookMovesOrTheRookIsTaken) {
    struct Case {
        const char* moves;
        const char* castling;  // the rights field afterwards
    };
    // In the row a1a2 e8e1 three rights go in two moves: a1a2 drops Q, then the capture on e1
    // drops k because that rook left e8, and K because its rook was taken. Only q remains.
    const Case cases[] = {
        {"e1e2", "Qkq"},       // the short rook leaves
        {"a1a2", "Kkq"},       // the long rook leaves
        {"b1c1", "kq"},        // the king leaves
        {"a1a2 e8e1", "q"},    // Black takes the short rook with its own short rook
        {"b1c2 a8a2", "k"},    // the black long rook leaves; White had lost both with the king
    };
    for (const Case& c : cases) {
        Position pos;
        load(&pos, "rk2r3/8/8/8/8/8/8/RK2R3 w EAea - 0 1", 1);
        std::string text = c.moves;
        // Each move takes four characters and a space, hence the step of 5. For "a1a2 e8e1", 9
        // characters long, start is 0, then 5, and the loop ends at 10. A promotion, with its
        // fifth character, would not fit this scheme.
        for (size_t start = 0; start < text.size(); start += 5) {
            const std::string move = text.substr(start, 4);
            const Move m = legal(&pos, move.c_str());
            // Stops the test on a mistyped or illegal move, which would otherwise be made as move
            // 0.
            ASSERT_NE(m, 0u) << move;
            UndoRecord undo;
            make_move(&pos, &undo, m);
        }
        const std::string fen = write_fen(&pos).text;
        // The rights are the third field, so this skips two spaces. After e1e2 the board text is
        // 23 characters long: the spaces are at 23 and 25, field is 26, the next space is at 29,
        // and the substring is the three characters Qkq.
        const size_t field = fen.find(' ', fen.find(' ') + 1) + 1;
        EXPECT_EQ(fen.substr(field, fen.find(' ', field) - field), c.castling) << c.moves;
        // Rights that drop through a move or a capture must leave the updated key equal to one
        // computed from scratch.
        EXPECT_EQ(pos.key, compute_key(&pos)) << c.moves;
    }
}

// Where king and rooks stand on their standard squares, both sets of rules must agree on keys, FEN
// text and the result of castling; only the text of the castling move differs.
TEST(Chess960Castling, StandardStartHasTheStandardKeyAndKingTakesRookText) {
    Position standard, fischer;
    load(&standard, START_FEN);
    load(&fischer, START_FEN, 1);
    EXPECT_EQ(fischer.key, standard.key);
    EXPECT_EQ(fischer.pawn_key, standard.pawn_key);
    EXPECT_STREQ(write_fen(&fischer).text, write_fen(&standard).text);

    // Nothing but kings and rooks, so each castling path is empty and unattacked and both wings
    // are available at once.
    const char* open_lines = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    load(&standard, open_lines);
    load(&fischer, open_lines, 1);
    EXPECT_EQ(fischer.key, standard.key);
    // Each rule set accepts just its own text: e1g1 finds castling under the standard rules and
    // nothing under Chess960, and e1h1 the other way round.
    EXPECT_EQ(legal(&standard, "e1g1"), MOVE_WK_CASTLE);
    EXPECT_EQ(legal(&standard, "e1h1"), 0u);
    EXPECT_EQ(legal(&fischer, "e1g1"), 0u);
    const Move short_castle = legal(&fischer, "e1h1");
    const Move long_castle = legal(&fischer, "e1a1");
    // Besides a missing flag, this also catches a move that was not found, since 0 has no flag
    // set.
    ASSERT_TRUE(short_castle & MOVE_CASTLE);
    ASSERT_TRUE(long_castle & MOVE_CASTLE);
    // The same moves lead to the same positions and keys under either rules.
    UndoRecord undo_standard, undo_fischer;
    // White castles long in both positions, one by the fixed standard move and one by the move
    // found through e1a1. The short castling move is only checked for its flag, not played.
    make_move(&standard, &undo_standard, MOVE_WQ_CASTLE);
    make_move(&fischer, &undo_fischer, long_castle);
    EXPECT_EQ(fischer.key, standard.key);
    EXPECT_STREQ(write_fen(&fischer).text, write_fen(&standard).text);
}

// ------------------------------------------------------------------------------ FEN forms

TEST(Chess960Fen, ShredderAndXFenFieldsReadBackToTheSameRights) {
    struct Case {
        const char* fen;
        // Ends after the en passant field, because write_fen leaves out the move counters: the 2 9
        // of the first row does not come back.
        const char* written;  // write_fen's output
    };
    // A right is written as K, Q, k or q when its rook is the outermost on that side, and as a
    // file letter otherwise. In 2k1r2r with the right e, Black's h8 rook lies further out, so e
    // stays; with the right h it becomes k. For RR2K3 the field BA ends with the a1 rook and is
    // written Q, while AB ends with the inner b1 rook and is written B.
    const Case cases[] = {
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq -"},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9",
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq -"},
        // Inner rooks: a file letter where the rook is not the outermost on its side.
        {"rrk4r/pppbqpp1/2np1n2/2b1p3/2B1P3/2NP1N2/PPPBQPP1/R3K1RR w GAhb - 0 1",
         "rrk4r/pppbqpp1/2np1n2/2b1p3/2B1P3/2NP1N2/PPPBQPP1/R3K1RR w GQkb -"},
        {"rrk4r/pppbqpp1/2np1n2/2b1p3/2B1P3/2NP1N2/PPPBQPP1/R3K1RR w GQkb - 0 1",
         "rrk4r/pppbqpp1/2np1n2/2b1p3/2B1P3/2NP1N2/PPPBQPP1/R3K1RR w GQkb -"},
        {"2k1r2r/8/8/8/8/8/8/1R1K3R w HBe - 0 1", "2k1r2r/8/8/8/8/8/8/1R1K3R w KQe -"},
        {"2k1r2r/8/8/8/8/8/8/1R1K3R w HBh - 0 1", "2k1r2r/8/8/8/8/8/8/1R1K3R w KQk -"},
        // Rights without their rook, or with the king off its first rank, are dropped.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - -"},
        {"r7/4k3/8/8/8/8/8/R3K3 w Qq - 0 1", "r7/4k3/8/8/8/8/8/R3K3 w Q -"},
        {"4k3/8/8/8/8/8/8/R3K2R w CGcg - 0 1", "4k3/8/8/8/8/8/8/R3K2R w - -"},
        // Of two rooks named for one wing the later counts.
        {"4k3/8/8/8/8/8/8/RR2K3 w BA - 0 1", "4k3/8/8/8/8/8/8/RR2K3 w Q -"},
        {"4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1", "4k3/8/8/8/8/8/8/RR2K3 w B -"},
    };
    for (const Case& c : cases) {
        Position pos, again;
        load(&pos, c.fen, 1);
        const std::string written = write_fen(&pos).text;
        EXPECT_EQ(written, c.written) << c.fen;
        // Reads the written text back into a second position, so the shorter form must carry the
        // same rights as the original field.
        load(&again, written.c_str(), 1);
        EXPECT_EQ(again.castle, pos.castle) << c.fen;
        // Equal castle values are not enough: with RR2K3 the fields BA and AB both leave White one
        // long right, but for different rooks. The comparison of the whole castling member tells
        // them apart.
        EXPECT_EQ(std::memcmp(&again.castling, &pos.castling, sizeof pos.castling), 0) << c.fen;
        EXPECT_EQ(again.key, pos.key) << c.fen;
        // Writing must be stable: text that came from write_fen is reproduced unchanged after
        // being read again.
        EXPECT_EQ(write_fen(&again).text, written) << c.fen;
    }
}

TEST(Chess960Fen, FieldsKeepTheirMeaningWithoutTheOption) {
    // Without the Chess960 rules K/Q/k/q are the standard rights, taken as written, and file
    // letters are not rights.
    Position pos;
    // The kings stand on the g-file with rooks on f and h, so no standard castling fits this
    // board, yet the four letters are all kept.
    load(&pos, "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9");
    // 15 is all four right bits set.
    EXPECT_EQ(pos.castle, 15);
    EXPECT_EQ(pos.castling.chess960, 0);
    // The same position object is loaded again, so this also shows that the four rights of the
    // load before do not linger.
    load(&pos, "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9");
    EXPECT_EQ(pos.castle, 0);
}

}  // namespace
