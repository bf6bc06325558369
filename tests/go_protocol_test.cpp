// "go" through the built engine, as a GUI drives it: iteration and progress lines, time limits,
// pondering and analysis, commands during a search, search restrictions, mates and draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "engine_process.h"
#include "movegen/legal.h"
#include "search/stats.h"
#include "search/strength.h"

namespace {

constexpr int TIMEOUT_MS = 30000;
// Allowance for reading the clock only every few thousand nodes, for slow (sanitizer) builds
// and for a machine busy with other tests.
constexpr int LATE_MS = 700;

using Clock = std::chrono::steady_clock;

long long ms_since(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

int starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The value after "word " in an info line, or -1.
long long info_value(const std::string& line, const char* word) {
    std::string key = std::string(" ") + word + " ";
    size_t at = line.find(key);
    if (at == std::string::npos) return -1;
    return std::atoll(line.c_str() + at + key.size());
}

// Progress lines of the root: "info depth N score ...".
std::vector<std::string> progress_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (starts_with(l, "info depth ") && l.find(" score ") != std::string::npos) out.push_back(l);
    return out;
}

// One progress line of a search with several lines: "info depth D multipv I score ... pv M ...".
struct PvReport {
    int depth;
    int multipv;      // 0 when the line has no multipv field
    long long order;  // the score on one scale: mates beyond every centipawn score
    std::string first_move;
};

PvReport pv_report(const std::string& line) {
    PvReport r{};
    r.depth = int(info_value(line, "depth"));
    r.multipv = line.find(" multipv ") == std::string::npos ? 0 : int(info_value(line, "multipv"));
    long long mate = line.find(" score mate ") == std::string::npos ? 0 : info_value(line, "mate");
    if (mate > 0) r.order = 1000000 - mate;
    else if (mate < 0) r.order = -1000000 - mate;
    else r.order = info_value(line, "cp");
    size_t pv = line.find(" pv ");
    if (pv != std::string::npos) r.first_move = line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
    return r;
}

// The lines of the last iteration: the last progress lines of the search, from the one with
// "multipv 1" on, which follow each other as 1, 2, 3, ...
std::vector<PvReport> last_iteration(const std::vector<std::string>& lines) {
    std::vector<PvReport> reports;
    for (const std::string& l : progress_lines(lines)) reports.push_back(pv_report(l));
    size_t first = reports.size();
    while (first > 0 && reports[first - 1].multipv != 1) first--;
    if (first == 0) return {};
    return std::vector<PvReport>(reports.begin() + long(first) - 1, reports.end());
}

std::vector<std::string> first_moves(const std::vector<PvReport>& lines) {
    std::vector<std::string> moves;
    for (const PvReport& r : lines) moves.push_back(r.first_move);
    return moves;
}

class GoProtocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_tables(); init_search_tables(); }

    EngineProcess engine;

    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
        send("isready");
        ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS));
    }
    void TearDown() override { engine_stop(&engine); }

    void send(const std::string& line) { ASSERT_TRUE(engine_send(&engine, line)) << line; }

    // Writes one.bin in the engine's directory, a book of one entry: the start position, e2e4
    // (origin e2, destination e4), weight 1.
    void write_start_book() {
        const unsigned char entry[16] = {0x46, 0x3B, 0x96, 0x18, 0x16, 0x91, 0xFC, 0x9C,
                                         0x03, 0x1C, 0x00, 0x01, 0,    0,    0,    0};
        std::ofstream book(engine.workdir + "/one.bin", std::ios::binary);
        book.write(reinterpret_cast<const char*>(entry), sizeof entry);
    }

    // Reads up to and including the "bestmove" line; returns every line read.
    std::vector<std::string> until_bestmove() {
        std::vector<std::string> seen;
        EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &seen, 1)) << "no bestmove";
        return seen;
    }

    // The move named by the bestmove line, checked against the legal moves of fen.
    void expect_legal_bestmove(const std::string& line, const char* fen) {
        ASSERT_TRUE(starts_with(line, "bestmove ")) << line;
        std::string text = line.substr(9, line.find(' ', 9) - 9);
        static Position pos;
        ASSERT_TRUE(read_fen(&pos, fen));
        MoveList list;
        gen_legal(&pos, &list, 1);
        EXPECT_NE(find_move(&list, text.c_str()), 0u) << "illegal bestmove " << text << " in " << fen;
    }

    // Runs "go" with the given number of lines and checks what every search with several lines
    // shows: the last iteration at the depth asked, lines numbered 1..n, distinct first moves,
    // scores best first, "bestmove" the first move of line 1. Returns the lines.
    std::vector<PvReport> multipv_search(int lines_wanted, const char* fen, const std::string& go, int depth) {
        send("setoption name MultiPV value " + std::to_string(lines_wanted));
        send(std::string("position fen ") + fen);
        send(go);
        std::vector<std::string> seen = until_bestmove();
        std::vector<PvReport> last = last_iteration(seen);
        EXPECT_FALSE(last.empty()) << go;
        std::vector<std::string> firsts;
        for (size_t i = 0; i < last.size(); i++) {
            EXPECT_EQ(last[i].depth, depth) << go;
            EXPECT_EQ(last[i].multipv, int(i) + 1) << go;
            if (i > 0) {
                EXPECT_LE(last[i].order, last[i - 1].order) << "line " << i + 1 << " of " << go;
            }
            EXPECT_EQ(std::count(firsts.begin(), firsts.end(), last[i].first_move), 0) << last[i].first_move;
            firsts.push_back(last[i].first_move);
        }
        if (!last.empty()) {
            EXPECT_TRUE(starts_with(seen.back(), ("bestmove " + last[0].first_move).c_str())) << seen.back();
        }
        expect_legal_bestmove(seen.back(), fen);
        return last;
    }
};

