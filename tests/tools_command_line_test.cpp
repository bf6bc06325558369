// corvinet-tools' own command line: its usage, "--help", and messages that name the argument at
// fault.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tb/syzygy.h"
#include "tool_run_support.h"

namespace {

// Starts the built tools with good and bad command lines and checks three things together: the
// exit code, which stream the text goes to, and its wording. Help that was asked for goes to
// standard output with code 0, whereas a usage fault leaves standard output empty, explains itself
// on standard error and gives 2, and a refused input gives 1. Most tests are tables of cases
// walked by one loop, so a new command or message usually needs just another row. Calling rfind
// with position 0 and comparing with 0 is the "starts with" test used throughout.
TEST(ToolsCommandLine, HelpListsEveryCommandAndSucceeds) {
    for (const char* help : {"--help", "-h", "help"}) {
        const ToolRun run = run_tools(help);
        EXPECT_EQ(run.exit_code, 0) << help;
        EXPECT_EQ(run.errors, "") << help;
        EXPECT_EQ(run.output.rfind("usage: corvinet-tools <command> [arguments]\n", 0), 0u) << run.output;
        // The two spaces at the end require a gap between the arguments and the description that
        // follows on the line.
        EXPECT_NE(run.output.find("\n  bench [depth [lines [threads]]] [--nnue | --net FILE]  "), std::string::npos) << run.output;
        // The line end and two spaces in front tie each name to the start of an entry, so a
        // mention inside another command's description does not count. The space after it keeps
        // "eval" from being satisfied by "evalbench".
        for (const char* command : {"key", "fen", "perft", "eval", "evalbench", "datagen", "data", "train", "match"})
            EXPECT_NE(run.output.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    }
    // Without a command the same list goes to standard error, as a usage fault.
    const ToolRun none = run_tools("");
    // The same text as the help, but code 2 lets a script tell a forgotten command from a request
    // for help.
    EXPECT_EQ(none.exit_code, 2);
    EXPECT_EQ(none.output, "");
    EXPECT_EQ(none.errors.rfind("usage: corvinet-tools <command> [arguments]\n", 0), 0u);
}

// Every command answers "--help" and "-h": with its usage line, or (datagen, data, train, match) its own
// text.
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
        {"key -h", "usage: corvinet-tools key <FEN>"},
        {"datagen -h", "usage: corvinet-tools datagen --out FILE"},
        {"data -h", "usage: corvinet-tools data"},
        {"train -h", "usage: corvinet-tools train"},
        {"match -h", "usage: corvinet-tools match --engine CMD"},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_EQ(run.exit_code, 0) << c.arguments << ": " << run.errors;
        // Only the start is compared, so what follows the usage may be reworded freely.
        EXPECT_EQ(run.output.rfind(c.start, 0), 0u) << c.arguments << ": " << run.output;
    }
}

// The commands whose help is their usage line say, after it, what each argument of the usage is
// (each flag and each lower-case name, on a line of its own) and what the command prints.
TEST(ToolsCommandLine, HelpDescribesEachArgumentOfTheUsage) {
    std::vector<std::string> commands = {"key", "fen", "perft", "eval", "bench", "evalbench"};
    // The tb command is tested only in builds that include the tablebase code.
    if (SYZYGY_IN_BUILD) commands.push_back("tb");
    // Group 1 takes a flag with its dashes, group 2 a whole lower-case word. From " [--chess960]
    // <depth> [FEN]" it finds "--chess960" and "depth"; upper-case placeholders such as FEN match
    // neither group and need no description. The flag alternative comes first so that a flag is
    // taken whole.
    const std::regex argument(R"((--[a-z0-9-]+)|\b([a-z]+)\b)");
    for (const std::string& command : commands) {
        const ToolRun run = run_tools(command + " --help");
        ASSERT_EQ(run.exit_code, 0) << command;
        // Guards the reads of run.lines below and rejects help that consists of the usage line
        // alone.
        ASSERT_GE(run.lines.size(), 2u) << command << " --help has only its usage line";
        const std::string usage_prefix = "usage: corvinet-tools " + command;
        ASSERT_EQ(run.lines[0].rfind(usage_prefix, 0), 0u) << run.lines[0];
        // The usage proper ends at its last bracket; the summary of the command follows.
        const std::string usage = run.lines[0].substr(0, run.lines[0].find_last_of("]>") + 1).substr(usage_prefix.size());
        // The iterator keeps pointers into usage, which is why usage is a named string that
        // outlives the loop. The default-constructed end marks the finish.
        for (std::sregex_iterator m(usage.begin(), usage.end(), argument), end; m != end; ++m) {
            const std::string name = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
            bool described = false;
            // Starts at 1 to skip the usage line, which names the arguments without describing
            // them. A description has to begin with exactly two spaces, the name and a space, as
            // in "  depth ".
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
    // Several rows sit just outside a range: 0 for a depth that starts at 1, 257 for threads that
    // end at 256, 33 for a depth that ends at 32. Words are taken by position, so "extra" in
    // "bench 5 extra" is judged as the lines value, while the 3 in "bench 4 1 2 3" comes after all
    // three places are filled and is called unexpected.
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
        // Without a line end, find gives npos and substr returns the whole text, so a message of
        // one unterminated line is still compared.
        EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), c.error) << c.arguments;
    }
}

