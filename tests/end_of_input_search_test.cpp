// The end of input while a search runs, through the built engine: a controller that writes its
// commands and closes the pipe (`printf 'position startpos\ngo depth 12\n' | corvinet`), and the
// same commands given as arguments with nothing on standard input. A search that ends by itself
// (a depth, node, mate or time limit) runs to its limit, any other stops; each prints its
// "bestmove" before the engine ends. An explicit "quit" still ends the search at once.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "board/fen.h"
#include "engine_process.h"
#include "movegen/legal.h"
#include "position_test_helpers.h"
#include "tool_run_support.h"

namespace {

constexpr int TIMEOUT_MS = 60000;
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The iterations' progress lines ("info depth N ... score ..."), without the fields that depend
// on the clock (time and speed).
std::vector<std::string> iterations(const std::vector<std::string>& lines) {
    static const std::regex clock_fields(R"( (time|nps) \d+)");
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (starts_with(line, "info depth ") && line.find(" score ") != std::string::npos)
            out.push_back(std::regex_replace(line, clock_fields, ""));
    return out;
}

// The "bestmove" lines among the lines.
std::vector<std::string> bestmove_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (starts_with(line, "bestmove ")) out.push_back(line);
    return out;
}

// Whether the move of a "bestmove" line is legal in the position of fen.
bool legal_bestmove(const std::string& line, const char* fen) {
    ensure_tables();
    static Position pos;
    if (!starts_with(line, "bestmove ") || !read_fen(&pos, fen)) return false;
    const std::string text = line.substr(9, line.find(' ', 9) - 9);
    MoveList list;
    gen_legal(&pos, &list, 1);
    return find_move(&list, text.c_str()) != 0;
}

// What an engine printed and wrote to its log, and how it ended.
struct EngineRun {
    std::vector<std::string> lines;
    std::string log;
    int exit_code = -3;
};

// Starts the engine, sends the lines and then closes its input (unless keep_input_open: then it
// reads up to the "bestmove" and sends "quit"), and reads until the engine ends.
EngineRun run_engine(const std::vector<std::string>& commands, bool keep_input_open) {
    EngineRun run;
    EngineProcess engine;
    if (!engine_start(&engine, CORVINET_ENGINE_PATH)) return run;
    for (const std::string& command : commands) engine_send(&engine, command);
    if (keep_input_open) {
        engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &run.lines, 1);
        engine_send(&engine, "quit");
    }
    engine_close_input(&engine);
    for (std::string line; engine_read_line(&engine, &line, TIMEOUT_MS);) run.lines.push_back(line);
    run.exit_code = engine_wait(&engine, TIMEOUT_MS);
    run.log = engine_read_file(&engine, "logfile.txt");
    engine_stop(&engine);
    return run;
}

std::vector<std::string> setup_and_go(const char* fen, const std::string& go) {
    return {"setoption name Hash value 16", std::string("position fen ") + fen, go};
}

constexpr const char* GOES_ON = "info string End of input: the search goes on to its limit";
constexpr const char* STOPS = "info string End of input: stopping the search";

