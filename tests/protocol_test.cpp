// The engine as a GUI sees it: start-up banner, replies, silence where the protocol wants
// silence, robustness against malformed lines, and the exit paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_process.h"
#include "source_tree_support.h"
#include "tb/syzygy.h"

namespace {

// Drives the built engine as a separate process over its input and output pipes and compares what
// it prints line by line. The fixture starts a fresh engine for each test and reads the two banner
// lines first, so later reads begin with replies. Most checks go through expect_reply, whose
// closing "isready" marks where a command's output ends, so silence can be tested without waiting
// for a timeout. The exit tests instead send "quit" or close the input, wait for exit code 0, and
// only then read the log file.
constexpr int TIMEOUT_MS = 10000;
// The engine's name with its version (the file VERSION), as "id name" and the banner give it.
const std::string ENGINE_NAME = "Corvinet " + engine_version();

// The reply of a build with tablebase support, line for line; a build without it leaves out the
// Syzygy options' lines (uci_reply_of_build).
const std::vector<std::string> UCI_REPLY = {
    "id name " + ENGINE_NAME,
    "id author Brenwick & Tamsory",
    "option name Hash type spin min 1 max 4096 default 32",
    "option name Pawn Hash type spin min 1 max 128 default 32",
    "option name Clear Hash type button",
    "option name Threads type spin min 1 max 256 default 1",
    "option name Ponder type check default false",
    "option name OwnBook type check default false",
    "option name Book File type string default CorvinetBookSmall.bin",
    "option name Book Move Limit type spin min 0 max 256 default 128",
    "option name Time Buffer type spin min 0 max 10000 default 1000",
    "option name Contempt type spin min -100 max 100 default 0",
    "option name Log Files type check default true",
    "option name SyzygyPath type string default <empty>",
    "option name SyzygyProbeDepth type spin min 1 max 100 default 1",
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyProbeLimit type spin min 0 max 7 default 7",
    "option name MultiPV type spin min 1 max 256 default 1",
    "option name UCI_Chess960 type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin min 1320 max 2850 default 2850",
    "option name Use NNUE type check default false",
    "option name EvalFile type string default <built-in>",
    "uciok",
};

std::vector<std::string> uci_reply_of_build() {
    std::vector<std::string> reply;
    // find() gives 0 only when the line begins with the prefix, so lines holding it elsewhere or
    // not at all are kept. The one prefix covers SyzygyPath, SyzygyProbeDepth, Syzygy50MoveRule
    // and SyzygyProbeLimit.
    for (const std::string& line : UCI_REPLY)
        if (SYZYGY_IN_BUILD || line.find("option name Syzygy") != 0) reply.push_back(line);
    return reply;
}

class Protocol : public ::testing::Test {
protected:
    EngineProcess engine;

    // A failed assertion here skips the test body, but TearDown still runs. Both banner lines must
    // be consumed, or they would turn up in the first reply compared.
    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine, CORVINET_ENGINE_PATH));
        std::string line;
        ASSERT_TRUE(engine_read_line(&engine, &line, TIMEOUT_MS));
        ASSERT_EQ(line, ENGINE_NAME + " by Brenwick & Tamsory");
        ASSERT_TRUE(engine_read_line(&engine, &line, TIMEOUT_MS));
        ASSERT_EQ(line, "Use Universal Chess Interface(UCI) commands");
    }

    // Also runs after tests that have already waited for the engine's exit or closed its pipes, so
    // engine_stop has to cope with a process that is gone.
    void TearDown() override { engine_stop(&engine); }

    // Sends command and then "isready", and expects reply followed by "readyok". Lines are read
    // until as many "readyok" lines have come as the expected lines hold, so a command that
    // itself answers "readyok" is told apart from the closing one.
    void expect_reply(const std::string& command, const std::vector<std::string>& reply) {
        std::vector<std::string> expected = reply;
        expected.push_back("readyok");
        // A fatal assertion in this helper leaves only the helper; the calling test goes on with
        // its next line.
        ASSERT_TRUE(engine_send(&engine, command));
        ASSERT_TRUE(engine_send(&engine, "isready"));
        std::vector<std::string> seen;
        // For the command "isready" the expected lines hold two "readyok", so two reads are made,
        // both adding to seen. The count is at least 1 because of the closing line. After a
        // timeout the loop stops, and the comparison below shows what did arrive.
        for (size_t n = std::count(expected.begin(), expected.end(), "readyok"); n > 0; n--)
            if (!engine_read_until(&engine, "readyok", TIMEOUT_MS, &seen)) break;
        // The cut to 60 characters keeps the overlong commands, up to 200000 characters, out of
        // the failure message.
        EXPECT_EQ(seen, expected) << "after: " << command.substr(0, 60);
    }
};

