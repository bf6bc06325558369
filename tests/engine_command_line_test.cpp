// The engine's command line: "corvinet bench [depth]" as testing frameworks run it, arguments that
// are commands run in order, the usage line for anything else, and the root Makefile those
// frameworks build with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run_support.h"
#include "uci/bench.h"

namespace {

// The closing lines of the engine's bench (as OpenBench reads it) and of the tools' bench.
const std::regex ENGINE_BENCH_TOTAL(R"(^(\d+) nodes (\d+) nps$)");
const std::regex TOOLS_BENCH_TOTAL(R"(^bench (\d+) nodes (\d+) nps$)");
// What OpenBench itself looks for in the last matching line.
const std::regex OPENBENCH_NODES(R"((\d+) nodes)");
const std::regex OPENBENCH_NPS(R"((\d+) nps)");

// A position line without its search time, the one field that changes from run to run.
std::string without_time(const std::string& line) {
    static const std::regex time_field(R"( time +\d+ )");
    return std::regex_replace(line, time_field, " time - ");
}

// The node total of a closing line of the given form; 0 when the line is not one.
unsigned long long total_of(const std::string& line, const std::regex& form) {
    std::smatch m;
    return std::regex_match(line, m, form) ? std::strtoull(m[1].str().c_str(), nullptr, 10) : 0;
}

TEST(EngineCommandLine, BenchPrintsTheToolsBenchLinesAndClosesWithNodesAndNps) {
    const ToolRun engine = run_program(CORVINET_ENGINE_PATH, "bench 3");
    const ToolRun tools = run_tools("bench 3");
    ASSERT_EQ(engine.exit_code, 0) << engine.errors;
    ASSERT_EQ(tools.exit_code, 0);
    ASSERT_EQ(engine.lines.size(), tools.lines.size());
    ASSERT_GE(engine.lines.size(), 41u);
    for (size_t i = 0; i + 1 < engine.lines.size(); i++)
        EXPECT_EQ(without_time(engine.lines[i]), without_time(tools.lines[i]));
    const unsigned long long total = total_of(engine.lines.back(), ENGINE_BENCH_TOTAL);
    EXPECT_GT(total, 0u) << engine.lines.back();
    EXPECT_EQ(total, total_of(tools.lines.back(), TOOLS_BENCH_TOTAL)) << tools.lines.back();
    EXPECT_EQ(engine.errors, "");
}

TEST(EngineCommandLine, BenchDepthArgument) {
    struct Case {
        std::vector<std::string> arguments;
        int accepted;
        int depth;
        const char* error;  // the message, naming the argument at fault
    };
    const Case cases[] = {
        {{}, 1, BENCH_DEFAULT_DEPTH, ""},
        {{"1"}, 1, 1, ""},
        {{"6"}, 1, 6, ""},
        {{"127"}, 1, BENCH_MAX_DEPTH, ""},
        {{"0"}, 0, 0, "bench: depth must be 1..127, not '0'\n"},
        {{"128"}, 0, 0, "bench: depth must be 1..127, not '128'\n"},
        {{"-1"}, 0, 0, "bench: depth must be 1..127, not '-1'\n"},
        {{""}, 0, 0, "bench: depth must be 1..127, not ''\n"},
        {{"six"}, 0, 0, "bench: depth must be 1..127, not 'six'\n"},
        {{"6 "}, 0, 0, "bench: depth must be 1..127, not '6 '\n"},
        {{"6", "7"}, 0, 0, "bench: unexpected argument '7'\n"},
        {{"5", "extra"}, 0, 0, "bench: unexpected argument 'extra'\n"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        std::vector<std::string> words = c.arguments;
        for (std::string& w : words) argv.push_back(w.data());
        int depth = -1;
        testing::internal::CaptureStderr();
        const int accepted = bench_depth_from_args(int(argv.size()), argv.data(), &depth);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(accepted, c.accepted) << label;
        if (c.accepted) {
            EXPECT_EQ(depth, c.depth) << label;
        }
        EXPECT_EQ(errors, c.error) << label;
    }
}

// Arguments that are not all commands (their first word, from the first character, a command
// name) run nothing.
TEST(EngineCommandLine, AnythingElsePrintsTheUsageAndExitsWithTwo) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"ucix", "usage: corvinet"},        {"--helpme", "usage: corvinet"},
        {"perft 3", "usage: corvinet"},     {"'' bench", "usage: corvinet"},
        {"'bench 3'", "usage: corvinet"},   {"' isready'", "usage: corvinet"},
        {"isready bench", "usage: corvinet"}, {"'genfens 1 seed 1' perft", "usage: corvinet"},
        {"quit ''", "usage: corvinet"},     {"gone", "usage: corvinet"},
        {"bench 0", "bench: depth must"},   {"bench 128", "bench: depth must"},
        {"bench x", "bench: depth must"},   {"bench 3x", "bench: depth must"},
        {"bench 3 4", "bench: unexpected argument '4'"}, {"bench -2", "bench: depth must"},
        {"--help isready", "usage: corvinet"},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_program(CORVINET_ENGINE_PATH, c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.arguments;
        EXPECT_EQ(run.output, "") << c.arguments;
        EXPECT_EQ(run.errors.rfind(c.message, 0), 0u) << c.arguments << ": " << run.errors;
    }
}