TEST_F(GoProtocol, DepthFivePrintsEachIterationOneProgressLineAndABestMove) {
    send("position startpos");
    send("go depth 5");
    std::vector<std::string> lines = until_bestmove();
    std::vector<std::string> iterations;
    for (const std::string& l : lines)
        if (starts_with(l, "info depth ") && l.find(' ', 11) == std::string::npos) iterations.push_back(l);
    EXPECT_EQ(iterations, (std::vector<std::string>{"info depth 1", "info depth 2", "info depth 3", "info depth 4",
                                                     "info depth 5"}));
    std::vector<std::string> progress = progress_lines(lines);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_TRUE(starts_with(progress[0], "info depth 5 score cp ")) << progress[0];
    EXPECT_NE(progress[0].find(" pv "), std::string::npos);
    expect_legal_bestmove(lines.back(), START_FEN);
    // The bestmove line is followed by an empty line.
    std::string empty;
    ASSERT_TRUE(engine_read_line(&engine, &empty, TIMEOUT_MS));
    EXPECT_EQ(empty, "");
}

TEST_F(GoProtocol, MoveTimeIsKept) {
    send("position startpos moves e2e4 e7e5 g1f3");
    Clock::time_point start = Clock::now();
    send("go movetime 300");
    std::vector<std::string> lines = until_bestmove();
    long long took = ms_since(start);
    EXPECT_LE(took, 300 + LATE_MS);
    expect_legal_bestmove(lines.back(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
}

TEST_F(GoProtocol, ClockTimesAreAllocatedAsPlanned) {
    struct Case {
        const char* setup;
        const char* go;
        const char* logged;
    } cases[] = {
        {"position startpos", "go wtime 60000 btime 60000 winc 1000 binc 1000",
         "info string Time is limited: max = 2666, abs = 23200"},
        {"position startpos", "go ponder wtime 60000 btime 60000 winc 1000 binc 1000",
         "info string Time is limited: max = 3332, abs = 23200"},
        {"position startpos moves e2e4", "go wtime 1000 btime 60000 movestogo 10",
         "info string Time is limited: max = 5600, abs = 22400"},
        {"setoption name Time Buffer value 0", "go wtime 3000 btime 3000 winc 100 binc 100",
         "info string Time is limited: max = 175, abs = 1220"},
        {"setoption name Time Buffer value 1000", "go wtime 1000 btime 1000", "info string Time is limited: max = 2, abs = 2"},
    };
    for (const Case& c : cases) {
        send(c.setup);
        send(c.go);
        send("stop");
        until_bestmove();
    }
    std::string log = engine_read_file(&engine, "logfile.txt");
    for (const Case& c : cases) EXPECT_NE(log.find(std::string(c.logged) + "\n"), std::string::npos) << c.logged;
    EXPECT_NE(log.find("info string Search status is PONDERING\n"), std::string::npos);
}

TEST_F(GoProtocol, InfiniteWaitsForStop) {
    // A bare king pair: the iterations run out quickly, then the search must wait.
    send("position fen 8/8/8/3k4/8/8/8/3K4 w - - 0 1");
    send("go infinite");
    std::vector<std::string> seen;
    ASSERT_TRUE(engine_read_until(&engine, "info string Waiting for stop, quit, or ponderhit", TIMEOUT_MS, &seen));
    for (const std::string& l : seen) EXPECT_FALSE(starts_with(l, "bestmove")) << l;
    send("isready");
    send("stop");
    std::vector<std::string> rest = until_bestmove();
    expect_legal_bestmove(rest.back(), "8/8/8/3k4/8/8/8/3K4 w - - 0 1");
    // The waiting search answers "isready" itself, before its "bestmove".
    EXPECT_NE(std::find(rest.begin(), rest.end(), "readyok"), rest.end());
}

TEST_F(GoProtocol, PonderhitAfterTheLastIterationAnswersAtOnce) {
    // The search has nothing left to do: after ponderhit it must not wait for a stop that a
    // GUI, now waiting for the move, would never send.
    const char* fen = "8/8/8/3k4/8/8/8/3K4 w - - 0 1";
    for (const char* go : {"go ponder wtime 600000 btime 600000", "go infinite"}) {
        send(std::string("position fen ") + fen);
        send(go);
        ASSERT_TRUE(engine_read_until(&engine, "info string Waiting for stop, quit, or ponderhit", TIMEOUT_MS));
        send("ponderhit");
        expect_legal_bestmove(until_bestmove().back(), fen);
    }
}

TEST_F(GoProtocol, PonderingIgnoresTheClockUntilPonderhit) {
    send("position startpos");
    Clock::time_point start = Clock::now();
    send("go ponder movetime 100");
    // Read the search's output well past its time: a pondering search goes on.
    std::string line;
    while (ms_since(start) < 400) {
        ASSERT_TRUE(engine_read_line(&engine, &line, TIMEOUT_MS));
        ASSERT_FALSE(starts_with(line, "bestmove")) << "pondering stopped by itself after " << ms_since(start);
    }
    // The time is over, so ponderhit answers at once.
    send("ponderhit");
    Clock::time_point hit = Clock::now();
    std::vector<std::string> lines = until_bestmove();
    EXPECT_LE(ms_since(hit), LATE_MS);
    expect_legal_bestmove(lines.back(), START_FEN);
}

TEST_F(GoProtocol, PonderhitTurnsPonderingIntoThinking) {
    send("position startpos moves d2d4");
    Clock::time_point start = Clock::now();
    send("go ponder movetime 600");
    ASSERT_TRUE(engine_read_until(&engine, "info depth 3", TIMEOUT_MS));
    send("ponderhit");
    // Thinking now, with the limit counted from the "go": no stop is needed.
    std::vector<std::string> lines = until_bestmove();
    EXPECT_LE(ms_since(start), 600 + LATE_MS);
    expect_legal_bestmove(lines.back(), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1");
    std::string log = engine_read_file(&engine, "logfile.txt");
    EXPECT_NE(log.find("ponderhit"), std::string::npos);
}

// "isready" during a search is answered at once, and the search goes on: the answer comes
// although the search would never end by itself. Of eight tries the quickest is within 100 ms
// (a slow answer while the machine is busy is not a fault). The tries start once the search
// is under way: the first nodes, which fill the hash tables' fresh pages, are slow.
TEST_F(GoProtocol, IsreadyDuringASearchIsAnsweredAtOnce) {
    constexpr long long ANSWER_MS = 100;
    for (const char* go : {"go infinite", "go ponder wtime 600000 btime 600000"}) {
        send("position startpos");
        send(go);
        ASSERT_TRUE(engine_read_until(&engine, "info depth 10", TIMEOUT_MS)) << go;
        long long quickest = TIMEOUT_MS;
        for (int attempt = 0; attempt < 8; attempt++) {
            Clock::time_point asked = Clock::now();
            send("isready");
            std::vector<std::string> seen;
            ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen)) << go;
            quickest = std::min(quickest, ms_since(asked));
            for (const std::string& l : seen) EXPECT_FALSE(starts_with(l, "bestmove")) << go << ": " << l;
        }
        EXPECT_LE(quickest, ANSWER_MS) << go;
        // Still searching: the next iteration starts, and only "stop" brings the move.
        ASSERT_TRUE(engine_read_until(&engine, "info depth ", TIMEOUT_MS, nullptr, 1)) << go;
        send("stop");
        expect_legal_bestmove(until_bestmove().back(), START_FEN);
    }
}

// A "stop" that arrives in the same write as its "go" ends the search at the first look at
// the input; a search of that depth would otherwise run for minutes, or forever.
TEST_F(GoProtocol, StopInTheSameWriteAsGoIsHonouredAtOnce) {
    for (const char* go : {"go infinite", "go ponder wtime 600000 btime 600000", "go depth 60"}) {
        send("position startpos");
        Clock::time_point start = Clock::now();
        send(std::string(go) + "\nstop");
        expect_legal_bestmove(until_bestmove().back(), START_FEN);
        EXPECT_LE(ms_since(start), LATE_MS) << go;
    }
}

// A line that arrives in pieces holds nothing up: the search reports on while only its start
// is there, and the line counts once its end comes.
TEST_F(GoProtocol, APartLineDoesNotHoldTheSearchUp) {
    send("position startpos");
    send("go infinite");
    ASSERT_TRUE(engine_read_until(&engine, "info depth 3", TIMEOUT_MS));
    std::string start = "isre";
    ASSERT_EQ(write(engine.to_engine, start.data(), start.size()), ssize_t(start.size()));
    std::string line;
    ASSERT_TRUE(engine_read_line(&engine, &line, TIMEOUT_MS)) << "the search fell silent";
    ASSERT_TRUE(engine_read_until(&engine, "info ", TIMEOUT_MS, nullptr, 1)) << "the search fell silent";
    send("ady");
    std::vector<std::string> seen;
    ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen));
    for (const std::string& l : seen) EXPECT_FALSE(starts_with(l, "bestmove")) << l;
    send("stop");
    expect_legal_bestmove(until_bestmove().back(), START_FEN);
}