TEST_F(Protocol, UciAndUciokGetTheIdentificationAndOptionLines) {
    expect_reply("uci", uci_reply_of_build());
    expect_reply("uciok", uci_reply_of_build());
}

TEST_F(Protocol, MultiPvOutsideItsRangeIsRefusedAndTheValueKept) {
    const char* kept_one = "info string MultiPV must be 1 to 256: it stays 1";
    // The empty value leaves a command ending in "value " with nothing after it, which is refused
    // like a number out of range.
    for (const char* value : {"0", "257", "-3", "many", ""})
        expect_reply(std::string("setoption name MultiPV value ") + value, {kept_one});
    expect_reply("setoption name MultiPV value 256", {});
    // A value other than the default is set first, so the next refusal shows that the last
    // accepted value is kept: it names 4, not 1.
    expect_reply("setoption name MultiPV value 4", {});
    expect_reply("setoption name MultiPV value 1000", {"info string MultiPV must be 1 to 256: it stays 4"});
}

// Option names and check values in any case, as GUIs send them.
TEST_F(Protocol, OptionNamesAndCheckValuesInAnyCase) {
    expect_reply("setoption name multipv value 3", {});
    // The refusal doubles as a way to read the option back: "it stays 3" proves that the
    // lower-case name above did set it.
    expect_reply("setoption name MULTIPV value 0", {"info string MultiPV must be 1 to 256: it stays 3"});
    // Out-of-range values are not treated alike: Threads moves to the nearest limit, 0 becoming 1,
    // while Hash below keeps its old value, here the default 32.
    expect_reply("setoption name threads value 0", {"info string Threads 0 is outside 1..256: using 1"});
    expect_reply("setoption name THREADS value 2", {});
    expect_reply("setoption name hash value 0", {"info string Hash must be 1 or more: it stays 32"});
    if (SYZYGY_IN_BUILD) {
        expect_reply("setoption name syzygypath value /nowhere",
                     {"info string Syzygy folder /nowhere does not exist",
                      "info string Syzygy tablebases: 0 WDL and 0 DTZ tables, largest 0 pieces"});
    } else {
        expect_reply("setoption name syzygypath value /nowhere", {});  // no such option: ignored
    }
    expect_reply("setoption name uci_elo value 9999", {"info string UCI_Elo 9999 is outside 1320..2850: using 2850"});
    expect_reply("setoption name ownbook value TRUE", {});
    expect_reply("setoption name OwnBook value maybe", {"info string OwnBook takes true or false, not \"maybe\""});
}

TEST_F(Protocol, IsreadyAndUnknownCommands) {
    expect_reply("isready", {"readyok"});
    // Command words, unlike option names, are matched in exact case and from the first character,
    // so "Uci" and " uci" are unknown. An empty line gets the same answer.
    for (const char* command : {"hello", "", "Uci", " uci", "ucx", "positio"})
        expect_reply(command, {"info string Unknown UCI command."});
}