// "--help" (or "-h") alone prints the usage on standard output and succeeds.
TEST(EngineCommandLine, HelpPrintsTheUsageAndSucceeds) {
    for (const char* help : {"--help", "-h"}) {
        const ToolRun run = run_program(CORVINET_ENGINE_PATH, help);
        EXPECT_EQ(run.exit_code, 0) << help;
        EXPECT_EQ(run.errors, "") << help;
        EXPECT_EQ(run.output.rfind("usage: corvinet [bench [depth] [--nnue | --net FILE]]", 0), 0u) << run.output;
    }
}

// Each argument runs as a command line, in order; the engine ends after the last one, or at
// "quit". The answers come in the order of the commands.
TEST(EngineCommandLine, ArgumentsThatAreCommandsRunInOrderThenTheEngineEnds) {
    struct Case {
        const char* arguments;
        std::vector<std::string> answers;  // the lines that answer, in order ("info string" included)
    };
    const Case cases[] = {
        {"isready", {"readyok"}},
        {"uci isready", {"uciok", "readyok"}},
        {"isready quit isready", {"readyok"}},
        {"'setoption name MultiPV value 0' isready", {"info string MultiPV must be 1 to", "readyok"}},
        {"'position fen 8/8/8/8' isready", {"info string FEN Error", "readyok"}},
        {"'genfens 2 seed 3 book None' isready quit", {"info string genfens ", "info string genfens ", "readyok"}},
        {"'genfens 0 seed 3' quit", {"info string genfens: N must be"}},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_program(CORVINET_ENGINE_PATH, c.arguments);
        EXPECT_EQ(run.exit_code, 0) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.errors, "") << c.arguments;
        std::vector<std::string> answers;
        for (const std::string& line : run.lines) {
            for (const std::string& expected : c.answers) {
                if (line.rfind(expected, 0) == 0) {
                    answers.push_back(expected);
                    break;
                }
            }
        }
        EXPECT_EQ(answers, c.answers) << c.arguments << ":\n" << run.output;
    }
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The way OpenBench builds and checks an engine: "make -j EXE=<path> CXX=<compiler>" from the
// source folder, then "<exe> bench", whose last matching line gives the node count and speed.
// The build goes to the scratch folder too, so the source folder is left as it was.
TEST(MakefileBuild, BuildsTheEngineToExeWhoseBenchOpenBenchCanRead) {
#ifdef CORVINET_SANITIZED
    GTEST_SKIP() << "the Makefile builds the Release engine; the Release test run covers it";
#endif
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string exe = scratch.path + "/engine-under-test";
    const std::string build = scratch.path + "/build";
    const std::string log = scratch.path + "/make.log";
    const std::string command = std::string("make -C '") + CORVINET_SOURCE_DIR + "' -j EXE='" + exe +
                                "' CXX='" + CORVINET_CXX + "' BUILD='" + build + "' >'" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << file_text(log);
    ASSERT_TRUE(std::filesystem::exists(exe)) << file_text(log);
    // Only the engine: the tests and their GoogleTest are not configured.
    EXPECT_NE(file_text(build + "/CMakeCache.txt").find("CORVINET_TESTS:BOOL=OFF"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(build + "/corvinet_tests"));

    unsigned long long totals[2] = {0, 0};
    for (unsigned long long& total : totals) {
        const ToolRun run = run_program(exe, "bench 6");
        ASSERT_EQ(run.exit_code, 0) << run.errors;
        ASSERT_FALSE(run.lines.empty());
        const std::string& last = run.lines.back();
        std::smatch nodes, nps;
        ASSERT_TRUE(std::regex_search(last, nodes, OPENBENCH_NODES)) << last;
        ASSERT_TRUE(std::regex_search(last, nps, OPENBENCH_NPS)) << last;
        total = total_of(last, ENGINE_BENCH_TOTAL);
        EXPECT_EQ(total, std::strtoull(nodes[1].str().c_str(), nullptr, 10)) << last;
    }
    EXPECT_GT(totals[0], 0u);
    EXPECT_EQ(totals[0], totals[1]);
    // The same search as the tools' bench of the tested build.
    const ToolRun tools = run_tools("bench 6");
    ASSERT_FALSE(tools.lines.empty());
    EXPECT_EQ(total_of(tools.lines.back(), TOOLS_BENCH_TOTAL), totals[0]) << tools.lines.back();
}

}  // namespace

