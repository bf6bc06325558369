// The learned evaluation through the built engine: "Use NNUE" and "EvalFile" as a GUI sends them,
// games on several threads, with several lines and in Chess960 that end with legal moves, and net
// files that are refused while the engine plays on.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "engine_process.h"
#include "movegen/legal.h"
#include "movegen_test_support.h"
#include "net_shape_support.h"
#include "nnue/embedded_net.h"
#include "tool_run_support.h"

namespace {

constexpr int TIMEOUT_MS = 30000;

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

class LearnedEvalProtocol : public ::testing::Test {
protected:
    EngineProcess engine;

    void SetUp() override {
        movegen_tables();
        ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
        send("uci");
        ASSERT_TRUE(engine_read_until(&engine, "uciok", TIMEOUT_MS));
    }
    void TearDown() override { engine_stop(&engine); }

    void send(const std::string& line) { ASSERT_TRUE(engine_send(&engine, line)) << line; }

    // Sends a command and the isready after it; returns the lines before "readyok", blank ones
    // left out.
    std::vector<std::string> reply(const std::string& line) {
        send(line);
        send("isready");
        std::vector<std::string> seen;
        EXPECT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen)) << line;
        std::vector<std::string> lines;  // without "readyok" and blank lines
        for (const std::string& l : seen)
            if (!l.empty() && l != "readyok") lines.push_back(l);
        return lines;
    }

    // Searches the position of start and moves with go; returns the bestmove's text after
    // checking that it is legal there ("" when it is not).
    std::string best_move(const Position& pos, const std::string& position, const std::string& go) {
        send(position);
        send(go);
        std::vector<std::string> seen;
        EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &seen, 1)) << go;
        if (seen.empty()) return "";
        const std::string& last = seen.back();
        const std::string text = last.substr(9, last.find(' ', 9) - 9);
        EXPECT_NE(legal(&pos, text.c_str()), 0u) << "illegal bestmove " << text << " after " << position;
        return legal(&pos, text.c_str()) ? text : "";
    }

    // Plays plies moves of a game from fen, each searched with go, every move checked for
    // legality on a board kept beside the engine's; stops early when the game is over.
    void play_game(const char* fen, bool chess960, const std::string& go, int plies) {
        Position pos;
        load(&pos, fen, chess960);
        std::string moves;
        for (int ply = 0; ply < plies; ply++) {
            MoveList list;
            gen_legal(&pos, &list, 1);
            if (list.count == 0) return;
            const std::string position = std::string("position fen ") + fen + (moves.empty() ? "" : " moves" + moves);
            const std::string text = best_move(pos, position, go);
            if (text.empty()) return;
            UndoRecord undo;
            make_move(&pos, &undo, legal(&pos, text.c_str()));
            moves += " " + text;
        }
    }
};