TEST_F(Protocol, CommandsWithoutReplyPrintNothing) {
    const char* silent[] = {
        "ucinewgame",
        "debug on",
        "stop",
        "testloop",
        "position",
        "position startpos",
        "setoption name Contempt value 20",
        "setoption name Ponder value true",
        "setoption name Clear Hash",
        "setoption name Nonsense value 3",
        // Lines with a part missing are ignored.
        "setoption",
        "setoption ",
        "setoption name",
        "setoption value 5",
        "setoption name Hash",
        "setoption name Contempt",
        "setoption name Book File",
        "setoption namevalue",
    };
    // One engine takes all these commands in turn, so options set by earlier entries stay set for
    // later ones.
    for (const char* command : silent) expect_reply(command, {});
}

TEST_F(Protocol, UciEloOutsideItsRangeIsClampedWithANote) {
    struct Case {
        const char* command;
        std::vector<std::string> reply;
    };
    // Both limits are accepted without a note, and one step past the upper one, 2851, is clamped.
    // 99999999999 does not fit in 32 bits and is reported as 2147483647, the largest int, before
    // being clamped to 2850. A command without a value changes nothing and prints nothing.
    const Case cases[] = {
        {"setoption name UCI_Elo value 1000", {"info string UCI_Elo 1000 is outside 1320..2850: using 1320"}},
        {"setoption name UCI_Elo value -7", {"info string UCI_Elo -7 is outside 1320..2850: using 1320"}},
        {"setoption name UCI_Elo value 2851", {"info string UCI_Elo 2851 is outside 1320..2850: using 2850"}},
        {"setoption name UCI_Elo value 99999999999", {"info string UCI_Elo 2147483647 is outside 1320..2850: using 2850"}},
        {"setoption name UCI_Elo value 1320", {}},
        {"setoption name UCI_Elo value 2000", {}},
        {"setoption name UCI_Elo value 2850", {}},
        {"setoption name UCI_Elo", {}},
        {"setoption name UCI_LimitStrength value true", {}},
        {"setoption name UCI_LimitStrength value false", {}},
    };
    for (const Case& c : cases) expect_reply(c.command, c.reply);
}

