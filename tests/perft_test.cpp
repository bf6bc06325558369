// Move tree counts against published and independently computed figures, and properties of
// the generators checked at every node of small trees.
#include <algorithm>
#include <cstring>
#include <string>

#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "movegen/quietchecks.h"
#include "movegen/see.h"
#include "movegen/validity.h"
#include "board_field_support.h"
#include "movegen_test_support.h"

namespace {

// One row of the tree-count table: perft from fen to depth must return exactly nodes. Each row
// marked deep has a shallower row with the same fen, so no position drops out when the deep rows
// are skipped.
struct PerftCase {
    const char* fen;
    int depth;
    uint64_t nodes;
    bool deep;  // run only in optimised builds without sanitizers
};

// The five named positions serve twice: as rows of perft_cases and as roots of the trees walked in
// HoldAtEveryNodeOfSmallTrees. A change to one of them alters both tests.
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
const char* const ROOK_ENDING = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
const char* const PROMOTIONS = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
const char* const PROMOTED_PAWN = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
const char* const MIDDLEGAME = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

// Depth 0 counts the root itself, so it gives 1. In the first en-passant row b5xc6 would take both
// pawns off the fifth rank and open it from the rook on h5 to the king on a5. That leaves Ka4,
// Ka6, Kb6 and b6, hence 4. The two rows with 13931 nodes are one position with the colours
// swapped, so a difference between them points to code that treats the colours differently.
const PerftCase perft_cases[] = {
    {START_FEN, 0, 1, false},
    {START_FEN, 1, 20, false},
    {START_FEN, 2, 400, false},
    {START_FEN, 3, 8902, false},
    {START_FEN, 4, 197281, false},
    {START_FEN, 5, 4865609, true},
    {KIWIPETE, 1, 48, false},
    {KIWIPETE, 2, 2039, false},
    {KIWIPETE, 3, 97862, false},
    {KIWIPETE, 4, 4085603, true},
    {ROOK_ENDING, 4, 43238, false},
    {ROOK_ENDING, 5, 674624, true},
    {PROMOTIONS, 3, 9467, false},
    {PROMOTIONS, 4, 422333, true},
    {PROMOTED_PAWN, 3, 62379, false},
    {PROMOTED_PAWN, 4, 2103487, true},
    {MIDDLEGAME, 3, 89890, false},
    {MIDDLEGAME, 4, 3894594, true},
    // En passant: the capturing pawn pinned on the rank, on a diagonal, and a capture that
    // would empty the king's rank.
    {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 1, 4, false},
    {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 4, 4225, false},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 4, 13931, false},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467, true},
    {"8/5k2/8/2Pp4/2B5/1K6/8/8 w - d6 0 1", 4, 13931, false},
    {"8/5k2/8/2Pp4/2B5/1K6/8/8 w - d6 0 1", 6, 1440467, true},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4, 10138, false},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888, true},
    {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 4, 10276, false},
    {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133, true},
    // Castling: giving check, through attacked squares, rights lost by captures.
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 4, 6399, false},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072, true},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 4, 7418, false},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711, true},
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 3, 27826, false},
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206, true},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 3, 50509, false},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476, true},
    // Promotions: out of check, giving check, under-promotion, stalemate and mate.
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 4, 19174, false},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001, true},
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 4, 2661, false},
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342, true},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 4, 1329, false},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683, true},
    {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217, false},
    {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 5, 10857, false},
    {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584, true},
    // Discovered and double checks.
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 4, 31961, false},
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658, true},
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 3, 6559, false},
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527, false},
};

TEST(Perft, TreeCounts) {
    for (const PerftCase& c : perft_cases) {
        if (c.deep && !FULL_DEPTH) continue;
        Position pos;
        load(&pos, c.fen);
        // EXPECT rather than ASSERT, so one wrong count does not hide the results of the rows
        // after it.
        EXPECT_EQ(perft(&pos, c.depth), c.nodes) << c.fen << " depth " << c.depth;
    }
}

// ---------------------------------------------------------------- properties at every node

bool is_quiet(Move m) { return move_captured(m) == 0 && move_promoted(m) == 0 && !(m & MOVE_EN_PASSANT); }

