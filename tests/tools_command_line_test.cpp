// corvinet-tools' own command line: its usage, "--help", and messages that name the argument at
// fault.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tb/syzygy.h"
#include "tool_run_support.h"

namespace {

TEST(ToolsCommandLine, HelpListsEveryCommandAndSucceeds) {
    for (const char* help : {"--help", "-h", "help"}) {
        const ToolRun run = run_tools(help);
        EXPECT_EQ(run.exit_code, 0) << help;
        EXPECT_EQ(run.errors, "") << help;
        EXPECT_EQ(run.output.rfind("usage: corvinet-tools <command> [arguments]\n", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("\n  bench [depth [lines [threads]]] [--nnue | --net FILE]  "), std::string::npos) << run.output;
        for (const char* command : {"key", "fen", "perft", "eval", "evalbench", "datagen", "data", "train", "match"})
            EXPECT_NE(run.output.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    }
    // Without a command the same list goes to standard error, as a usage fault.
    const ToolRun none = run_tools("");
    EXPECT_EQ(none.exit_code, 2);
    EXPECT_EQ(none.output, "");
    EXPECT_EQ(none.errors.rfind("usage: corvinet-tools <command> [arguments]\n", 0), 0u);
}

// Every command answers "--help": with its usage line, or (datagen, data, train, match) its own text.
TEST(ToolsCommandLine, EachCommandAnswersHelp) {
    struct Case {
        const char* arguments;
        const char* start;
    };
    const Case cases[] = {
        {"bench --help", "usage: corvinet-tools bench [depth [lines [threads]]]"},
        {"perft --help", "usage: corvinet-tools perft [--chess960] <depth> [FEN]"},
        {"key --help", "usage: corvinet-tools key <FEN>"},
        {"fen --help", "usage: corvinet-tools fen <FEN>"},
        {"eval --help", "usage: corvinet-tools eval [--nnue | --net FILE] <FEN>"},
        {"evalbench --help", "usage: corvinet-tools evalbench"},
        {"datagen --help", "usage: corvinet-tools datagen --out FILE"},
        {"data --help", "usage: corvinet-tools data"},
        {"train --help", "usage: corvinet-tools train"},
        {"match --help", "usage: corvinet-tools match --engine CMD"},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_EQ(run.exit_code, 0) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.output.rfind(c.start, 0), 0u) << c.arguments << ": " << run.output;
    }
}

// The commands whose help is their usage line say, after it, what each argument of the usage is
// (each flag and each lower-case name, on a line of its own) and what the command prints.
TEST(ToolsCommandLine, HelpDescribesEachArgumentOfTheUsage) {
    std::vector<std::string> commands = {"key", "fen", "perft", "eval", "bench", "evalbench"};
    if (SYZYGY_IN_BUILD) commands.push_back("tb");
    const std::regex argument(R"((--[a-z0-9-]+)|\b([a-z]+)\b)");
    for (const std::string& command : commands) {
        const ToolRun run = run_tools(command + " --help");
        ASSERT_EQ(run.exit_code, 0) << command;
        ASSERT_GE(run.lines.size(), 2u) << command << " --help has only its usage line";
        const std::string usage_prefix = "usage: corvinet-tools " + command;
        ASSERT_EQ(run.lines[0].rfind(usage_prefix, 0), 0u) << run.lines[0];
        // The usage proper ends at its last bracket; the summary of the command follows.
        const std::string usage = run.lines[0].substr(0, run.lines[0].find_last_of("]>") + 1).substr(usage_prefix.size());
        for (std::sregex_iterator m(usage.begin(), usage.end(), argument), end; m != end; ++m) {
            const std::string name = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
            bool described = false;
            for (size_t i = 1; i < run.lines.size(); i++)
                described = described || run.lines[i].rfind("  " + name + " ", 0) == 0;
            EXPECT_TRUE(described) << command << " --help does not describe " << name;
        }
        EXPECT_NE(run.output.find("  prints "), std::string::npos) << command << " --help does not say what it prints";
    }
}

TEST(ToolsCommandLine, MessagesNameTheArgumentAtFault) {
    struct Case {
        const char* arguments;
        const char* error;  // the first line on standard error
    };
    const Case cases[] = {
        {"frob", "corvinet-tools: unknown command 'frob'"},
        {"bench 4 1 2 3", "bench: unexpected argument '3'"},
        {"bench 5 extra", "bench: lines (MultiPV) must be 1..256, not 'extra'"},
        {"bench 0", "bench: depth must be 1..127, not '0'"},
        {"bench 300", "bench: depth must be 1..127, not '300'"},
        {"bench 4 0", "bench: lines (MultiPV) must be 1..256, not '0'"},
        {"bench 4 1 257", "bench: threads must be 1..256, not '257'"},
        {"bench 4 1 x", "bench: threads must be 1..256, not 'x'"},
        {"bench 4 --net", "bench: --net needs a net file"},
        {"eval --net", "eval: --net needs a net file"},
        {"perft x", "perft: depth must be 0..32, not 'x'"},
        {"perft 33", "perft: depth must be 0..32, not '33'"},
        {"evalbench 0", "evalbench: positions must be 1..1000000, not '0'"},
        {"evalbench 10 x", "evalbench: seed must be a whole number, not 'x'"},
        {"evalbench 10 1 2", "evalbench: unexpected argument '2'"},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.arguments;
        EXPECT_EQ(run.output, "") << c.arguments;
        EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), c.error) << c.arguments;
    }
}

}  // namespace
