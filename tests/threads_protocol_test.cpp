// "go" through the built engine with several search threads (the Threads option): every kind of
// search ends with a legal "bestmove" (or, after "quit", with exit code 0 and none), the helpers
// print nothing of their own, and the usual answers (a single legal move, a mate in two) stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "engine_process.h"
#include "movegen/legal.h"
#include "movegen_test_support.h"

namespace {

constexpr int TIMEOUT_MS = 30000;
// Allowance over a movetime: the clock is read every few thousand nodes, the build may be a
// sanitizer one and the machine may be busy.
constexpr int LATE_MS = 1500;
constexpr const char* MIDDLEGAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

using Clock = std::chrono::steady_clock;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

class ThreadsProtocol : public ::testing::TestWithParam<int> {
protected:
    EngineProcess engine;

    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
        send("setoption name Threads value " + std::to_string(GetParam()));
        send("isready");
        ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS));
    }
    void TearDown() override { engine_stop(&engine); }

    void send(const std::string& line) { ASSERT_TRUE(engine_send(&engine, line)) << line; }

    // Reads up to and including the "bestmove" line; returns every line read.
    std::vector<std::string> until_bestmove() {
        std::vector<std::string> seen;
        EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &seen, 1)) << "no bestmove";
        return seen;
    }

    // Sets up fen, runs go (with the commands of during sent after a pause), and checks that
    // the search ends with a legal move of fen and that only one search's lines were printed:
    // iteration depths in order, one bestmove. Returns the move's text.
    std::string search(const char* fen, const std::string& go, const std::vector<std::string>& during = {}) {
        send(std::string("position fen ") + fen);
        send(go);
        for (const std::string& command : during) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            send(command);
        }
        std::vector<std::string> lines = until_bestmove();
        if (lines.empty()) return "";
        int last_depth = 0;
        for (const std::string& l : lines) {
            if (!starts_with(l, "info depth ") || l.find(' ', 11) != std::string::npos) continue;
            int depth = std::atoi(l.c_str() + 11);
            EXPECT_EQ(depth, last_depth + 1) << "iterations of one search follow each other: " << go;
            last_depth = depth;
        }
        const std::string& best = lines.back();
        std::string text = best.substr(9, best.find(' ', 9) - 9);
        Position pos;
        load(&pos, fen);
        EXPECT_NE(legal(&pos, text.c_str()), 0u) << "illegal bestmove " << text << " after " << go;
        return text;
    }
};

TEST_P(ThreadsProtocol, EveryKindOfSearchEndsWithALegalMove) {
    struct Case {
        const char* go;
        std::vector<std::string> during;
    } cases[] = {
        {"go depth 9", {}},
        {"go nodes 100000", {}},
        {"go infinite", {"stop"}},
        {"go ponder wtime 60000 btime 60000", {"ponderhit"}},
        {"go ponder wtime 60000 btime 60000", {"stop"}},
        {"go wtime 3000 btime 3000 winc 50 binc 50", {}},
        {"go depth 6 searchmoves d2d3 a2a3", {}},
    };
    for (const Case& c : cases) search(MIDDLEGAME, c.go, c.during);
}

TEST_P(ThreadsProtocol, MoveTimeIsKept) {
    Clock::time_point start = Clock::now();
    search(MIDDLEGAME, "go movetime 400");
    long long took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LE(took, 400 + LATE_MS);
}

// The node limit counts the helpers' nodes too: the progress lines never report more than the
// limit and what the threads search between two reports.
TEST_P(ThreadsProtocol, NodeLimitCountsEveryThread) {
    send(std::string("position fen ") + MIDDLEGAME);
    send("go nodes 300000");
    std::vector<std::string> lines = until_bestmove();
    long long most = 0;
    for (const std::string& l : lines) {
        size_t at = l.find(" nodes ");
        if (starts_with(l, "info ") && at != std::string::npos) most = std::max(most, std::atoll(l.c_str() + at + 7));
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 300000 + 64 * 1024 * GetParam());
}

TEST_P(ThreadsProtocol, QuitDuringASearchEndsTheEngine) {
    send(std::string("position fen ") + MIDDLEGAME);
    send("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send("quit");
    std::vector<std::string> seen;
    EXPECT_FALSE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &seen, 1)) << "no bestmove after quit";
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
}

// The search on every thread stops at the end of input and answers before the engine ends.
TEST_P(ThreadsProtocol, EndOfInputDuringASearchEndsTheEngine) {
    send(std::string("position fen ") + MIDDLEGAME);
    send("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine_close_input(&engine);
    EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1));
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
}

TEST_P(ThreadsProtocol, ASingleLegalMoveIsPlayed) {
    EXPECT_EQ(search("k7/8/8/8/8/8/1q6/K7 w - - 0 1", "go depth 10"), "a1b2");
    EXPECT_EQ(search("k7/8/8/8/8/8/1q6/K7 w - - 0 1", "go wtime 10000 btime 10000"), "a1b2");
}

TEST_P(ThreadsProtocol, MateInTwoIsFound) {
    EXPECT_EQ(search("4r2k/6pp/7N/8/8/1Q6/8/6K1 w - - 0 1", "go depth 8"), "b3g8");
    EXPECT_EQ(search("6k1/8/1q6/8/8/7n/6PP/4R2K b - - 0 1", "go mate 2"), "b6g1");
}

// A change of the thread count between searches (and back to one), and the same count sent
// again as a controller does before every game, keep the engine working.
TEST_P(ThreadsProtocol, ThreadCountChangesBetweenSearches) {
    search(MIDDLEGAME, "go depth 6");
    send("setoption name Threads value 1");
    search(MIDDLEGAME, "go depth 6");
    send("setoption name Threads value " + std::to_string(GetParam()));
    send("setoption name Pawn Hash value 4");
    send("ucinewgame");
    search(MIDDLEGAME, "go depth 6");
    send("setoption name Threads value " + std::to_string(GetParam()));
    send("ucinewgame");
    search(MIDDLEGAME, "go nodes 200000");
}

INSTANTIATE_TEST_SUITE_P(TwoAndFour, ThreadsProtocol, ::testing::Values(2, 4));

// Out-of-range thread counts are taken as the nearest end of the range, and the engine says so.
TEST(ThreadsOption, OutOfRangeIsClampedWithAMessage) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
    struct Case {
        const char* value;
        const char* message;
    } cases[] = {
        {"0", "info string Threads 0 is outside 1..256: using 1"},
        {"-5", "info string Threads -5 is outside 1..256: using 1"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine_send(&engine, std::string("setoption name Threads value ") + c.value));
        EXPECT_TRUE(engine_read_until(&engine, c.message, TIMEOUT_MS)) << c.value;
    }
    ASSERT_TRUE(engine_send(&engine, "position startpos"));
    ASSERT_TRUE(engine_send(&engine, "go depth 4"));
    EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1));
    engine_stop(&engine);
}

}  // namespace
