// The engine object: several engines live in one process, each with its own tables, threads,
// net and searches, and engines searching at once on threads of their own (two of them with two
// different nets) give the results each gives alone.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/move_text.h"
#include "engine/engine.h"
#include "net_shape_support.h"
#include "search/thread.h"
#include "uci/bench.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "util/log.h"
#include "util/platform.h"

namespace {

#if CORVINET_SANITIZED
constexpr int SEARCH_DEPTH = 6;  // the sanitizers slow the search tenfold and more
#else
constexpr int SEARCH_DEPTH = 9;
#endif
constexpr uint64_t ENGINE_HASH_MB = 16;

// What a fixed-depth search gives: its move, its score and its nodes.
struct SearchSummary {
    Move best_move;
    int score;
    uint64_t nodes;
    bool operator==(const SearchSummary&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SearchSummary& s) {
    return out << move_text(s.best_move).text << " score " << s.score << " nodes " << s.nodes;
}

// A search of fen to SEARCH_DEPTH on engine, from emptied tables, printing nothing.
SearchSummary search_alone(Engine& engine, const char* fen) {
    Position pos;
    EXPECT_TRUE(read_fen(&pos, fen)) << fen;
    engine.clear_tables();
    GoParams params;
    std::memset(&params, 0, sizeof params);
    params.depth = SEARCH_DEPTH;
    ThreadConsoleOff quiet;
    prepare_search(engine, &pos, &params, "");
    engine.main_thread().poll_interval = INT64_MAX;  // no clock, no input: the same tree every time
    engine.search();
    return {engine.results().best_move, engine.results().last_score, search_nodes(&engine.main_thread())};
}

// The learned positions, searched with the built-in net and with another one.
const std::vector<const char*> LEARNED_FENS = {
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 0 8", "6k1/5pp1/7p/8/8/1P5P/5PP1/6K1 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"};

// The other net: random weights of another shape than the built-in net's, so that its searches
// run other kernels and reach other trees.
constexpr NetShape OTHER_NET_SHAPE = {512, NnueFeatureSet::MIRRORED_KING8};
constexpr uint32_t OTHER_NET_SEED = 17;

// One engine's work: its options, its net and the positions it searches in turn.
struct EngineCase {
    const char* name;
    bool use_nnue;
    bool other_net;  // the net file of OTHER_NET_SHAPE instead of the built-in net
    std::vector<const char*> fens;
};

const EngineCase ENGINE_CASES[] = {
    {"hand-tuned",
     false,
     false,
     {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4"}},
    {"learned, built-in net", true, false, LEARNED_FENS},
    {"learned, another net", true, true, LEARNED_FENS},
};
constexpr size_t BUILT_IN_NET_CASE = 1, OTHER_NET_CASE = 2;

EngineOptions case_options(const EngineCase& c) {
    EngineOptions options = bench_options(ENGINE_HASH_MB);
    options.use_nnue = c.use_nnue;
    return options;
}

class TwoEngines : public ::testing::Test {
protected:
    // The fixed tables, and the other net written to a file of a temporary folder.
    static void SetUpTestSuite() {
        build_static_tables();
        folder_ = platform_make_temp_folder("corvinet-engines-");
        ASSERT_FALSE(folder_.empty());
        other_net_path_ = platform_join_path(folder_, "other.nnue");
        std::ofstream(other_net_path_, std::ios::binary) << nnue_write(*random_net(OTHER_NET_SHAPE, OTHER_NET_SEED));
    }
    static void TearDownTestSuite() {
        platform_remove_file(other_net_path_);
        platform_remove_folder(folder_);
    }

    // The net of a case, as its EvalFile would set it.
    static ActiveNet case_net(const EngineCase& c) {
        ActiveNet net;
        std::string error;
        if (c.other_net) {
            EXPECT_TRUE(net.load_file(other_net_path_, &error)) << error;
        }
        return net;
    }

    static std::string folder_, other_net_path_;
};
std::string TwoEngines::folder_, TwoEngines::other_net_path_;

// Engines in one process, searching on threads of their own at once, each its own way (one with
// the hand-tuned evaluation, two with the learned one and two different nets, on the same
// positions): every search gives the move, score and nodes it gives when its engine searches
// alone, and the two nets' searches differ.
TEST_F(TwoEngines, SearchingAtOnceGiveWhatEachGivesAlone) {
    std::vector<std::vector<SearchSummary>> alone(std::size(ENGINE_CASES));
    for (size_t e = 0; e < std::size(ENGINE_CASES); e++) {
        Engine engine(case_options(ENGINE_CASES[e]), case_net(ENGINE_CASES[e]));
        for (const char* fen : ENGINE_CASES[e].fens) alone[e].push_back(search_alone(engine, fen));
    }

    std::vector<std::vector<SearchSummary>> together(std::size(ENGINE_CASES));
    std::vector<std::thread> threads;
    for (size_t e = 0; e < std::size(ENGINE_CASES); e++) {
        const ActiveNet net = case_net(ENGINE_CASES[e]);
        threads.emplace_back([e, net, &together] {
            Engine engine(case_options(ENGINE_CASES[e]), net);
            for (const char* fen : ENGINE_CASES[e].fens) together[e].push_back(search_alone(engine, fen));
        });
    }
    for (std::thread& t : threads) t.join();

    for (size_t e = 0; e < std::size(ENGINE_CASES); e++) {
        ASSERT_EQ(together[e].size(), alone[e].size()) << ENGINE_CASES[e].name;
        for (size_t i = 0; i < alone[e].size(); i++) {
            EXPECT_NE(alone[e][i].best_move, 0u) << ENGINE_CASES[e].fens[i];
            EXPECT_EQ(together[e][i], alone[e][i]) << ENGINE_CASES[e].name << ": " << ENGINE_CASES[e].fens[i];
        }
    }
    // Each net engine searched with its own net: the same positions, other trees.
    for (size_t i = 0; i < LEARNED_FENS.size(); i++)
        EXPECT_NE(alone[OTHER_NET_CASE][i], alone[BUILT_IN_NET_CASE][i]) << LEARNED_FENS[i];
}

// An engine's tables, threads, options and net are its own: resizing, adding helpers to,
// changing the net of or clearing one leaves the other as it was.
TEST_F(TwoEngines, EachOwnsItsTablesThreadsAndOptions) {
    Engine first(bench_options(ENGINE_HASH_MB));
    Engine second(bench_options(ENGINE_HASH_MB));
    EXPECT_NE(&first.table(), &second.table());
    EXPECT_NE(first.table().entries, second.table().entries);
    EXPECT_EQ(first.main_thread().tt, &first.table());
    EXPECT_EQ(second.main_thread().tt, &second.table());

    const uint64_t entries = second.table().entry_count;
    ASSERT_TRUE(first.set_hash(2 * ENGINE_HASH_MB));
    EXPECT_EQ(first.table().entry_count, 2 * entries);
    EXPECT_EQ(second.table().entry_count, entries);

    first.set_threads(3);
    EXPECT_EQ(first.pool().threads(), 3);
    EXPECT_EQ(second.pool().threads(), 1);

    first.options().multi_pv = 4;
    EXPECT_EQ(second.options().multi_pv, 1);

    // A net loaded into the first (its EvalFile) is its own; the second keeps the built-in one.
    first.net() = case_net(ENGINE_CASES[OTHER_NET_CASE]);
    EXPECT_TRUE(first.net().parameters().shape == OTHER_NET_SHAPE);
    EXPECT_EQ(&second.net().parameters(), &nnue_built_in_net());

    // A search of the second engine fills its table only.
    const SearchSummary searched = search_alone(second, ENGINE_CASES[0].fens[0]);
    EXPECT_GT(searched.nodes, 0u);
    EXPECT_GT(tt_hashfull(&second.table()), 0);
    EXPECT_EQ(tt_hashfull(&first.table()), 0);
}

}  // namespace