// A search that ends by itself, its input closed right after "go": the same iterations, to the
// same depth, and the same "bestmove" as with the input kept open.
TEST(EndOfInputSearch, ALimitedSearchRunsToItsLimitAndAnswers) {
    struct Case {
        const char* fen;
        const char* go;
    } cases[] = {
        {START_FEN, "go depth 12"},
        {KIWIPETE, "go depth 9"},
        {START_FEN, "go nodes 200000"},
        {KIWIPETE, "go depth 8 nodes 150000"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go mate 2"},
    };
    for (const Case& c : cases) {
        const EngineRun closed = run_engine(setup_and_go(c.fen, c.go), false);
        const EngineRun open = run_engine(setup_and_go(c.fen, c.go), true);
        EXPECT_EQ(closed.exit_code, 0) << c.go;
        const std::vector<std::string> answers = bestmove_lines(closed.lines);
        ASSERT_EQ(answers.size(), 1u) << c.go;
        EXPECT_EQ(answers, bestmove_lines(open.lines)) << c.go;
        EXPECT_FALSE(iterations(closed.lines).empty()) << c.go;
        EXPECT_EQ(iterations(closed.lines), iterations(open.lines)) << c.go;
        EXPECT_EQ(closed.log.find(STOPS), std::string::npos) << c.go;
    }
    const EngineRun depth = run_engine(setup_and_go(START_FEN, "go depth 12"), false);
    ASSERT_FALSE(iterations(depth.lines).empty());
    EXPECT_TRUE(starts_with(iterations(depth.lines).back(), "info depth 12 ")) << iterations(depth.lines).back();
}

// A search under the clock or a move time ends by itself too: it answers with a legal move.
TEST(EndOfInputSearch, ASearchUnderTheClockAnswers) {
    for (const char* go : {"go movetime 500", "go wtime 3000 btime 3000 winc 50 binc 50", "go btime 100 wtime 100"}) {
        const EngineRun run = run_engine(setup_and_go(KIWIPETE, go), false);
        EXPECT_EQ(run.exit_code, 0) << go;
        const std::vector<std::string> answers = bestmove_lines(run.lines);
        ASSERT_EQ(answers.size(), 1u) << go;
        EXPECT_TRUE(legal_bestmove(answers[0], KIWIPETE)) << go << ": " << answers[0];
        EXPECT_EQ(run.log.find(STOPS), std::string::npos) << go;
    }
}

// A search that would wait for "stop" (analysis, pondering, a "go" without a limit) stops at the
// end of input and answers.
TEST(EndOfInputSearch, ASearchWithoutALimitStopsAndAnswers) {
    for (const char* go : {"go infinite", "go ponder wtime 60000 btime 60000", "go", "go searchmoves e1g1 e2a6",
                           "go infinite depth 3"}) {
        const EngineRun run = run_engine(setup_and_go(KIWIPETE, go), false);
        EXPECT_EQ(run.exit_code, 0) << go;
        const std::vector<std::string> answers = bestmove_lines(run.lines);
        ASSERT_EQ(answers.size(), 1u) << go;
        EXPECT_TRUE(legal_bestmove(answers[0], KIWIPETE)) << go << ": " << answers[0];
        EXPECT_NE(run.log.find(STOPS), std::string::npos) << go;
        EXPECT_EQ(run.log.find(GOES_ON), std::string::npos) << go;
    }
}

// "quit" before the end of input keeps its meaning: the search ends at once, without a move.
TEST(EndOfInputSearch, QuitBeforeTheEndStillEndsTheSearchAtOnce) {
    for (const char* go : {"go depth 30", "go infinite", "go nodes 50000000"}) {
        std::vector<std::string> commands = setup_and_go(START_FEN, go);
        commands.push_back("quit");
        const EngineRun run = run_engine(commands, false);
        EXPECT_EQ(run.exit_code, 0) << go;
        EXPECT_TRUE(bestmove_lines(run.lines).empty()) << go;
        EXPECT_EQ(run.log.find(GOES_ON), std::string::npos) << go;
    }
}

// The commands as arguments, standard input at its end from the start: the same answers as
// through a pipe.
TEST(EndOfInputSearch, CommandsGivenAsArgumentsAnswerAsThroughAPipe) {
    const EngineRun piped = run_engine(setup_and_go(START_FEN, "go depth 12"), true);
    const ToolRun depth =
        run_program(CORVINET_ENGINE_PATH, "'setoption name Hash value 16' 'position startpos' 'go depth 12' </dev/null");
    EXPECT_EQ(depth.exit_code, 0) << depth.errors;
    EXPECT_EQ(bestmove_lines(depth.lines), bestmove_lines(piped.lines));
    EXPECT_EQ(iterations(depth.lines), iterations(piped.lines));

    const ToolRun infinite = run_program(CORVINET_ENGINE_PATH, "'position startpos' 'go infinite' </dev/null");
    EXPECT_EQ(infinite.exit_code, 0) << infinite.errors;
    const std::vector<std::string> answers = bestmove_lines(infinite.lines);
    ASSERT_EQ(answers.size(), 1u) << infinite.output;
    EXPECT_TRUE(legal_bestmove(answers[0], START_FEN)) << answers[0];
}

}  // namespace
