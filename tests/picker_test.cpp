// The staged move picker: hand-out order of each sequence, the filters of every stage, the
// evasion scores, the gain-quiet margin, the root scores and the invalid hash move report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/psq.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "movegen/picker.h"
#include "search/stats.h"
#include "search/tt.h"
#include "util/log.h"

namespace {

// Every test sets up a position, builds a zeroed move list for one sequence, drains it through the
// picker and compares moves, scores and stages with expected values or with the legal move
// generator. The position and the ordering data belong to the fixture and are shared by all its
// helpers, so a position must be set before moves are named or a list is built, and must stay
// unchanged while that list is drained. History, gains and evaluations are written straight into
// the ordering data before the drain that should see them.
class PickerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The comma expression runs the three initialisers from left to right, and the static
        // local makes that happen once per process, even if the suite set-up runs again.
        static const bool built = (init_tables(), init_search_tables(), psq_init(), true);
        (void)built;
    }
    void SetUp() override {
        clear_move_ordering(&ordering);
        tt_allocate(&table, 16);
        // The lists reach the stored locks through this reader, which holds the address of the
        // fixture's own table. The table therefore has to live as long as any list that uses the
        // ordering data.
        ordering.stored_lock = StoredLockReader{tt_stored_lock, &table};
    }

    TransTable table;  // where the stored moves of a test come from
    Position pos{};
    MoveOrdering ordering{};  // what the lists of this test score with

    void set(const char* fen) {
        std::memset(&pos, 0, sizeof pos);
        // A fatal assertion leaves just this helper, not the test that called it, so after a bad
        // FEN the test runs on and reports follow-up failures too.
        ASSERT_EQ(read_fen(&pos, fen), 1) << fen;
    }
    // The move named by its text, from the full legal list.
    Move mv(const char* text) {
        // The list includes rook and bishop promotions, so those can be named as well. An illegal
        // text gives a non-fatal failure and the move 0, because a function that returns a value
        // cannot use the fatal form.
        MoveList all;
        gen_legal(&pos, &all, 1);
        Move m = find_move(&all, text);
        EXPECT_NE(m, 0u) << text << " is not legal in " << write_fen(&pos).text;
        return m;
    }
    // Builds a list at the start of a sequence: the stage field takes the sequence number itself,
    // and the picker advances from there. Zeroing first leaves the item count, the cursor and the
    // node score at 0. The side and the pinned pieces are read from the current position, so a
    // list made before a later set() would be stale.
    MoveList list_for(int sequence, Move hash, Move k1, Move k2, int depth) {
        MoveList list;
        std::memset(&list, 0, sizeof list);
        list.stage = sequence;
        list.hash_move = hash;
        list.killer1 = k1;
        list.killer2 = k2;
        list.depth = depth;
        list.side = pos.side;
        list.pinned = pinned_pieces(&pos, pos.side);
        list.ordering = &ordering;
        return list;
    }
    struct Out {
        Move move;
        int score;
        int stage;
    };
    // Copies each item as it is handed out, since the picker may still reorder the list. The stage
    // is read after the call, so it is the one that produced the move.
    std::vector<Out> drain(MoveList* list) {
        std::vector<Out> out;
        while (MoveItem* it = next_move(&pos, list)) {
            out.push_back({it->move, it->score, stage_code(list)});
            // Stops a sequence that never ends. No legal chess position has anywhere near 300
            // moves, so a correct drain is not cut short.
            if (out.size() > 300) break;
        }
        return out;
    }
    static std::vector<std::string> texts(const std::vector<Out>& out) {
        std::vector<std::string> t;
        for (const Out& o : out) t.push_back(move_text(o.move).text);
        return t;
    }
    std::vector<Move> legal(int underpromotions) {
        MoveList all;
        gen_legal(&pos, &all, underpromotions);
        std::vector<Move> v;
        for (int i = 0; i < all.count; i++) v.push_back(all.items[i].move);
        return v;
    }
};

// White: hash move Ra1-a7, a winning capture dxc5, a queen capture of a defended pawn, killers
// Nc3 and Kd2, and quiet moves of which two have a history.
const char* MAIN_FEN = "4k3/8/8/2n5/3P1p2/6p1/7Q/RN2K3 w - - 0 1";