TEST_F(GoProtocol, QuitDuringASearchEndsWithoutABestMove) {
    send("position startpos");
    send("go infinite");
    ASSERT_TRUE(engine_read_until(&engine, "info depth 3", TIMEOUT_MS));
    send("quit");
    std::string line;
    while (engine_read_line(&engine, &line, TIMEOUT_MS)) EXPECT_FALSE(starts_with(line, "bestmove")) << line;
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
}

TEST_F(GoProtocol, StopAndTinyClocksStillAnswerALegalMove) {
    const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    send(std::string("position fen ") + kiwipete);
    send("go wtime 1 btime 1");
    expect_legal_bestmove(until_bestmove().back(), kiwipete);
    send("go infinite");
    send("stop");
    expect_legal_bestmove(until_bestmove().back(), kiwipete);
    send("go");
    send("stop");
    expect_legal_bestmove(until_bestmove().back(), kiwipete);
}

// The side to move's clock at 0 or below: the time is up and the move is due at once (both
// deadlines a twentieth of the increment), never a search without a limit that waits for "stop".
TEST_F(GoProtocol, AClockAtZeroOrBelowMovesAtOnce) {
    const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    struct Case {
        const char* setup;
        const char* go;
        const char* fen;
    } cases[] = {
        {"position startpos", "go wtime 0 winc 1000 btime 60000 binc 1000", START_FEN},
        {"position startpos", "go wtime -100 winc 1000 btime 60000 binc 1000", START_FEN},
        {"position startpos moves e2e4", "go wtime 60000 winc 1000 btime 0 binc 1000", after_e4},
        {"position startpos moves e2e4", "go wtime 60000 winc 1000 btime -100 binc 1000", after_e4},
    };
    for (const Case& c : cases) {
        send(c.setup);
        send(c.go);
        const std::vector<std::string> seen = until_bestmove();
        ASSERT_FALSE(seen.empty()) << c.go;
        expect_legal_bestmove(seen.back(), c.fen);
    }
    const std::string log = engine_read_file(&engine, "logfile.txt");
    size_t plans = 0;
    for (size_t at = log.find("info string Time is limited: max = 50, abs = 50\n"); at != std::string::npos;
         at = log.find("info string Time is limited: max = 50, abs = 50\n", at + 1))
        plans++;
    EXPECT_EQ(plans, std::size(cases));
    EXPECT_EQ(log.find("Command: stop"), std::string::npos);
}