// Takes its list by value, so the caller's order is untouched. Comparing two sorted lists ignores
// the order of generation but still notices a move that stands in one list more often than in the
// other.
std::vector<Move> sorted(std::vector<Move> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Legal moves found by playing every pseudo-legal move and looking at the own king.
std::vector<Move> legal_by_making(Position* pos) {
    std::vector<Move> pseudo;
    MoveList list;
    gen_captures(pos, &list);
    for (Move m : move_words(list)) {
        pseudo.push_back(m);
        // The promotion piece sits in three bits from bit 22. Clearing them and writing ROOK or
        // BISHOP derives the under-promotions from the queen move. Knights are not derived here,
        // so a knight promotion is in the list only if a generator supplies it.
        if (move_promoted(m) == QUEEN) {
            const Move base = m & ~(Move(7) << 22);
            pseudo.push_back(base | (Move(ROOK) << 22));
            pseudo.push_back(base | (Move(BISHOP) << 22));
        }
    }
    gen_quiets(pos, &list);
    for (Move m : move_words(list)) pseudo.push_back(m);
    std::vector<Move> legal;
    const int us = pos->side;
    for (Move m : pseudo) {
        UndoRecord undo;
        make_move(pos, &undo, m);
        // The king square is read after the move, so a king move is judged on its new square. The
        // side was saved in us before the loop, which keeps it naming the mover. Only the final
        // square is tested: castling through an attacked square is excluded only if the generators
        // do not offer it.
        if (!is_attacked(pos, pos->occupied, pos->king_sq[us], us ^ 1)) legal.push_back(m);
        unmake_move(pos, &undo);
    }
    return legal;
}

// Compares the raw bytes of all members laid out before key_history, then only the part of the
// history in use. With key_count 3 the entries 0 to 3 are compared; later ones may be left over
// from moves made and taken back. A member placed behind key_history would not be compared.
bool same_position(const Position& a, const Position& b) {
    if (std::memcmp(&a, &b, offsetof(Position, key_history)) != 0) return false;
    return std::memcmp(a.key_history, b.key_history, sizeof(uint64_t) * (a.key_count + 1)) == 0;
}

// State carried from node to node and, within one test, from tree to tree, so that the pool offers
// moves from quite different positions. The fixed seed makes the random words the same in every
// run, and the counters let a test prove that its trees reached the cases it is about.
struct Walk {
    std::vector<Move> pool;  // moves seen at other nodes of the tree
    size_t next = 0;
    uint64_t seed = 12345;
    uint64_t nodes = 0, in_check_nodes = 0, quiet_checks = 0, foreign_valid = 0;
};

// Checks one position and leaves it as it was. It returns void because the ASSERT macros need
// that, and a failed one leaves only this function, so walk_tree has to ask for the failure
// itself.
void check_node(Position* pos, Walk* walk) {
    walk->nodes++;
    const Position before = *pos;
    MoveList list;
    gen_legal(pos, &list, 1);
    const std::vector<Move> legal = move_words(list);
    const std::vector<Move> ordered = sorted(legal);
    // The reference list is built from gen_captures and gen_quiets, so this judges the legality
    // decision. A move missing from both lists would pass here and show only in the perft counts.
    ASSERT_EQ(ordered, sorted(legal_by_making(pos))) << write_fen(pos).text;
    // The reference may repeat a move that the generators produce twice, and then both lists would
    // match with the duplicate in them. Hence the separate search.
    ASSERT_EQ(std::adjacent_find(ordered.begin(), ordered.end()), ordered.end()) << write_fen(pos).text;
    // The counting shortcut of the leaves agrees with the list, with and without under-promotions
    // (a list holds at most MOVE_LIST_CAPACITY moves; the count has no such limit).
    if (list.count < MOVE_LIST_CAPACITY) {
        ASSERT_EQ(count_legal(pos, 1), list.count) << write_fen(pos).text;
    }
    MoveList without_underpromotions;
    gen_legal(pos, &without_underpromotions, 0);
    if (without_underpromotions.count < MOVE_LIST_CAPACITY) {
        ASSERT_EQ(count_legal(pos, 0), without_underpromotions.count) << write_fen(pos).text;
    }

    // Computed once, before any move is made, because gives_check has to predict from the position
    // in which the move is still to be played.
    const Bitboard candidates = discovered_candidates(pos, pos->side);
    std::vector<Move> expected_quiet_checks;
    for (Move m : legal) {
        const int predicted = gives_check(pos, m, candidates) != 0;
        UndoRecord undo;
        make_move(pos, &undo, m);
        // After make_move the side to move is the opponent, so in_check tells whether the move
        // just played gives check.
        const int checks = in_check(pos);
        unmake_move(pos, &undo);
        // Compared after each single move, so a faulty unmake_move is reported with the move that
        // caused it and cannot distort the moves after it.
        ASSERT_TRUE(same_position(*pos, before)) << write_fen(pos).text << " " << move_text(m).text;
        ASSERT_EQ(predicted, checks) << write_fen(pos).text << " " << move_text(m).text;
        if (checks && is_quiet(m)) expected_quiet_checks.push_back(m);
        see(pos, m);  // must not read outside its tables
    }

    if (in_check(pos)) {
        walk->in_check_nodes++;
        gen_evasions(pos, &list);
        std::vector<Move> expected;
        // Evasions omit rook and bishop promotions that capture nothing, but must contain those
        // that capture. With the king on c8 checked by the rook on f8 and a pawn on e7, e8=R is
        // dropped from the expected list and exf8=R stays.
        for (Move m : legal)
            if (!(move_captured(m) == 0 && (move_promoted(m) == ROOK || move_promoted(m) == BISHOP)))
                expected.push_back(m);
        ASSERT_EQ(sorted(move_words(list)), sorted(expected)) << write_fen(pos).text;
        // Nodes in check end here: they try no stored moves and add none to the pool.
        return;
    }

    // Quiet checks, after the legality filter, are exactly the quiet legal checking moves; the
    // raw list holds no duplicate and only moves that gen_quiets also produces.
    const Bitboard pinned = pinned_pieces(pos, pos->side);
    MoveList quiets;
    gen_quiets(pos, &quiets);
    gen_quiet_checks(pos, &list);
    std::vector<Move> found;
    for (Move m : move_words(list)) {
        ASSERT_TRUE(contains(quiets, m)) << write_fen(pos).text << " " << move_text(m).text;
        if (is_legal(pos, m, pinned)) found.push_back(m);
    }
    // The raw list is searched for duplicates, not just the filtered one, since a repeated move
    // that is_legal rejects would vanish from found.
    const std::vector<Move> raw = sorted(move_words(list));
    ASSERT_EQ(std::adjacent_find(raw.begin(), raw.end()), raw.end()) << write_fen(pos).text;
    ASSERT_EQ(sorted(found), sorted(expected_quiet_checks)) << write_fen(pos).text;
    walk->quiet_checks += found.size();

    // Stored-move validity: every legal move, moves of other nodes, and damaged words.
    auto member = [&](Move m) { return std::find(legal.begin(), legal.end(), m) != legal.end(); };
    for (Move m : legal) ASSERT_EQ(is_move_valid(pos, m, pinned), 1) << write_fen(pos).text << " " << move_text(m).text;
    for (Move m : walk->pool) {
        const int valid = is_move_valid(pos, m, pinned);
        // The result must be exactly 1 or 0, not merely non-zero, because it is compared with the
        // membership test and also added to the counter.
        ASSERT_EQ(valid, member(m) ? 1 : 0) << write_fen(pos).text << " " << std::hex << m;
        walk->foreign_valid += valid;
    }
    for (Move m : legal) {
        for (int bit = 0; bit < 32; bit++) {
            // Each of the 32 bits is flipped in turn, including those above the fields of the
            // word. A flipped destination bit can produce another legal move, so the expected
            // answer comes from member and is not simply 0.
            const Move damaged = m ^ (Move(1) << bit);
            ASSERT_EQ(is_move_valid(pos, damaged, pinned), member(damaged) ? 1 : 0)
                << write_fen(pos).text << " " << std::hex << damaged;
        }
    }
    for (int i = 0; i < 64; i++) {
        // The multiplication wraps modulo 2^64 as intended. The result is taken from the top bits,
        // since the low bits of such a generator repeat after short periods.
        walk->seed = walk->seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const Move random = Move(walk->seed >> 39);  // 25 bits: every field of the word
        ASSERT_EQ(is_move_valid(pos, random, pinned), member(random) ? 1 : 0)
            << write_fen(pos).text << " " << std::hex << random;
    }
    ASSERT_TRUE(same_position(*pos, before));

    for (Move m : legal) {
        // The pool fills to 256 moves and then works as a ring: the 257th move replaces slot 0,
        // the 258th slot 1, and after slot 255 it starts over. This node's moves go in only after
        // the pool was tried, so the entries tried come from nodes visited earlier.
        if (walk->pool.size() < 256) {
            walk->pool.push_back(m);
        } else {
            walk->pool[walk->next] = m;
            walk->next = (walk->next + 1) % walk->pool.size();
        }
    }
}

// Checks the node before going deeper. Depth 0 still checks the position itself, so depth 1 covers
// the root and each of its children.
void walk_tree(Position* pos, int depth, Walk* walk) {
    check_node(pos, walk);
    if (::testing::Test::HasFatalFailure() || depth == 0) return;
    MoveList list;
    gen_legal(pos, &list, 1);
    for (int i = 0; i < list.count; i++) {
        UndoRecord undo;
        make_move(pos, &undo, list.items[i].move);
        walk_tree(pos, depth - 1, walk);
        // The move is taken back before the failure is looked at, so the position is restored on
        // the way out of a failed walk too.
        unmake_move(pos, &undo);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(GeneratorProperties, HoldAtEveryNodeOfSmallTrees) {
    struct Tree {
        const char* fen;
        int depth, shallow_depth;
    } trees[] = {
        {KIWIPETE, 2, 1},
        {PROMOTIONS, 3, 2},
        {PROMOTED_PAWN, 2, 1},
        {MIDDLEGAME, 2, 1},
        {ROOK_ENDING, 4, 2},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 3, 2},
        {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 2, 1},
        {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 3, 2},
        {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 2, 2},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 3, 2},
        {"r3k2r/8/8/8/3pPp2/8/8/R3K1RR b KQkq e3 0 1", 2, 2},
    };
    Walk walk;
    for (const Tree& t : trees) {
        Position pos;
        load(&pos, t.fen);
        walk_tree(&pos, FULL_DEPTH ? t.depth : t.shallow_depth, &walk);
        if (HasFatalFailure()) return;
    }
    // The trees must actually exercise the interesting cases.
    EXPECT_GT(walk.in_check_nodes, 100u);
    // Guards against an empty success: if the trees held no quiet checks, the comparisons above
    // would match empty lists and prove nothing.
    EXPECT_GT(walk.quiet_checks, 100u);
    EXPECT_GT(walk.foreign_valid, 100u);
}

// The castling letters name the files of the rooks, and the 1 passed to load selects this
// notation. In the position with qR1K3R on the first rank, castling with the b1 rook would put the
// king on c1 and the rook on d1, leaving the queen on a1 a clear line to the king. The move must
// therefore be missing from the legal list.
TEST(GeneratorProperties, HoldAtEveryNodeOfChess960Trees) {
    // Castling of every shape: king or rook staying put, the two changing places, inner rooks,
    // a rook shielding the king's destination, castling that gives check.
    const char* const fens[] = {
        "rk2r3/ppp2ppp/2nbbn2/3pp3/3PP3/2NBBN2/PPP2PPP/RK2R3 w EAea - 0 1",
        "1r4kr/pp1bbppp/2nqpn2/2pp4/2PP4/2NQPN2/PP1BBPPP/1R4KR w HBhb - 0 1",
        "2rk3r/pp1bbppp/2nqpn2/2pp4/2PP4/2NQPN2/PP1BBPPP/R4KR1 w GAhc - 0 1",
        "rrk4r/pppbqpp1/2np1n2/2b1p3/2B1P3/2NP1N2/PPPBQPP1/R3K1RR w GAhb - 0 1",
        "1k2r2r/ppp2ppp/2nbbn2/3pp3/3PP3/2NBBN2/PPP2PPP/qR1K3R w HBe - 0 1",
        "2rk3r/8/8/8/8/8/8/R4KR1 w GAhc - 0 1",
        "r3k1r1/8/8/8/8/8/8/2RK3R w HCga - 0 1",
    };
    Walk walk;
    for (const char* fen : fens) {
        Position pos;
        load(&pos, fen, 1);
        walk_tree(&pos, FULL_DEPTH ? 2 : 1, &walk);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(walk.quiet_checks, 10u);
    EXPECT_GT(walk.foreign_valid, 100u);
}

// Random placements that read_fen accepts, many of them unreachable in a game (extra queens,
// castling rights without the rook, en-passant squares without a pawn): nothing may read or write
// outside its tables, no list may overflow, and where the side not to move is not in check the
// legal list must still be exactly the moves that keep the king safe.
TEST(GeneratorProperties, RandomPlacementsStaySafe) {
    uint64_t seed = 987654321;
    // Returns a number from 0 to n - 1, taken from the upper bits of the state.
    auto next = [&seed](int n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((seed >> 33) % uint64_t(n));
    };
    const char pieces[] = "PNBRQpnbrq";
    int accepted = 0, legal_positions = 0;
    for (int trial = 0; trial < (FULL_DEPTH ? 3000 : 600); trial++) {
        char board[64] = {};
        board[next(64)] = 'K';
        int black_king;
        do black_king = next(64); while (board[black_king]);
        board[black_king] = 'k';
        const int count = next(24);
        for (int i = 0; i < count; i++) {
            const int sq = next(64);
            // A third of the draws are queens outright and two of the ten letters are queens as
            // well, so 1/3 + 2/3 * 2/10 = 7/15 of the draws are queens. That makes the move lists
            // long, which the capacity checks below need.
            const char piece = next(3) == 0 ? (next(2) ? 'Q' : 'q') : pieces[next(10)];
            // An occupied square or a pawn on the first or last rank discards the draw, so fewer
            // than count pieces may be placed and the kings are never overwritten.
            if (!board[sq] && !((piece == 'P' || piece == 'p') && (sq < 8 || sq >= 56))) board[sq] = piece;
        }
        std::string fen = board_field(board);
        fen += next(2) ? " w " : " b ";
        fen += next(2) ? "KQkq " : "- ";
        fen += next(2) ? std::string(1, char('a' + next(8))) + (next(2) ? "6" : "3") : std::string("-");
        Position pos;
        movegen_tables();
        pos = Position{};
        // A refused placement only ends this trial. The count of accepted ones is checked at the
        // end, so a reader that refused nearly everything would fail the test.
        if (!read_fen(&pos, fen.c_str())) continue;
        accepted++;

        MoveList list;
        gen_captures(&pos, &list);
        ASSERT_LE(list.count, 256);
        for (Move m : move_words(list)) see(&pos, m);
        gen_quiets(&pos, &list);
        ASSERT_LE(list.count, 256);
        gen_quiet_checks(&pos, &list);
        ASSERT_LE(list.count, 256);
        // Called whether or not the side to move is in check. Here only the length of the list is
        // judged, not its contents.
        gen_evasions(&pos, &list);
        ASSERT_LE(list.count, 256);
        gen_legal(&pos, &list, 1);
        ASSERT_LE(list.count, 256);
        const Bitboard pinned = pinned_pieces(&pos, pos.side);
        const Bitboard candidates = discovered_candidates(&pos, pos.side);
        for (Move m : move_words(list)) gives_check(&pos, m, candidates);
        for (int i = 0; i < 32; i++) is_move_valid(&pos, Move(next(1 << 25)), pinned);

        const int them = pos.side ^ 1;
        // Here the side to move could capture the king, which no game allows, so the legal list is
        // not compared and the tree is not walked.
        if (is_attacked(&pos, pos.occupied, pos.king_sq[them], pos.side)) continue;
        legal_positions++;
        ASSERT_EQ(sorted(move_words(list)), sorted(legal_by_making(&pos))) << fen;
        Walk walk;
        walk_tree(&pos, 1, &walk);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(accepted, 100);
    EXPECT_GT(legal_positions, 50);
}

}  // namespace