TEST_F(PickerTest, MainSequenceOrder) {
    set(MAIN_FEN);
    // History is indexed by side and move. With 500 against 300, Qh2-h7 must come before Ra1-a3,
    // and both before the quiet moves without history.
    ordering.history[WHITE][stat_index(mv("h2h7"))] = 500;
    ordering.history[WHITE][stat_index(mv("a1a3"))] = 300;
    MoveList list = list_for(SEQ_MAIN, mv("a1a7"), mv("b1c3"), mv("e1d2"), 1);
    std::vector<Out> out = drain(&list);
    std::vector<std::string> t = texts(out);
    ASSERT_GE(t.size(), 8u);
    // The pawn takes a knight on c5, which wins material, so it precedes the killers. Qh2xg3 takes
    // a pawn defended by the f4 pawn, so it is held back until after the quiet moves.
    const std::vector<std::string> head = {"a1a7", "d4c5", "b1c3", "e1d2", "h2h7", "a1a3"};
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 6), head);
    EXPECT_EQ(t.back(), "h2g3") << "the losing capture comes last";
    const int stages[] = {STAGE_HASH, STAGE_GOOD_CAPTURES, STAGE_KILLERS, STAGE_KILLERS, STAGE_QUIETS, STAGE_QUIETS};
    for (int i = 0; i < 6; i++) EXPECT_EQ(out[i].stage, stages[i]) << t[i];
    EXPECT_EQ(out.back().stage, STAGE_BAD_CAPTURES);
    // Starts at the first quiet move, after one hash move, one capture and two killers, and stops
    // before the last entry, the losing capture. The score comparison begins one later because
    // entry 3 is a killer.
    for (size_t i = 4; i + 1 < out.size(); i++) {
        EXPECT_EQ(out[i].stage, STAGE_QUIETS) << t[i];
        if (i > 4) {
            EXPECT_LE(out[i].score, out[i - 1].score) << "quiet moves by history";
        }
    }
    // Every legal move exactly once.
    std::vector<Move> got, want = legal(0);
    for (const Out& o : out) got.push_back(o.move);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // An ended sequence stays ended.
    EXPECT_EQ(next_move(&pos, &list), nullptr);
    EXPECT_EQ(next_move(&pos, &list), nullptr);
}

TEST_F(PickerTest, KillerEqualToTheHashMoveComesOnce) {
    set(MAIN_FEN);
    Move hash = mv("b1c3");
    // The same move is both hash move and first killer. The count below catches a second hand-out,
    // and the size check catches a sequence that drops another move while avoiding the repeat.
    MoveList list = list_for(SEQ_MAIN, hash, hash, mv("e1d2"), 3);
    std::vector<Out> out = drain(&list);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const Out& o) { return o.move == hash; }), 1);
    EXPECT_EQ(out[0].move, hash);
    EXPECT_EQ(out.size(), legal(0).size());
}

TEST_F(PickerTest, InvalidKillersAndHashMovesAreSkipped) {
    set(MAIN_FEN);
    // Moves of another position: a pawn push from an empty square, a capture of nothing.
    const Move stale[] = {make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH), make_move_word(B1, C3, KNIGHT, ROOK),
                          make_move_word(H2, H7, QUEEN, KNIGHT)};
    // The second and third words have the right piece on the right square but name a captured
    // piece where the target is empty. Checking the squares alone would let them through. The real
    // b1c3 and h2h7 are different words and must still come out as quiet moves.
    MoveList list = list_for(SEQ_MAIN, stale[0], stale[1], stale[2], 2);
    std::vector<Out> out = drain(&list);
    std::vector<Move> got, want = legal(0);
    for (const Out& o : out) got.push_back(o.move);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