TEST_F(GoProtocol, NodesLimitTheSearch) {
    send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    send("go nodes 30000");
    std::vector<std::string> lines = until_bestmove();
    std::vector<std::string> progress = progress_lines(lines);
    ASSERT_FALSE(progress.empty());
    long long nodes = info_value(progress.back(), "nodes");
    EXPECT_GT(nodes, 0);
    EXPECT_LE(nodes, 30000 + 8192);  // the limit is read where the clock is read
}

// Limited play (UCI_LimitStrength): levels across the range, and positions from the opening, the
// middlegame and the endgame.
constexpr int LIMITED_LEVELS[] = {1320, 1500, 2000, 2500, 2850};
const char* const LIMITED_FENS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

TEST_F(GoProtocol, LimitedPlayAnswersALegalMoveWithinTheClockAtEveryLevel) {
    constexpr int CLOCK_MS = 3000;
    for (int elo : LIMITED_LEVELS) {
        send("setoption name UCI_LimitStrength value true");
        send("setoption name UCI_Elo value " + std::to_string(elo));
        for (const char* fen : LIMITED_FENS) {
            send(std::string("position fen ") + fen);
            Clock::time_point start = Clock::now();
            send("go wtime 3000 btime 3000 winc 50 binc 50");
            std::vector<std::string> lines = until_bestmove();
            EXPECT_LT(ms_since(start), CLOCK_MS) << "UCI_Elo " << elo << ": " << fen;
            expect_legal_bestmove(lines.back(), fen);
        }
    }
}