TEST_F(Protocol, FenErrorsAreReportedOnTheirOwnLineAndTheEngineGoesOn) {
    struct Case {
        const char* command;
        const char* message;
    };
    // The first two boards have an impossible digit, 9 or 0, as their fourth rank; the third has a
    // valid board but "x" as the side to move.
    const Case cases[] = {
        {"position fen rnbqkbnr/pppppppp/8/8/9/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "info string FEN Error 1!"},
        {"position fen rnbqkbnr/pppppppp/8/8/0/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "info string FEN Error 1!"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", "info string FEN Error: x"},
    };
    for (const Case& c : cases) {
        expect_reply(c.command, {c.message});
        // The full "uci" reply after each error shows that the engine still answers and that no
        // part of the message spills into later output.
        expect_reply("uci", uci_reply_of_build());
    }
}

TEST_F(Protocol, OverlongLinesAreReadInPiecesAndTheRestIsDropped) {
    // Only the first 65535 characters of a line count; the rest of that line is not taken
    // for a command of its own.
    expect_reply(std::string(70000, 'x'), {"info string Unknown UCI command."});
    // The kept part still begins with "isready" and is answered as that command, the x's after it
    // being ignored.
    expect_reply("isready" + std::string(70000, 'x'), {"readyok"});
    // The "uci" lies beyond the limit. Were the rest of the line read as a new command, the
    // identification lines would appear here.
    expect_reply(std::string(200000, ' ') + "uci", {"info string Unknown UCI command."});
    // The text before the file name takes 31 characters, so 65504 of the 70000 b's fall within the
    // limit.
    expect_reply("setoption name Book File value " + std::string(70000, 'b'), {});
}

TEST_F(Protocol, OverlongMoveTokensAreIllegal) {
    std::string token(40, 'e');
    // The message repeats the token in full, and the legal e2e4 after it adds no second line.
    expect_reply("position startpos moves " + token + " e2e4", {"info string Illegal move: " + token});
    // The token begins with a legal move, so this fails if only its first four characters are
    // looked at.
    expect_reply("position startpos moves e2e4xxxxxxxxxxxx", {"info string Illegal move: e2e4xxxxxxxxxxxx"});
}

TEST_F(Protocol, QuitExitsCleanlyAndTheLogHoldsTheCommands) {
    expect_reply("uci", uci_reply_of_build());
    ASSERT_TRUE(engine_send(&engine, "quit"));
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    std::string line;
    // expect_reply has already read everything up to its "readyok", so a line here could only come
    // from "quit".
    EXPECT_FALSE(engine_read_line(&engine, &line, TIMEOUT_MS)) << "unexpected output: " << line;
    std::string log = engine_read_file(&engine, "logfile.txt");
    // rfind with position 0 tests only the start of the text, so the banner must be the first
    // thing in the log.
    EXPECT_EQ(log.rfind(ENGINE_NAME + " by Brenwick & Tamsory\n", 0), 0u);
    for (const std::string& entry : {"\nCommand: uci\nid name " + ENGINE_NAME + "\n",
                                     std::string("\nCommand: isready\nreadyok\n"), std::string("\nCommand: quit\n")})
        EXPECT_NE(log.find(entry), std::string::npos) << entry;
}

TEST_F(Protocol, EndOfInputExitsLikeQuitAndCarriageReturnsBelongToTheLineEnd) {
    // If the carriage return stayed in the line, the last move would be "e7e5\r" and could draw an
    // illegal move message.
    expect_reply("position startpos moves e2e4 e7e5\r", {});
    ASSERT_TRUE(engine_send(&engine, "isready\r"));
    ASSERT_TRUE(engine_send(&engine, "setoption name Contempt value 3\r"));
    ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS));
    engine_close_input(&engine);
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    std::string log = engine_read_file(&engine, "logfile.txt");
    EXPECT_NE(log.find("\nCommand: isready\nreadyok\n"), std::string::npos);
    EXPECT_NE(log.find("\nCommand: setoption name Contempt value 3\n"), std::string::npos);
    // No "quit" was sent: the engine logs one itself when its input ends.
    EXPECT_NE(log.find("\nCommand: quit\n"), std::string::npos);
    EXPECT_EQ(log.find('\r'), std::string::npos);
}

TEST_F(Protocol, EndOfInputInTheMiddleOfALineStillExitsCleanly) {
    ASSERT_TRUE(engine_send(&engine, "isready"));
    ASSERT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS));
    std::string partial = "setoption name Conte";
    // Written straight to the pipe, because the line must reach the engine without a newline at
    // its end.
    ASSERT_EQ(write(engine.to_engine, partial.data(), partial.size()), ssize_t(partial.size()));
    engine_close_input(&engine);
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    // The unfinished line is still logged as a command of its own, with its line end added.
    EXPECT_NE(engine_read_file(&engine, "logfile.txt").find("\nCommand: setoption name Conte\n"),
              std::string::npos);
}

TEST_F(Protocol, AControllerThatClosesBothPipesStillGetsExitCodeZero) {
    // With the reading end closed, the engine's replies go to a pipe without a reader. That raises
    // SIGPIPE, which by default kills the writer, so exit code 0 requires the engine to withstand
    // it.
    close(engine.from_engine);
    // The descriptor's number may be reused once closed, so it is cleared to keep TearDown from
    // closing it again.
    engine.from_engine = -1;
    ASSERT_TRUE(engine_send(&engine, "uci"));
    ASSERT_TRUE(engine_send(&engine, "isready"));
    engine_close_input(&engine);
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    // The log holds "readyok" although nobody could read it, so logging does not depend on the
    // output pipe.
    EXPECT_NE(engine_read_file(&engine, "logfile.txt").find("\nCommand: isready\nreadyok\nCommand: quit\n"),
              std::string::npos);
}

}  // namespace