// Deterministic random walks: every node's sequence yields exactly the legal moves, with
// rook and bishop promotions only among evasions that capture the checker.
TEST_F(PickerTest, SequencesYieldExactlyTheLegalMoves) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    // A fixed seed lets a failing walk be repeated. The generator wraps modulo 2^64, and its low
    // bits have short periods, so the high bits are used.
    uint64_t seed = 12345;
    auto rnd = [&](uint64_t n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % n;
    };
    int nodes = 0, evasion_nodes = 0, knight_promotions = 0;
    for (const char* fen : starts) {
        set(fen);
        std::vector<UndoRecord> undo(40);
        int made = 0;
        for (int step = 0; step < 40; step++) {
            std::vector<Move> want = legal(0);
            if (want.empty()) break;
            int checked = in_check(&pos);
            // Hash move and killers: legal moves of this node or stale ones, at random.
            // Killers are quiet moves (only quiet cutoffs make killers) and differ from each other.
            std::vector<Move> quiet;
            for (Move m : want)
                if (!move_is_tactical(m)) quiet.push_back(m);
            Move pick[3];
            for (int k = 0; k < 3; k++) {
                // The hash move may be any legal move, while killers are drawn from the quiet
                // ones. If there are none, the pool falls back to all moves and the tactical check
                // below clears the pick.
                const std::vector<Move>& pool = k == 0 || quiet.empty() ? want : quiet;
                uint64_t r = rnd(4);
                // One pick in four is empty, one in four is a random word that is usually not
                // playable here, and the other half are real moves from the pool.
                pick[k] = r == 0 ? 0 : r == 1 ? make_move_word(int(rnd(64)), int(rnd(64)), int(1 + rnd(6))) : pool[rnd(pool.size())];
                if (k > 0 && move_is_tactical(pick[k])) pick[k] = 0;
            }
            if (pick[2] == pick[1]) pick[2] = 0;
            if (checked) pick[0] = 0;  // the hash stage is not part of the evasion sequence
            std::sort(want.begin(), want.end());
            // Once bare (no hash move, no killers), once with the stored moves.
            for (int bare = 1; bare >= 0; bare--) {
                // The depth is drawn anew from 0 to 2 for each pass. In check it decides how
                // evasions are scored, but it must not change which moves come out.
                MoveList list = list_for(checked ? SEQ_EVASIONS : SEQ_MAIN, bare ? 0 : pick[0], bare ? 0 : pick[1],
                                         bare ? 0 : pick[2], int(rnd(3)));
                std::vector<Out> out = drain(&list);
                std::vector<Move> got;
                for (const Out& o : out) {
                    got.push_back(o.move);
                    // A knight promotion stored as the hash move comes first like any other hash
                    // move, so it is exempt. In check there is a single evasion stage, so those
                    // nodes are left out too.
                    if (!checked && move_promoted(o.move) == KNIGHT && o.stage != STAGE_HASH) {
                        knight_promotions++;
                        EXPECT_EQ(o.stage, STAGE_BAD_CAPTURES) << move_text(o.move).text;
                    }
                }
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, want) << write_fen(&pos).text << (bare ? " bare" : " with stored moves");
                // Sorting puts equal moves side by side, so one pass over neighbours finds a
                // repeat.
                EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a move came twice";
            }
            nodes++;
            evasion_nodes += checked;
            // The walk goes on with a random legal move. The list is not empty here, since mate
            // and stalemate end the loop above, and one undo record per step keeps within the 40
            // allocated.
            make_move(&pos, &undo[made++], want[rnd(want.size())]);
        }
        while (made > 0) unmake_move(&pos, &undo[--made]);
    }
    // These floors keep the test from passing on walks that end early or hardly meet checks and
    // knight promotions.
    EXPECT_GT(nodes, 150);
    EXPECT_GT(evasion_nodes, 3);
    EXPECT_GT(knight_promotions, 3);
}

TEST_F(PickerTest, PromotionsBySequence) {
    // e7-e8 promotes freely; e7xd8 promotes by capturing a knight.
    set("2rn3k/4P3/8/8/8/8/8/4K3 w - - 0 1");
    struct Case {
        int sequence;
        std::vector<std::string> moves;  // promotions handed out, in order
    };
    // The rook on c8 can recapture on d8, yet e7d8q still leads in every sequence. Three of the
    // quiescence sequences leave out knight promotions, while the last one mixes them in, so both
    // captures on d8 precede both pushes to e8.
    const Case cases[] = {
        {SEQ_MAIN, {"e7d8q", "e7e8q", "e7d8n", "e7e8n"}},  // knights with the bad captures
        {SEQ_QS, {"e7d8q", "e7e8q"}},
        {SEQ_QS_CHECKS, {"e7d8q", "e7e8q"}},
        {SEQ_QS_PV, {"e7d8q", "e7e8q"}},
        {SEQ_QS_PV_CHECKS, {"e7d8q", "e7d8n", "e7e8q", "e7e8n"}},  // all captures by MVV/LVA
    };
    for (const Case& c : cases) {
        MoveList list = list_for(c.sequence, 0, 0, 0, c.sequence == SEQ_MAIN ? 2 : 0);
        std::vector<std::string> promos;
        // A move text has four characters for its squares and a fifth only for a promotion, so
        // this drops the king moves.
        for (const std::string& t : texts(drain(&list)))
            if (t.size() == 5) promos.push_back(t);
        EXPECT_EQ(promos, c.moves) << "sequence " << c.sequence;
    }
}