namespace {

// "make ARCH=<level>" configures CMake for that level, in a build folder of its own per level, so
// that builds for several levels stand side by side. A dry run: nothing is built.
TEST(MakefileBuild, ArchNamesTheLevelAndItsOwnBuildFolder) {
    struct Case {
        const char* arguments;
        const char* level;
        const char* folder_suffix;
    };
    const Case cases[] = {
        {"", "native", "-native"},
        {"ARCH=x86-64-v3", "x86-64-v3", "-x86-64-v3"},
        {"ARCH=x86-64 PGO=1", "x86-64", "-x86-64-pgo"},
    };
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    for (const Case& c : cases) {
        const std::string log = scratch.path + "/make-n.log";
        // A compiler name of its own keeps the dry run apart from any real build folder.
        const std::string command = std::string("make -n -C '") + CORVINET_SOURCE_DIR +
                                    "' CXX=corvinet-dry-run-g++ " + c.arguments + " >'" + log + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << file_text(log);
        const std::string text = file_text(log);
        EXPECT_NE(text.find(std::string("-DCORVINET_ARCH=\"") + c.level + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("build-make/corvinet-dry-run-g++") + c.folder_suffix + "\""),
                  std::string::npos)
            << text;
    }
}

// "make EVALFILE=<net>" builds that net in (OpenBench's convention), relative to the source folder
// as make -C reads it, and "make NNUE=1" an engine whose default evaluation is the net; each
// combination has a build folder of its own. A dry run; a net file that does not exist is refused
// by name before anything is configured.
TEST(MakefileBuild, EvalFileAndNnueConfigureTheNetAndTheDefaultEvaluation) {
    const std::string default_net = std::string(CORVINET_SOURCE_DIR) + "/nets/default.nnue";
    struct Case {
        const char* arguments;
        std::string net;            // the CORVINET_NET configured
        const char* default_nnue;   // CORVINET_DEFAULT_NNUE
        const char* folder_suffix;
    };
    const Case cases[] = {
        {"", default_net, "OFF", "-native"},
        {"NNUE=1", default_net, "ON", "-native-nnue"},
        {"EVALFILE=nets/default.nnue", default_net, "OFF", "-native-net"},
        {"EVALFILE=", default_net, "OFF", "-native"},  // empty: the default net
        {"ARCH=x86-64-v3 NNUE=1 EVALFILE=tests/data/../../nets/default.nnue", default_net, "ON", "-x86-64-v3-nnue-net"},
    };
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string log = scratch.path + "/make-n.log";
    const std::string make = std::string("make -n -C '") + CORVINET_SOURCE_DIR + "' CXX=corvinet-dry-run-g++ ";
    for (const Case& c : cases) {
        ASSERT_EQ(std::system((make + c.arguments + " >'" + log + "' 2>&1").c_str()), 0) << file_text(log);
        const std::string text = file_text(log);
        EXPECT_NE(text.find("-DCORVINET_NET=\"" + c.net + "\""), std::string::npos) << c.arguments << "\n" << text;
        EXPECT_NE(text.find(std::string("-DCORVINET_DEFAULT_NNUE=") + c.default_nnue), std::string::npos)
            << c.arguments << "\n" << text;
        EXPECT_NE(text.find(std::string("build-make/corvinet-dry-run-g++") + c.folder_suffix + "\""),
                  std::string::npos)
            << c.arguments << "\n" << text;
    }
    const std::string missing = scratch.path + "/missing.nnue";
    EXPECT_NE(std::system((make + "EVALFILE='" + missing + "' >'" + log + "' 2>&1").c_str()), 0);
    const std::string text = file_text(log);
    EXPECT_NE(text.find("EVALFILE=" + missing + ": no such net file"), std::string::npos) << text;
    EXPECT_EQ(text.find("cmake "), std::string::npos) << text;
}

}  // namespace