TEST_F(GoProtocol, LimitedPlayStopsAtTheNodesOfItsLevelOnALongClock) {
    // Long enough for a full-strength search of many seconds; the levels whose node budget binds
    // answer after their nodes.
    constexpr int DEADLINE_MS = 10000;
    constexpr long long POLL_SLACK = 1024;  // the budget is read every few hundred nodes
    for (int elo : {1800, 2000}) {
        send("setoption name UCI_LimitStrength value true");
        send("setoption name UCI_Elo value " + std::to_string(elo));
        for (const char* fen : LIMITED_FENS) {
            send(std::string("position fen ") + fen);
            Clock::time_point start = Clock::now();
            send("go wtime 600000 btime 600000");
            std::vector<std::string> lines = until_bestmove();
            EXPECT_LT(ms_since(start), DEADLINE_MS) << "UCI_Elo " << elo << ": " << fen;
            std::vector<std::string> progress = progress_lines(lines);
            ASSERT_FALSE(progress.empty());
            EXPECT_LE(info_value(progress.back(), "nodes"), strength_level(elo).max_nodes + POLL_SLACK)
                << "UCI_Elo " << elo << ": " << progress.back();
            expect_legal_bestmove(lines.back(), fen);
        }
    }
}

TEST_F(GoProtocol, LimitedPlayPlaysAMateInOneAndNeverAllowsOne) {
    constexpr int TRIES = 6;
    // Ra8 mates; on the other board every rook move up the d-file but d8 lets Re1 mate, and Re1
    // lets Rxe1 mate.
    const char* mate = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
    const char* back_rank = "4r1k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    for (int elo : {1320, 2000, 2850}) {
        send("setoption name UCI_LimitStrength value true");
        send("setoption name UCI_Elo value " + std::to_string(elo));
        for (int t = 0; t < TRIES; t++) {
            send(std::string("position fen ") + mate);
            send("go wtime 10000 btime 10000");
            std::vector<std::string> lines = until_bestmove();
            EXPECT_TRUE(starts_with(lines.back(), "bestmove a1a8")) << "UCI_Elo " << elo << ": " << lines.back();

            send(std::string("position fen ") + back_rank);
            send("go wtime 10000 btime 10000");
            lines = until_bestmove();
            expect_legal_bestmove(lines.back(), back_rank);
            for (const char* losing : {"d1d2", "d1d3", "d1d4", "d1d5", "d1d6", "d1d7", "d1e1"})
                EXPECT_FALSE(starts_with(lines.back(), (std::string("bestmove ") + losing).c_str()))
                    << "UCI_Elo " << elo << ": " << lines.back();
        }
    }
}