TEST_F(LearnedEvalProtocol, GamesWithThreadsLinesAndChess960EndWithLegalMoves) {
    const std::vector<std::string> on = reply("setoption name Use NNUE value true");
    ASSERT_EQ(on.size(), 1u);
    EXPECT_TRUE(starts_with(on[0], "info string Learned evaluation on: built-in net ")) << on[0];
    const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    {
        SCOPED_TRACE("Threads 2");
        reply("setoption name Threads value 2");
        play_game(START, false, "go wtime 4000 btime 4000 winc 40 binc 40", 16);
        reply("setoption name Threads value 1");
    }
    {
        SCOPED_TRACE("MultiPV 3");
        reply("setoption name MultiPV value 3");
        send("position startpos moves e2e4 c7c5");
        send("go depth 7");
        std::vector<std::string> seen;
        ASSERT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &seen, 1));
        int third_lines = 0;
        for (const std::string& l : seen) third_lines += l.find(" multipv 3 ") != std::string::npos;
        EXPECT_GT(third_lines, 0) << "no third line was shown";
        play_game(START, false, "go nodes 20000", 8);
        reply("setoption name MultiPV value 1");
    }
    {
        SCOPED_TRACE("UCI_Chess960");
        reply("setoption name UCI_Chess960 value true");
        // Both sides may castle early on either wing: castling by the king taking its rook.
        play_game("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true, "go nodes 20000", 16);
        play_game("nrkr4/pppppppp/8/8/8/8/PPPPPPPP/NRKR4 w DBdb - 0 1", true, "go depth 6", 12);
    }
}

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST_F(LearnedEvalProtocol, BadNetFilesAreRefusedAndTheEnginePlaysOn) {
    ScratchFolder folder;
    const std::string good(reinterpret_cast<const char*>(NNUE_EMBEDDED_NET), NNUE_EMBEDDED_NET_SIZE);
    std::mt19937 random(9);
    std::string noise(good.size(), '\0');
    for (char& c : noise) c = char(random());
    std::string other_shape = good;
    other_shape[NNUE_MAGIC_BYTES + 4] = char(320 & 0xff);  // the hidden units, low byte then high
    other_shape[NNUE_MAGIC_BYTES + 5] = char(320 >> 8);
    const struct {
        const char* name;
        std::string bytes;
        bool written;
        const char* reason;
    } cases[] = {
        {"missing.nnue", "", false, "no such file"},
        {"empty.nnue", "", true, "wrong size"},
        {"truncated.nnue", good.substr(0, good.size() - 100), true, "wrong size"},
        {"header.nnue", "XVNNET01" + good.substr(8), true, "wrong header"},
        {"random.nnue", noise, true, "wrong header"},
        {"other-shape.nnue", other_shape, true, "wrong header: a net of another shape (320 hidden units"},
    };
    reply("setoption name Use NNUE value true");
    Position start;
    load(&start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const auto& c : cases) {
        const std::string path = folder.path + "/" + c.name;
        if (c.written) write_file(path, c.bytes);
        const std::vector<std::string> lines = reply("setoption name EvalFile value " + path);
        ASSERT_EQ(lines.size(), 1u) << c.name << ": " << (lines.empty() ? "" : lines[0] + " / " + lines.back());
        EXPECT_TRUE(starts_with(lines[0], "info string EvalFile " + path + " refused (" + c.reason))
            << lines[0];
        EXPECT_NE(lines[0].find("using built-in net "), std::string::npos) << lines[0];
        best_move(start, "position startpos", "go depth 5");
    }
    // A good file is taken, and "<built-in>" goes back to the built-in net.
    const std::string copy = folder.path + "/copy.nnue";
    write_file(copy, good);
    std::vector<std::string> lines = reply("setoption name EvalFile value " + copy);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(starts_with(lines[0], "info string EvalFile: " + copy + " (net ")) << lines[0];
    best_move(start, "position startpos", "go depth 5");
    // A net of another shape the engine runs is taken and played with; a file refused after it
    // leaves that net in use.
    const std::string king4 = folder.path + "/king4.nnue";
    write_file(king4, nnue_write(*random_net({384, NnueFeatureSet::MIRRORED_KING4}, 3)));
    lines = reply("setoption name EvalFile value " + king4);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(starts_with(lines[0], "info string EvalFile: " + king4 + " (net ")) << lines[0];
    EXPECT_NE(lines[0].find(", 384 hidden, mirrored-king4)"), std::string::npos) << lines[0];
    play_game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, "go nodes 5000", 8);
    const std::string refused = folder.path + "/other-shape.nnue";
    lines = reply("setoption name EvalFile value " + refused);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("refused (wrong header"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("using " + king4 + " (net "), std::string::npos) << lines[0];
    best_move(start, "position startpos", "go depth 5");
    lines = reply("setoption name EvalFile value <built-in>");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(starts_with(lines[0], "info string EvalFile: built-in net ")) << lines[0];
}

}  // namespace