// A bad invocation of any command (datagen and match have tests of their own) says first what is
// wrong, in a line that starts with the command's name ("perft: ...", "data merge: ..."); what
// follows on standard error is a usage text or starts with the name too. A usage fault exits with
// 2 and prints nothing else; a refused input (a FEN, a file) exits with 1.
TEST(ToolsCommandLine, EveryErrorStartsWithTheCommandsName) {
    ScratchFolder folder;
    // With an empty path the files below would be created in the root directory.
    ASSERT_FALSE(folder.path.empty());
    const std::string notes = folder.path + "/notes.txt", existing = folder.path + "/games.bin";
    // These 6 bytes are the size quoted in the expected refusal of the file as a net. The
    // temporary stream closes at the end of the statement, so the content is on disk before a tool
    // reads it.
    std::ofstream(notes) << "notes\n";
    // Exists so that merge, shuffle and from-pgn have an output they must refuse to overwrite.
    std::ofstream(existing, std::ios::binary) << "CVNGAME1";
    // The side to move is "x", which is neither w nor b. The single quotes are for the shell,
    // which then passes the FEN as one argument.
    const std::string bad_fen = "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -'";
    // A legal position, so that in the rows using it the net or the folder is what gets refused.
    const std::string kings = "'4k3/8/8/8/8/8/8/4K2R w - - 0 1'";
    // The texts are std::string rather than const char* because many rows are joined from the
    // paths and FENs above.
    struct Case {
        std::string arguments;
        int exit_code;
        std::string error;  // the start of the first line on standard error
    };
    // Rows with code 2 can be judged from the command line alone; rows with code 1 need the FEN or
    // a file to be examined. In "bench 4 --nnue x" the flag takes no value, so x falls into the
    // place of the lines. Messages ending in "exists; " are deliberately cut there, as only the
    // start is compared.
    std::vector<Case> cases = {
        {"perft", 2, "perft: a depth is needed"},
        {"perft --chess960", 2, "perft: a depth is needed"},
        {"perft 2 " + bad_fen, 1, "perft: the FEN was refused"},
        {"key", 2, "key: a FEN is needed"},
        {"key 8/8/8/8", 1, "key: the FEN was refused"},
        {"fen", 2, "fen: a FEN is needed"},
        {"fen " + bad_fen, 1, "fen: the FEN was refused"},
        {"eval", 2, "eval: a FEN is needed"},
        {"eval --nnue", 2, "eval: a FEN is needed"},
        {"eval --net", 2, "eval: --net needs a net file"},
        {"eval --net '" + notes + "' " + kings, 1, "eval: the net " + notes + " was refused (wrong size: 6 bytes"},
        {"eval --net /no/such.nnue " + kings, 1, "eval: the net /no/such.nnue was refused (no such file)"},
        {"eval " + bad_fen, 1, "eval: the FEN was refused"},
        {"bench 4 --nnue x", 2, "bench: lines (MultiPV) must be 1..256, not 'x'"},
        {"evalbench x", 2, "evalbench: positions must be 1..1000000, not 'x'"},
        {"data", 2, "data: a command is needed (count, validate, print, merge, shuffle, from-pgn)"},
        {"data frobnicate", 2, "data: unknown command 'frobnicate'"},
        {"data count", 2, "data count: a FILE is needed"},
        {"data validate", 2, "data validate: a FILE is needed"},
        {"data print", 2, "data print: a FILE is needed"},
        {"data print --limit 3", 2, "data print: a FILE is needed"},
        {"data print x.bin --limit 0", 2, "data print: --limit must be a whole number 1.."},
        {"data print x.bin --frobnicate", 2, "data print: unknown argument '--frobnicate'"},
        {"data merge out.bin", 2, "data merge: OUT and a FILE are needed"},
        {"data shuffle in.bin", 2, "data shuffle: IN and OUT are needed"},
        {"data shuffle in.bin out.bin extra.bin", 2, "data shuffle: unknown argument 'extra.bin'"},
        {"data shuffle in.bin out.bin --seed x", 2, "data shuffle: --seed must be a whole number"},
        {"data from-pgn out.bin", 2, "data from-pgn: OUT and a PGN file are needed"},
        {"data merge '" + existing + "' '" + existing + "'", 1, "data merge: " + existing + " exists; "},
        {"data shuffle '" + existing + "' '" + existing + "'", 1, "data shuffle: " + existing + " exists; "},
        {"data from-pgn '" + existing + "' '" + notes + "'", 1, "data from-pgn: " + existing + " exists; "},
        {"data count /no/such.bin", 1, "data: cannot open /no/such.bin"},
        {"data validate '" + notes + "'", 1, "data: " + notes + " is not a game data file"},
        {"data print '" + notes + "'", 1, "data: " + notes + " is not a game data file"},
        {"data merge out.bin /no/such.bin", 1, "data: cannot open /no/such.bin"},
        {"data from-pgn out.bin /no/such.pgn", 1, "data: cannot read /no/such.pgn"},
        {"train", 2, "train: --data FILE is needed"},
        {"train --data x.bin", 2, "train: --out NET is needed"},
        {"train --data x.bin --out n.nnue --epochs 0", 2, "train: --epochs must be a whole number 1..100000, not '0'"},
        {"train --data x.bin --out n.nnue --lr", 2, "train: --lr needs a value"},
        {"train --data x.bin --out n.nnue --frobnicate", 2, "train: unknown argument '--frobnicate'"},
        {"train --data /no/such.bin --out n.nnue", 1, "train: cannot open /no/such.bin"},
    };
    if (SYZYGY_IN_BUILD) {
        cases.push_back({"tb", 2, "tb: a folder list and a FEN are needed"});
        cases.push_back({"tb /no/such", 2, "tb: a FEN is needed"});
        // Both the FEN and the folder are bad here, and the FEN must be the one reported. The next
        // row, with a good FEN, reaches the complaint about the folder.
        cases.push_back({"tb /no/such " + bad_fen, 1, "tb: the FEN was refused"});
        cases.push_back({"tb /no/such " + kings, 1, "tb: Syzygy folder /no/such does not exist"});
    }
    for (const Case& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments << ": " << run.errors;
        // Not demanded for code 1, since a refused FEN also puts an "info string" line on standard
        // output.
        if (c.exit_code == 2) {
            EXPECT_EQ(run.output, "") << c.arguments;
        }
        EXPECT_EQ(run.errors.rfind(c.error, 0), 0u) << c.arguments << ": " << run.errors;
        // The first word only: "data merge out.bin" gives "data". For a bare "perft", find returns
        // npos and the whole string is kept.
        const std::string command = c.arguments.substr(0, c.arguments.find(' '));
        std::istringstream lines(run.errors);
        for (std::string line; std::getline(lines, line);) {
            // Indented lines count as the continuation of a usage text. An empty line is neither
            // usage nor a message, so a blank line on standard error fails the check below.
            const bool usage = line.rfind("usage: ", 0) == 0 || line.rfind(' ', 0) == 0;
            // The form with a space lets "data merge: ..." pass for the command "data", and the
            // colon form covers "data: ...". Requiring one or the other keeps a longer word that
            // merely begins with the name from passing.
            EXPECT_TRUE(usage || line.rfind(command + ":", 0) == 0 || line.rfind(command + " ", 0) == 0)
                << c.arguments << ": " << line;
        }
    }
}

}  // namespace