TEST_F(PickerTest, EvasionScores) {
    // The rook on e4 checks; Nxe4 wins it, Qxe4 loses the queen to dxe4.
    set("4k3/8/8/3p4/3Qr3/8/5N2/4K3 w - - 0 1");
    ordering.history[WHITE][stat_index(mv("e1d1"))] = 7;
    struct Expect {
        const char* move;
        int score;
    };
    // Capture scores build on 6 * captured piece - moving piece. Knight takes rook gives 6 * 4 - 2
    // = 22, and queen takes rook 6 * 4 - 5 = 19. With depth left, the winning capture gets 65000 +
    // 22 and the losing one -32500 + 19, which puts it behind plain history scores. The two
    // killers rank just above 32500, in their order.
    const std::vector<Expect> deep = {{"e1f1", 97500}, {"f2e4", 65022}, {"e1d2", 32504},
                                      {"d4e3", 32502}, {"e1d1", 7},     {"d4e4", -32481}};
    // At depth 0 the exchange outcome is not used: both captures get 32500, so 32522 and 32519,
    // and the losing queen capture stays second. The hash move and the killers earn nothing extra
    // and fall to 0, below the history score of 7.
    const std::vector<Expect> shallow = {{"f2e4", 32522}, {"d4e4", 32519}, {"e1d1", 7}};
    for (int depth : {1, 0}) {
        MoveList list = list_for(SEQ_EVASIONS, mv("e1f1"), mv("e1d2"), mv("d4e3"), depth);
        std::vector<Out> out = drain(&list);
        ASSERT_EQ(out.size(), 6u);
        const std::vector<Expect>& want = depth > 0 ? deep : shallow;
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(move_text(out[i].move).text, std::string(want[i].move)) << "depth " << depth;
            EXPECT_EQ(out[i].score, want[i].score) << want[i].move << " depth " << depth;
            EXPECT_EQ(out[i].stage, STAGE_EVASIONS);
        }
        if (depth == 0) {
            for (size_t i = 3; i < 6; i++) EXPECT_EQ(out[i].score, 0) << "no bonus at depth 0";
        }
    }
}

TEST_F(PickerTest, GainQuietsNeedAMarginOf150OrLess) {
    // Qd1-a4+ is a quiet check; Qd1-d2, Qd1-c2 and Ke1-f2 are quiet moves that do not check.
    set("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    Move check = mv("d1a4");
    ordering.gain[WHITE][stat_index(mv("d1d2"))] = 150;
    ordering.gain[WHITE][stat_index(mv("d1c2"))] = 149;
    ordering.gain[WHITE][stat_index(check)] = 400;
    ordering.gain[WHITE][stat_index(mv("e1f2"))] = 151;
    ordering.static_eval[0] = -20;
    // The margin is the node score less the static evaluation: -20 + 150 = 130 gives 150. There
    // the gains of 150 and 151 qualify and 149 does not. At 151 the king move's gain of 151 would
    // still reach the margin, yet nothing may come, which shows that the limit closes the whole
    // stage.
    for (int margin : {150, 151}) {
        MoveList list = list_for(SEQ_QS_PV_CHECKS, 0, 0, 0, 0);
        list.node_score = ordering.static_eval[0] + margin;
        std::vector<Out> out = drain(&list);
        std::vector<std::string> gained;
        int checks = 0;
        for (const Out& o : out) {
            if (o.stage == STAGE_GAIN_QUIETS) gained.push_back(move_text(o.move).text);
            if (o.stage == STAGE_CHECKS) checks++;
        }
        std::sort(gained.begin(), gained.end());
        if (margin == 150) {
            EXPECT_EQ(gained, (std::vector<std::string>{"d1d2", "e1f2"}));
        } else {
            EXPECT_TRUE(gained.empty());
        }
        EXPECT_GE(checks, 2) << "the checks come from their own stage";
        // The checking move has the largest gain, 400, but must be left to the checks stage, or it
        // would be handed out twice.
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const Out& o) { return o.move == check; }), 1);
    }
}