TEST_F(GoProtocol, LimitedPlayOffSearchesExactlyAsBefore) {
    // The same fixed-depth search in a fresh engine and in one whose rating was set and whose
    // limited play was turned on and off again: the same lines, node for node.
    const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    auto search = [&]() {
        send(std::string("position fen ") + kiwipete);
        send("go depth 7");
        std::vector<std::string> lines = until_bestmove();
        // Each progress line without its clock readings, and the bestmove line.
        std::vector<std::string> kept;
        for (const std::string& l : progress_lines(lines))
            kept.push_back(l.substr(0, l.find(" time ")) + " nodes " + std::to_string(info_value(l, "nodes")) +
                           l.substr(l.find(" pv ")));
        kept.push_back(lines.back());
        return kept;
    };
    std::vector<std::string> fresh = search();
    ASSERT_FALSE(fresh.empty());
    engine_stop(&engine);
    ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
    send("setoption name UCI_Elo value 1500");
    send("setoption name UCI_LimitStrength value true");
    send("setoption name UCI_LimitStrength value false");
    EXPECT_EQ(search(), fresh);
}

TEST_F(GoProtocol, SearchMovesRestrictTheRoot) {
    send("position startpos");
    send("go depth 5 searchmoves a2a3 h2h3");
    std::vector<std::string> lines = until_bestmove();
    const std::string& best = lines.back();
    EXPECT_TRUE(best == "bestmove a2a3" || starts_with(best, "bestmove a2a3 ") || best == "bestmove h2h3" ||
                starts_with(best, "bestmove h2h3 "))
        << best;
    for (const std::string& l : progress_lines(lines)) {
        std::string pv = l.substr(l.find(" pv ") + 4);
        EXPECT_TRUE(starts_with(pv, "a2a3") || starts_with(pv, "h2h3")) << l;
    }
}

TEST_F(GoProtocol, MateInTwoIsFound) {
    struct Case {
        const char* fen;
        const char* best;
    } cases[] = {
        {"4r2k/6pp/7N/8/8/1Q6/8/6K1 w - - 0 1", "b3g8"},
        {"6k1/8/1q6/8/8/7n/6PP/4R2K b - - 0 1", "b6g1"},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", nullptr},
    };
    for (const Case& c : cases) {
        send(std::string("position fen ") + c.fen);
        send("go mate 2");
        std::vector<std::string> lines = until_bestmove();
        std::vector<std::string> progress = progress_lines(lines);
        ASSERT_FALSE(progress.empty()) << c.fen;
        EXPECT_TRUE(starts_with(progress.back(), "info depth 3 score mate 2 ")) << progress.back();
        if (c.best) {
            EXPECT_TRUE(starts_with(lines.back(), (std::string("bestmove ") + c.best).c_str())) << lines.back();
        }
        expect_legal_bestmove(lines.back(), c.fen);
    }
}

// Checkmate and stalemate: the note, then the null move, so that every "go" gets its "bestmove".
TEST_F(GoProtocol, PositionsWithoutLegalMovesAnswerTheNullMove) {
    for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"}) {
        send(std::string("position fen ") + fen);
        send("go depth 3");
        send("isready");
        std::vector<std::string> seen;
        ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen));
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(seen[seen.size() - 4], "info string No legal move found. Start a new game.");
        EXPECT_EQ(seen[seen.size() - 3], "bestmove 0000");
        EXPECT_EQ(seen[seen.size() - 2], "");
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& l) { return starts_with(l, "bestmove"); }), 1)
            << fen;
    }
    // A thinking search answers at once; analysis and pondering wait for their "stop" or
    // "ponderhit" as ever.
    send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    for (const char* go : {"go wtime 1000 btime 1000", "go movetime 50", "go"}) {
        send(go);
        EXPECT_EQ(until_bestmove().back(), "bestmove 0000") << go;
    }
    for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
        send(go);
        std::vector<std::string> seen;
        ASSERT_TRUE(engine_read_until(&engine, "info string Waiting for stop, quit, or ponderhit", TIMEOUT_MS, &seen));
        for (const std::string& l : seen) EXPECT_FALSE(starts_with(l, "bestmove")) << go << ": " << l;
        send(starts_with(go, "go ponder") ? "ponderhit" : "stop");
        EXPECT_EQ(until_bestmove().back(), "bestmove 0000") << go;
    }
}