TEST_F(PickerTest, QuietHashMoveBelowTheHorizon) {
    // The quiet hash move Qd1-a4 gives check.
    set("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    Move hash = mv("d1a4");
    struct Case {
        int sequence, depth;
        int first_is_hash;  // handed out by the hash stage
        int later;          // handed out later (as a check)
    };
    // At depth 0 and below the hash stage passes over a quiet move. Sequences with checks still
    // find this one among the checks, the others never hand it out, and the main sequence gives it
    // first and does not repeat it.
    const Case cases[] = {
        {SEQ_QS, -1, 0, 0},
        {SEQ_QS_PV, -3, 0, 0},
        {SEQ_QS_CHECKS, 0, 0, 1},
        {SEQ_QS_PV_CHECKS, 0, 0, 1},
        {SEQ_MAIN, 1, 1, 0},
    };
    for (const Case& c : cases) {
        MoveList list = list_for(c.sequence, hash, 0, 0, c.depth);
        std::vector<Out> out = drain(&list);
        int first = !out.empty() && out[0].move == hash && out[0].stage == STAGE_HASH;
        int later = 0;
        for (size_t i = 0; i < out.size(); i++)
            if (out[i].move == hash && out[i].stage != STAGE_HASH) later++;
        EXPECT_EQ(first, c.first_is_hash) << c.sequence;
        EXPECT_EQ(later, c.later) << c.sequence;
    }
    // A capturing hash move is handed out below the horizon.
    set("4k3/8/8/8/8/8/3r4/3QK3 w - - 0 1");
    // The rook on d2 does not check the king, so this is an ordinary capture node. The queen's
    // capture is the hash move and must not return among the captures, which leaves the king's
    // capture as the second and last move.
    MoveList list = list_for(SEQ_QS, mv("d1d2"), 0, 0, -2);
    std::vector<Out> out = drain(&list);
    ASSERT_EQ(out.size(), 2u);  // Qxd2 and Kxd2
    EXPECT_EQ(out[0].stage, STAGE_HASH);
    EXPECT_EQ(move_text(out[0].move).text, std::string("d1d2"));
    EXPECT_EQ(move_text(out[1].move).text, std::string("e1d2"));
}

TEST_F(PickerTest, QuiescenceChecksThatLoseMaterialAreDropped) {
    // Qd1-d7+ is met by Kxd7 (no defender), Qd1-a4+ is safe.
    set("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    MoveList list = list_for(SEQ_QS_CHECKS, 0, 0, 0, 0);
    std::vector<std::string> t = texts(drain(&list));
    EXPECT_NE(std::find(t.begin(), t.end(), "d1a4"), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), "d1d7"), t.end());
    // A drained list stays at its end, so the second sequence needs a freshly built one.
    list = list_for(SEQ_QS_PV_CHECKS, 0, 0, 0, 0);
    list.node_score = 10000;  // no gain quiets
    t = texts(drain(&list));
    EXPECT_NE(std::find(t.begin(), t.end(), "d1d7"), t.end()) << "the PV sequence keeps every check";
}

TEST_F(PickerTest, SelectionSwapsTheCursorItemIntoTheGap) {
    MoveList list;
    std::memset(&list, 0, sizeof list);
    const int scores[] = {5, 5, 7};
    for (int i = 0; i < 3; i++) list.items[i] = {Move(100 + i), scores[i]};
    list.count = 3;
    std::vector<Move> order;
    while (MoveItem* it = pick_best(&list)) order.push_back(it->move);
    // The 7 at index 2 is picked first and trades places with index 0, leaving 101 before 100.
    // Their scores tie and the earlier slot wins, so 101 comes next. Shifting the items instead of
    // swapping would give 100 before 101.
    EXPECT_EQ(order, (std::vector<Move>{102, 101, 100}));
    EXPECT_EQ(pick_best(&list), nullptr);
}