// The black queen on d5 can be taken three ways: by the pawn, clearly best, then by the knight
// and by the rook, each giving back more; every other move lets the queen go.
TEST_F(GoProtocol, MultiPvThreeShowsTheBestMoveAndTheTwoRunnersUp) {
    const char* fen = "6k1/pp3ppp/4p3/3q4/4P3/2N5/PP3PPP/3R2K1 w - - 0 1";
    std::vector<PvReport> lines = multipv_search(3, fen, "go depth 8", 8);
    EXPECT_EQ(first_moves(lines), (std::vector<std::string>{"e4d5", "c3d5", "d1d5"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_GE(lines[0].order - lines[1].order, 100) << "the pawn capture is clearly best";
}

TEST_F(GoProtocol, MultiPvShowsNoMoreLinesThanThereAreMoves) {
    // In check from the rook, the king has two moves.
    const char* fen = "7k/8/8/8/8/8/8/K6R b - - 0 1";
    std::vector<PvReport> lines = multipv_search(5, fen, "go depth 8", 8);
    std::vector<std::string> moves = first_moves(lines);
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"h8g7", "h8g8"}));
}

TEST_F(GoProtocol, MultiPvKeepsToTheSearchMoves) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const std::vector<std::string> allowed = {"a2a3", "b1c3", "e2e4", "h2h4"};
    std::vector<PvReport> lines = multipv_search(3, start, "go depth 8 searchmoves a2a3 b1c3 e2e4 h2h4", 8);
    EXPECT_EQ(lines.size(), 3u);
    for (const PvReport& r : lines)
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.first_move), allowed.end()) << r.first_move;
    // Fewer moves than lines, and a move given twice counts once.
    for (const char* go : {"go depth 8 searchmoves a2a3 h2h4", "go depth 8 searchmoves h2h4 a2a3 h2h4"}) {
        lines = multipv_search(3, start, go, 8);
        std::vector<std::string> moves = first_moves(lines);
        std::sort(moves.begin(), moves.end());
        EXPECT_EQ(moves, (std::vector<std::string>{"a2a3", "h2h4"})) << go;
    }
}