TEST_F(PickerTest, ScoresOfTheCompanionOperations) {
    set("4k3/8/8/8/8/2r5/1P6/R3K3 w - - 0 1");
    MoveList list = list_for(SEQ_MAIN, 0, 0, 0, 1);
    gen_legal(&pos, &list, 0);
    list.hash_move = mv("a1a8");
    ordering.history[WHITE][stat_index(mv("a1a5"))] = 42;
    struct Case {
        const char* move;
        int root, mvv_lva, hist;
    };
    // Pawn takes rook is 6 * 4 - 1 = 23, and a quiet move has no captured piece, so it scores
    // minus its own piece: -4 for the rook, -1 for the pawn. The root scores add 32500 to the
    // capture and give the hash move 97500, with 0 for other quiet moves.
    const Case cases[] = {
        {"a1a8", 97500, -4, 0},
        {"b2c3", 6 * 4 - 1 + 32500, 23, 0},
        {"a1a5", 0, -4, 42},
        {"b2b4", 0, -1, 0},
    };
    auto score_of = [&](const char* text) {
        Move m = mv(text);
        for (int i = 0; i < list.count; i++)
            if (list.items[i].move == m) return list.items[i].score;
        ADD_FAILURE() << text << " missing";
        return 0;
    };
    // Each scoring call must overwrite the scores of the one before. The capture goes from 32523
    // to 23 and then to 0, so a call that added to the old score would fail here.
    score_root(&list);
    for (const Case& c : cases) EXPECT_EQ(score_of(c.move), c.root) << c.move;
    score_mvv_lva(&list);
    for (const Case& c : cases) EXPECT_EQ(score_of(c.move), c.mvv_lva) << c.move;
    score_history(&list);
    for (const Case& c : cases) EXPECT_EQ(score_of(c.move), c.hist) << c.move;
}

TEST_F(PickerTest, InvalidHashMoveIsReportedOnTheDumpFile) {
    char dir[] = "/tmp/picker_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char* old = getcwd(nullptr, 0);
    // The log files are opened in the current directory, so the test moves into a fresh one to
    // keep its files apart from any others.
    ASSERT_EQ(chdir(dir), 0);
    log_open_files();

    set(MAIN_FEN);
    Move stale = make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH);
    // Stored under the position's own key, so the lock that the report reads back from the table
    // can be compared with the position's.
    tt_store(&table, pos.key, stale, 5, -SCORE_INF, SCORE_INF);
    MoveList list = list_for(SEQ_MAIN, stale, 0, 0, 4);
    std::vector<Out> out = drain(&list);
    EXPECT_EQ(out.size(), legal(0).size());
    EXPECT_EQ(list.hash_move, stale) << "the invalid hash move is kept";

    // The files are closed before the dump is read, so that the whole report is on disk.
    log_close_files();
    std::ifstream f("dumpfile.txt");
    std::stringstream text;
    text << f.rdbuf();
    std::string dump = text.str();
    EXPECT_NE(dump.find("trans move failed = e2e4\n"), std::string::npos) << dump;
    // Squares count from a1 = 0 along the ranks: e2 is 8 * 1 + 4 = 12 and e4 is 8 * 3 + 4 = 28.
    EXPECT_NE(dump.find("from = 12, to = 28, pc = 1, capt = 0, prom = 0\n"), std::string::npos) << dump;
    size_t lock_line = dump.find("hashlock = ");
    ASSERT_NE(lock_line, std::string::npos);
    std::string line = dump.substr(lock_line, dump.find('\n', lock_line) - lock_line);
    // The label "hashlock = " is 11 characters long and the value runs to the comma. The second
    // label ends with the same text, but the first search finds the position's own lock because it
    // stands earlier on the line.
    std::string own = line.substr(11, line.find(',') - 11);
    std::string stored = line.substr(line.find("transhashlock = ") + 16);
    EXPECT_EQ(own, stored) << "the stored lock is the key's upper half: " << line;
    EXPECT_GT(dump.size(), lock_line + line.size() + 1) << "the board dump follows";

    ASSERT_EQ(chdir(old), 0);
    std::free(old);
    // The directory must be empty before it can be removed, so the three log files go first.
    for (const char* name : {"logfile.txt", "errfile.txt", "dumpfile.txt"})
        std::remove((std::string(dir) + "/" + name).c_str());
    rmdir(dir);
}

}  // namespace