// Mate in one on the back rank, mate in two by the other rook, and the queen for the knight.
TEST_F(GoProtocol, MultiPvWithMatesShowsEachLinesOwnMate) {
    const char* fen = "6k1/5ppp/8/q7/8/1N3b2/5PPP/2R1R1K1 w - - 0 1";
    std::vector<PvReport> lines = multipv_search(3, fen, "go depth 8", 8);
    EXPECT_EQ(first_moves(lines), (std::vector<std::string>{"e1e8", "c1c8", "b3a5"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].order, 1000000 - 1);
    EXPECT_EQ(lines[1].order, 1000000 - 2);
    EXPECT_LT(lines[2].order, 100000);
    // A "go mate" ends at its depth, with every line shown there.
    lines = multipv_search(3, fen, "go mate 2", 3);
    EXPECT_EQ(first_moves(lines), (std::vector<std::string>{"e1e8", "c1c8", "b3a5"}));
}

// With one line the progress lines are those of a search without the option: no "multipv"
// field, and the same lines (less the clock) in an engine with the option left alone and in
// one where it was set to several lines and back to 1.
TEST_F(GoProtocol, MultiPvOneShowsTheUsualLines) {
    const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    auto depth_lines = [&](EngineProcess* e) {
        EXPECT_TRUE(engine_send(e, std::string("position fen ") + kiwipete));
        EXPECT_TRUE(engine_send(e, "go depth 9"));
        std::vector<std::string> seen;
        EXPECT_TRUE(engine_read_until(e, "bestmove ", TIMEOUT_MS, &seen, 1));
        std::vector<std::string> out;
        for (const std::string& l : seen) {
            if (!starts_with(l, "info depth ") && !starts_with(l, "bestmove ")) continue;
            EXPECT_EQ(l.find("multipv"), std::string::npos) << l;
            // The clock varies from run to run: time and speed are left out.
            std::string kept;
            size_t at = 0;
            while (at < l.size()) {
                size_t end = l.find(' ', at);
                if (end == std::string::npos) end = l.size();
                std::string word = l.substr(at, end - at);
                if (word == "time" || word == "nps") {
                    end = l.find(' ', end + 1);
                    if (end == std::string::npos) end = l.size();
                } else {
                    kept += word + " ";
                }
                at = end + 1;
            }
            out.push_back(kept);
        }
        return out;
    };
    std::vector<std::string> plain = depth_lines(&engine);
    EXPECT_FALSE(progress_lines(plain).empty());

    EngineProcess other;
    ASSERT_TRUE(engine_start(&other, CORVINET_ENGINE_PATH));
    ASSERT_TRUE(engine_send(&other, "setoption name MultiPV value 3"));
    ASSERT_TRUE(engine_send(&other, "setoption name MultiPV value 1"));
    EXPECT_EQ(depth_lines(&other), plain);
    engine_stop(&other);
}

TEST_F(GoProtocol, RepetitionAndFiftyMoveDrawsScoreTheContempt) {
    send("setoption name Contempt value 37");
    struct Case {
        const char* position;
        const char* go;
    } cases[] = {
        // Every move completes fifty moves.
        {"position fen 8/8/8/3k4/8/8/8/1Q2K3 w - - 99 80", "go depth 3"},
        // The only move allowed repeats the start position.
        {"position startpos moves g1f3 g8f6 f3g1", "go depth 3 searchmoves f6g8"},
    };
    for (const Case& c : cases) {
        send(c.position);
        send(c.go);
        std::vector<std::string> progress = progress_lines(until_bestmove());
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(starts_with(progress.back(), "info depth 3 score cp -37 ")) << progress.back();
    }
}

TEST_F(GoProtocol, ABookMoveIsPlayedWithoutSearchingOnlyWhenThinking) {
    write_start_book();
    send("setoption name Book File value one.bin");
    send("setoption name OwnBook value true");
    send("position startpos");
    send("go wtime 60000 btime 60000");
    std::vector<std::string> lines = until_bestmove();
    EXPECT_EQ(lines, (std::vector<std::string>{"bestmove e2e4"}));
    // Analysis never takes the book.
    send("go depth 2 infinite");
    ASSERT_TRUE(engine_read_until(&engine, "info depth 1", TIMEOUT_MS));
    send("stop");
    until_bestmove();
}

TEST_F(GoProtocol, Chess960CastlingIsSearchedAndWrittenAsKingTakesRookAndTheBookIsLeftAlone) {
    send("uci");
    std::vector<std::string> announced;
    ASSERT_TRUE(engine_read_until(&engine, "uciok", TIMEOUT_MS, &announced));
    EXPECT_NE(std::find(announced.begin(), announced.end(), "option name UCI_Chess960 type check default false"),
              announced.end());
    send("setoption name UCI_Chess960 value true");

    // Only castling allowed: the move is read and written as the king taking its rook.
    const char* fen = "1r4kr/pp1bbppp/2nqpn2/2pp4/2PP4/2NQPN2/PP1BBPPP/1R4KR w HBhb - 0 1";
    send(std::string("position fen ") + fen);
    send("go depth 3 searchmoves g1b1");
    std::vector<std::string> lines = until_bestmove();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(starts_with(lines.back(), "bestmove g1b1")) << lines.back();
    send(std::string("position fen ") + fen + " moves g1h1");
    send("go depth 3 searchmoves g8h8");
    lines = until_bestmove();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(starts_with(lines.back(), "bestmove g8h8")) << lines.back();

    // The start position's book move (e2e4) is not played in Chess960: the engine searches.
    write_start_book();
    send("setoption name Book File value one.bin");
    send("setoption name OwnBook value true");
    send("position startpos");
    send("go wtime 2000 btime 2000");
    lines = until_bestmove();
    EXPECT_FALSE(progress_lines(lines).empty()) << "no search before the move";
    // Back in standard chess the book answers at once.
    send("setoption name UCI_Chess960 value false");
    send("position startpos");
    send("go wtime 60000 btime 60000");
    lines = until_bestmove();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "bestmove e2e4");
    EXPECT_TRUE(progress_lines(lines).empty());
}

}  // namespace
