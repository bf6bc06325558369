// The command loop's pieces in-process: line reading, "setoption" and "position".
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/fen.h"
#include "eval/pawns.h"
#include "search/pool.h"
#include "search/tt.h"
#include "tb/syzygy.h"
#include "uci/go.h"
#include "uci/uci.h"
#include "test_engine.h"

namespace {

// Reads every line of text through read_input_line with a buffer of size bytes.
struct ReadResult {
    // The texts in the order they were read, with the line end already removed by read_input_line.
    std::vector<std::string> lines;
    // Runs parallel to lines: each entry is the status returned with the line of the same index,
    // so a test can tell a whole line from one cut short.
    std::vector<int> statuses;
};

// Wraps the text in an in-memory stream and calls read_input_line until it reports the end of the
// input. The const_cast is harmless because mode "r" only reads. fmemopen may refuse a size of 0;
// the empty result returned then is the same as for a stream without lines.
ReadResult read_all(const std::string& text, int size) {
    ReadResult result;
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!in) return result;
    // Eight bytes more than the reader is told about, filled with '#', so that a write past size
    // lands in memory the test owns and can be detected.
    std::vector<char> buf(size_t(size) + 8, '#');
    for (;;) {
        int status = read_input_line(in, buf.data(), size);
        // The end-of-input status brings no line with it and is not recorded. A last line without
        // a line end is therefore expected first as an ordinary line, and the end only at the call
        // after it.
        if (status == LINE_END_OF_INPUT) break;
        // Index size is the first byte the reader may not touch: a terminator written one place
        // too far would replace the '#' here.
        EXPECT_EQ(buf[size_t(size)], '#') << "wrote past the buffer";
        result.lines.push_back(buf.data());
        result.statuses.push_back(status);
    }
    std::fclose(in);
    return result;
}

// A line end is "\n" with at most one "\r" before it: "x\r\r\n" keeps its first carriage return
// and gives "x\r". A "\r" right before the end of the input is dropped too, so "go\r" gives "go",
// and empty lines are returned as empty strings, not skipped.
TEST(ReadInputLine, LineEndsAndEndOfInput) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"uci\n", {"uci"}},
        {"uci\r\nisready\r\n", {"uci", "isready"}},
        {"a\rb\n", {"a\rb"}},                // a carriage return inside the line stays
        {"quit", {"quit"}},                  // a last line without its line end
        {"go\r", {"go"}},
        {"\n\r\n\n", {"", "", ""}},
        {"x\r\r\n", {"x\r"}},
    };
    for (const Case& c : cases) {
        ReadResult r = read_all(c.text, 64);
        EXPECT_EQ(r.lines, c.lines) << "input: " << c.text;
        for (int status : r.statuses) EXPECT_EQ(status, LINE_READ);
    }
}

// The part that does not fit must be consumed up to the line end, or it would come back as a
// command of its own: after "abcdefghij" is cut to "abcdefg", the next line has to be "short" and
// not "hij".
TEST(ReadInputLine, OverlongLinesKeepTheirStartAndDropTheRest) {
    const int size = 8;  // seven characters and the terminator
    // The boundary from both sides: "abcdefg\r\n" has exactly seven characters and counts as read
    // whole, since its carriage return takes no room from the text, while the eighth character of
    // "abcdefgh\r\n" makes it truncated.
    ReadResult r = read_all("abcdefghij\nshort\nabcdefg\r\nabcdefgh\r\n", size);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"abcdefg", "short", "abcdefg", "abcdefg"}));
    EXPECT_EQ(r.statuses, (std::vector<int>{LINE_TRUNCATED, LINE_READ, LINE_READ, LINE_TRUNCATED}));

    // Three times the real buffer, so dropping the rest takes in more than one further bufferful.
    // Two lines in the result show that the remainder was not handed out in pieces.
    std::string huge(3 * LINE_BUFFER_SIZE, 'y');
    r = read_all(huge + "\nisready\n", LINE_BUFFER_SIZE);
    // Asserted, not just expected, because the checks below index both entries.
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], std::string(LINE_BUFFER_SIZE - 1, 'y'));
    EXPECT_EQ(r.statuses[0], LINE_TRUNCATED);
    EXPECT_EQ(r.lines[1], "isready");
}

// These tests share one engine. Assigning its options replaces the stored values but does not by
// itself resize a table or restart threads, which is why TearDown also calls the setters with the
// default sizes.
class SetOption : public ::testing::Test {
protected:
    void SetUp() override { test_engine().options() = option_defaults(); }
    void TearDown() override {
        // Leave the options, the threads and the table sizes as the engine starts with them.
        test_engine().options() = option_defaults();
        test_engine().set_threads(1);
        test_engine().set_hash(32);
        test_engine().set_pawn_hash(32);
    }

    // Runs the "setoption" text and returns what it printed.
    static std::string run(const char* text) {
        // The capture has to start before the command and be collected after it, and gtest allows
        // one capture of stdout at a time, so calls of run cannot be nested.
        testing::internal::CaptureStdout();
        setoption_command(test_engine(), text);
        return testing::internal::GetCapturedStdout();
    }
};

// The values are spelled out here instead of being taken from option_defaults(), so that a changed
// default shows up as a failure. The last line compares the whole struct with its operator==.
TEST_F(SetOption, DefaultsAreTheAnnouncedOnes) {
    const EngineOptions& o = test_engine().options();
    EXPECT_EQ(o.hash_mb, 32);
    EXPECT_EQ(o.pawn_hash_mb, 32);
    EXPECT_EQ(o.threads, 1);
    EXPECT_FALSE(o.own_book);
    EXPECT_EQ(o.book_file, "CorvinetBookSmall.bin");
    EXPECT_EQ(o.book_move_limit, 128);
    EXPECT_EQ(o.time_buffer, 1000);
    EXPECT_EQ(o.contempt, 0);
    EXPECT_TRUE(o.log_files);
    EXPECT_EQ(o.syzygy_path, "<empty>");
    EXPECT_EQ(o.syzygy_probe_depth, 1);
    EXPECT_TRUE(o.syzygy_rule50);
    EXPECT_EQ(o.syzygy_probe_limit, 7);
    EXPECT_EQ(o.multi_pv, 1);
    EXPECT_FALSE(o.chess960);
    EXPECT_FALSE(o.limit_strength);
    EXPECT_EQ(o.elo, 2850);
    EXPECT_TRUE(option_defaults() == o);
}

// These numbers are read leniently: leading spaces and a plus sign are skipped and reading stops
// at the first character that is no digit, so "   +12xyz" gives 12. A number too large for an int
// ends at INT_MAX or INT_MIN instead of wrapping round.
TEST_F(SetOption, ValuedOptionsAreStoredWithoutRangeTests) {
    struct Case {
        const char* text;
        int32_t EngineOptions::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"name Contempt value 500", &EngineOptions::contempt, 500},
        {"name Contempt value -35", &EngineOptions::contempt, -35},
        {"name Contempt value   +12xyz", &EngineOptions::contempt, 12},
        {"name Contempt value abc", &EngineOptions::contempt, 0},
        {"name Book Move Limit value 7", &EngineOptions::book_move_limit, 7},
        {"name Time Buffer value 250", &EngineOptions::time_buffer, 250},
        {"name Time Buffer value 99999999999999999999", &EngineOptions::time_buffer, INT_MAX},
        {"name Time Buffer value -99999999999999999999", &EngineOptions::time_buffer, INT_MIN},
    };
    for (const Case& c : cases) {
        // Without this reset a value stored by the case before could satisfy the next one.
        test_engine().options() = option_defaults();
        EXPECT_EQ(run(c.text), "") << c.text;
        EXPECT_EQ(test_engine().options().*c.field, c.expected) << c.text;
    }
}

// Every check option takes "true" and "false" in any case; any other value is reported and the
// option keeps its value.
TEST_F(SetOption, CheckValuesInAnyCase) {
    struct Value {
        const char* text;
        int expected;  // 1 on, 0 off, -1 refused
    };
    // Spaces around the word are accepted, but the word must match as a whole: neither the
    // beginning "t" nor the longer "truer" will do, and an empty value is refused like any other
    // wrong one.
    const Value values[] = {
        {"true", 1}, {"True", 1}, {"TRUE", 1}, {"tRuE", 1}, {"  true  ", 1}, {"false", 0}, {"False", 0},
        {"FALSE", 0}, {"t", -1},  {"yes", -1},  {"1", -1},       {"truer", -1}, {"", -1},
    };
    const struct {
        const char* name;
        bool EngineOptions::*field;
    } checks[] = {
        {"OwnBook", &EngineOptions::own_book},
        {"Syzygy50MoveRule", &EngineOptions::syzygy_rule50},
        {"UCI_Chess960", &EngineOptions::chess960},
        {"UCI_LimitStrength", &EngineOptions::limit_strength},
    };
    for (const auto& check : checks) {
        // A build without tablebase support ignores the Syzygy options silently, so neither the
        // new value nor the refusal message could be expected from it.
        if (!SYZYGY_IN_BUILD && std::strncmp(check.name, "Syzygy", 6) == 0) continue;
        for (const Value& v : values) {
            // Both starting values are needed: a refused "yes" must leave true as true and false
            // as false, which a command that wrote either constant would fail for one of the two.
            for (bool before : {false, true}) {
                test_engine().options().*check.field = before;
                const std::string text = std::string("name ") + check.name + " value " + v.text;
                const std::string printed = run(text.c_str());
                if (v.expected < 0) {
                    // The message gives the option's announced name and quotes the value, so an
                    // empty value appears as a pair of quotes with nothing between them.
                    EXPECT_EQ(printed, std::string("info string ") + check.name + " takes true or false, not \"" +
                                           v.text + "\"\n")
                        << text;
                    EXPECT_EQ(test_engine().options().*check.field, before) << text;
                } else {
                    EXPECT_EQ(printed, "") << text;
                    EXPECT_EQ(test_engine().options().*check.field, v.expected == 1) << text;
                }
            }
        }
    }
}

// Names are compared without regard to case, as far as the option's name goes (the rest of the
// line's name is not looked at).
TEST_F(SetOption, NamesInAnyCase) {
    EXPECT_EQ(run("name hash value 64"), "");
    EXPECT_EQ(test_engine().options().hash_mb, 64);
    // The count for 64 MB is the yardstick for the sizes below: 16 MB must give a quarter of it
    // and 32 MB half. This checks that the table was really resized without fixing the size of an
    // entry.
    const uint64_t entries64 = test_engine().table().entry_count;
    EXPECT_EQ(run("name HASH value 16"), "");
    EXPECT_EQ(test_engine().options().hash_mb, 16);
    EXPECT_EQ(test_engine().table().entry_count, entries64 / 4);
    EXPECT_EQ(run("name hAsH value 32"), "");
    EXPECT_EQ(test_engine().table().entry_count, entries64 / 2);

    EXPECT_EQ(run("name multipv value 3"), "");
    EXPECT_EQ(test_engine().options().multi_pv, 3);
    // The refusal uses the option's own spelling, whatever case was typed, and names the value
    // still in force, here the 3 set two lines above.
    EXPECT_EQ(run("name MULTIPV value 0"), "info string MultiPV must be 1 to 256: it stays 3\n");

    EXPECT_EQ(run("name threads value 2"), "");
    EXPECT_EQ(test_engine().options().threads, 2);
    // The option and the pool are checked separately, since storing the number alone would not
    // start a second thread.
    EXPECT_EQ(test_engine().pool().threads(), 2);
    EXPECT_EQ(run("name THREADS value 1"), "");
    EXPECT_EQ(test_engine().pool().threads(), 1);

    // A folder that does not exist is reported, along with the empty table count, yet the path is
    // still stored. A build without tablebases prints nothing and keeps "<empty>".
    EXPECT_EQ(run("name syzygypath value nowhere"), SYZYGY_IN_BUILD ? "info string Syzygy folder nowhere does not exist\n"
                                                                      "info string Syzygy tablebases: 0 WDL and 0 "
                                                                      "DTZ tables, largest 0 pieces\n"
                                                                    : "");
    EXPECT_EQ(test_engine().options().syzygy_path, SYZYGY_IN_BUILD ? "nowhere" : "<empty>");
    EXPECT_EQ(run("name SYZYGYPROBEDEPTH value 5"), "");
    EXPECT_EQ(test_engine().options().syzygy_probe_depth, SYZYGY_IN_BUILD ? 5 : 1);  // a build without tables ignores it
    // Setting the path back to "<empty>" turns the tablebases off without a message, also right
    // after a folder that was not found.
    EXPECT_EQ(run("name syzygypath value <empty>"), "");

    EXPECT_EQ(run("name contempt value 20"), "");
    EXPECT_EQ(test_engine().options().contempt, 20);
    EXPECT_EQ(run("name book move limit value 9"), "");
    EXPECT_EQ(test_engine().options().book_move_limit, 9);
    EXPECT_EQ(run("name uci_elo value 2000"), "");
    EXPECT_EQ(test_engine().options().elo, 2000);
    EXPECT_EQ(run("name uci_chess960 value TRUE"), "");
    EXPECT_TRUE(test_engine().options().chess960);

    // The name only has to start with the option's: the rest of the name is not read.
    EXPECT_EQ(run("name contemptuous value 7"), "");
    EXPECT_EQ(test_engine().options().contempt, 7);
}

TEST_F(SetOption, Chess960IsACheckOffByDefault) {
    EXPECT_FALSE(test_engine().options().chess960);
    setoption_command(test_engine(), "name UCI_Chess960 value true");
    EXPECT_TRUE(test_engine().options().chess960);
    setoption_command(test_engine(), "name UCI_Chess960 value false");
    EXPECT_FALSE(test_engine().options().chess960);
    setoption_command(test_engine(), "name UCI_Chess960");  // no value: nothing changes
    EXPECT_FALSE(test_engine().options().chess960);
}

TEST_F(SetOption, IgnoredLinesChangeNothing) {
    // Each of these fails at a different point: unknown or shortened names ("MultiP" does not
    // reach MultiPV), no space after "name", a misspelt "value", or no value at all.
    const char* ignored[] = {
        "name Ponder value true",
        "name Ponder value false",
        "name ponder value TRUE",
        "name Unknown value 5",
        "",
        "name",
        "value 5",
        "name Contempt",
        "name OwnBook",
        "name Hash",
        "name Book File",
        "nameContempt value 5",
        "name Contempt valu 5",
        "name Syzygy value 3",
        "name MultiP value 3",
    };
    // Values unlike the defaults, so that a line which wrongly reset an option would show: "name
    // Contempt" read as 0 would turn -4 into 0.
    test_engine().options().own_book = true;
    test_engine().options().book_move_limit = 9;
    test_engine().options().time_buffer = 77;
    test_engine().options().contempt = -4;
    // A copy, not a reference, and taken after the four changes above; a reference would follow
    // the engine's options and compare them with themselves.
    const EngineOptions before = test_engine().options();
    for (const char* text : ignored) {
        EXPECT_EQ(run(text), "") << text;
        EXPECT_TRUE(test_engine().options() == before) << text;
    }
}

// The options kept in the engine's state change only their own value.
TEST_F(SetOption, EachOptionChangesOnlyItsOwnValue) {
    struct Case {
        const char* text;
        // A plain function pointer is enough because the lambdas capture nothing; each works on
        // the copy of the options it is given.
        void (*expect)(EngineOptions* o);  // sets in o what the text should have changed
        bool syzygy = false;               // an option of builds with tablebase support only
    };
    // Some values lie outside their range and are expected at the nearest limit: an Elo of 100
    // becomes 1320, a probe limit of 9 becomes 7 and a probe depth of 0 becomes 1. "Clear Hash"
    // acts on the table and changes no option.
    const Case cases[] = {
        {"name Hash value 64", [](EngineOptions* o) { o->hash_mb = 64; }},
        {"name Pawn Hash value 4", [](EngineOptions* o) { o->pawn_hash_mb = 4; }},
        {"name Clear Hash", [](EngineOptions*) {}},
        {"name Book File value other.bin", [](EngineOptions* o) { o->book_file = "other.bin"; }},
        {"name SyzygyProbeLimit value 9", [](EngineOptions* o) { o->syzygy_probe_limit = 7; }, true},
        {"name SyzygyProbeLimit value 3", [](EngineOptions* o) { o->syzygy_probe_limit = 3; }, true},
        {"name SyzygyProbeDepth value 0", [](EngineOptions* o) { o->syzygy_probe_depth = 1; }, true},
        {"name Syzygy50MoveRule value false", [](EngineOptions* o) { o->syzygy_rule50 = false; }, true},
        {"name UCI_Elo value 100", [](EngineOptions* o) { o->elo = 1320; }},
    };
    for (const Case& c : cases) {
        test_engine().options() = option_defaults();
        EngineOptions expected = test_engine().options();
        // Without tablebase support the expected options stay at the defaults for the Syzygy
        // cases, so the same comparison proves that the text was ignored.
        if (SYZYGY_IN_BUILD || !c.syzygy) c.expect(&expected);
        run(c.text);
        // Comparing the whole struct catches a write to a neighbouring option as well as a wrong
        // value in the intended one.
        EXPECT_TRUE(test_engine().options() == expected) << c.text;
    }
}

TEST_F(SetOption, TableOptionsResizeAndClearTheTables) {
    setoption_command(test_engine(), "name Hash value 16");
    uint64_t entries16 = test_engine().table().entry_count;
    setoption_command(test_engine(), "name Hash value 64");
    EXPECT_EQ(test_engine().table().entry_count, 4 * entries16);
    setoption_command(test_engine(), "name Hash value 100");  // rounded down to a power of two
    EXPECT_EQ(test_engine().table().entry_count, 4 * entries16);
    // The option and the table part ways here: the table gets the 16 MB minimum while hash_mb
    // keeps the 8 that was asked for.
    EXPECT_EQ(run("name Hash value 8"), "info string Hash 8 is below the smallest table: using 16 MB\n");
    EXPECT_EQ(test_engine().table().entry_count, entries16);
    EXPECT_EQ(test_engine().options().hash_mb, 8);
    // Gives the refusals below a known state: their messages say "it stays 64", and the table must
    // keep four times the entries of 16 MB.
    setoption_command(test_engine(), "name Hash value 64");

    // Values that are no size: reported, and the table in use stays.
    for (const char* text : {"name Hash value 0", "name Hash value -5", "name Hash value abc", "name Hash value "}) {
        // An unchanged address shows that the table was not freed and allocated anew at the same
        // size, which the entry count alone could not tell.
        TransSlot* before = test_engine().table().entries;
        EXPECT_EQ(run(text), "info string Hash must be 1 or more: it stays 64\n") << text;
        EXPECT_EQ(test_engine().table().entries, before) << text;
        EXPECT_EQ(test_engine().table().entry_count, 4 * entries16) << text;
        EXPECT_EQ(test_engine().options().hash_mb, 64) << text;
    }
    // A size the machine cannot provide: reported, and the table and the value in use stay.
    EXPECT_EQ(run("name Hash value 2147483647"), "info string Not enough memory to allocate transposition table.\n");
    EXPECT_EQ(test_engine().table().entry_count, 4 * entries16);
    EXPECT_EQ(test_engine().options().hash_mb, 64);

    setoption_command(test_engine(), "name Pawn Hash value 4");
    uint64_t pawn_entries4 = pawn_table_entries(&test_engine().main_thread().eval_tables.pawns);
    setoption_command(test_engine(), "name Pawn Hash value 16");
    EXPECT_EQ(pawn_table_entries(&test_engine().main_thread().eval_tables.pawns), 4 * pawn_entries4);

    // Starting a search and storing an entry move the age and the written count off their cleared
    // values; the two checks before the command make sure there is something to clear. A cleared
    // table has a written count of 1, not 0.
    tt_new_search(&test_engine().table());
    tt_store(&test_engine().table(), 0x123456789ABCDEF0ULL, 0, 5, -100, 100);
    EXPECT_GT(test_engine().table().written_count, 1u);
    EXPECT_NE(test_engine().table().current_age, 0);
    setoption_command(test_engine(), "name Clear Hash");
    EXPECT_EQ(test_engine().table().written_count, 1u);
    EXPECT_EQ(test_engine().table().current_age, 0);
}

// The command works on the loop's own position, test_session().position.
class PositionCommand : public ::testing::Test {
protected:
    // gtest runs this once, before the first SetUp of the suite, so the tables exist by the time
    // SetUp plays its "startpos" command.
    static void SetUpTestSuite() { build_static_tables(); }
    // The session's position outlives each test, so every test starts by putting it back to the
    // start position.
    void SetUp() override { position_command(test_session(), "startpos"); }

    // Runs the command and returns what it printed.
    static std::string run(const char* text) {
        testing::internal::CaptureStdout();
        position_command(test_session(), text);
        return testing::internal::GetCapturedStdout();
    }

    // Expects test_session().position to be the position of fen as far as the board, the side, the
    // rights, the en passant square, the keys and the fifty-move counter go.
    static void expect_position(const char* fen, const std::string& context) {
        // One static object serves all calls; read_fen sets it up afresh each time.
        static Position expected;
        // A failed ASSERT leaves only this helper, not the test that called it, and gtest allows
        // it here because the function returns void.
        ASSERT_TRUE(read_fen(&expected, fen)) << fen;
        // The expected FEN goes through write_fen as well, so the comparison is between two texts
        // by the same writer and does not depend on how the case spelled its FEN.
        std::string expected_fen = write_fen(&expected).text;
        EXPECT_EQ(write_fen(&test_session().position).text, expected_fen) << context;
        // The keys of the played position are compared with those of a position freshly read from
        // a FEN, so an error made while playing moves, such as a castling right left in the key,
        // shows up here.
        EXPECT_EQ(test_session().position.key, expected.key) << context;
        EXPECT_EQ(test_session().position.pawn_key, expected.pawn_key) << context;
        EXPECT_EQ(test_session().position.fifty, expected.fifty) << context;
        // key_count is the index of the newest entry, not the number of entries: the current
        // position's key is in the history too, at index 0 when no move has been added since it
        // was restarted.
        EXPECT_EQ(test_session().position.key_history[test_session().position.key_count], test_session().position.key) << context;
    }
};

TEST_F(PositionCommand, SetsUpAndPlaysMoves) {
    const char* KING_TAKEN = "info string FEN Error: the side to move can take the king\n";
    const char* SHORT_RANK = "info string FEN Error: fewer than 8 squares on a rank\n";
    struct Case {
        const char* command;
        const char* fen;
        const char* output;
    };
    // The first illegal move is reported and ends the list, while the moves before it stand: after
    // "e2e5" the legal "e2e4" is not played. A move must match as a whole word, so
    // "e2e4xxxxxxxxxxxx" is illegal and is printed back in full.
    const Case cases[] = {
        {"startpos", START_FEN, ""},
        {"  startpos   moves   e2e4  e7e5 ", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", ""},
        {"startpos moves e2e4 e7e5 e1e2 xx g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR b kq - 1 3",
         "info string Illegal move: xx\n"},
        {"startpos moves e2e5 e2e4", START_FEN, "info string Illegal move: e2e5\n"},
        {"startpos moves e2e4xxxxxxxxxxxx e2e4", START_FEN, "info string Illegal move: e2e4xxxxxxxxxxxx\n"},
        {"fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - moves e2e4",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", ""},
        {"fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8r", "R3k3/8/8/8/8/8/8/4K3 b - - 0 1", ""},
        {"fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8", "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2", ""},
        {"fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", ""},
        // Neither startpos nor fen: the moves are played on the current position.
        {"moves d2d4", "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", ""},
        {"", START_FEN, ""},
        // A refused FEN keeps the previous position, and its moves are not played.
        {"fen rnbqkbnr/pppppppp/8/8/9/8/PPPPPPPP/RNBQKBNR w KQkq - moves e2e4", START_FEN,
         "info string FEN Error 1!\n"},
        // So does a board with a rank of fewer than eight squares (the first found by fuzzing, which
        // also has its kings side by side and stray bytes after the side to move).
        {"fen 8/2p5/2p4/KP5r/1k/8/4P1P1/8 w\xff\xff\xff\xff\x04", START_FEN, SHORT_RANK},
        {"fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1 moves e2e4", START_FEN, SHORT_RANK},
        // And a position whose side to move could take the king.
        {"fen 8/2p5/2p5/KP5r/1k6/8/4P1P1/8 w\xff\xff\xff\xff\x04", START_FEN, KING_TAKEN},
        {"fen k7/8/1N6/8/8/8/8/K7 w - - 0 1 moves b6a8", START_FEN, KING_TAKEN},
        {"fen 8/8/8/3k4/8/8/8/3QK3 w - - 0 1", START_FEN, KING_TAKEN},
        {"fen 8/8/8/8/8/8/1p6/K1k5 b - - 0 1", START_FEN, KING_TAKEN},
        {"fen k6R/8/8/8/8/8/8/K7 b - - 0 1", "k6R/8/8/8/8/8/8/K7 b - - 0 1", ""},  // in check to move
    };
    for (const Case& c : cases) {
        // Makes START_FEN the previous position for the refused FENs, and the current one for the
        // commands that name neither startpos nor fen.
        position_command(test_session(), "startpos");
        EXPECT_EQ(run(c.command), c.output) << c.command;
        expect_position(c.fen, c.command);
    }
}

// The history only needs to reach back to the last irreversible move, because no earlier position
// can occur again after it.
TEST_F(PositionCommand, KeyHistoryRestartsAfterIrreversibleMoves) {
    // Knights out and back: the start position repeats within the history.
    run("startpos moves g1f3 g8f6 f3g1 f6g8");
    // Four knight moves fill the indices 1 to 4 after the start position at index 0, so entries 0
    // and 4 hold the same key. The draw is reported at this second occurrence already, without
    // waiting for a third.
    EXPECT_EQ(test_session().position.key_count, 4);
    EXPECT_EQ(test_session().position.key_history[0], test_session().position.key);
    EXPECT_EQ(is_draw_by_rule(&test_session().position), 1);

    // A pawn move restarts the history at the position after it.
    run("startpos moves g1f3 g8f6 f3g1 f6g8 e2e4");
    EXPECT_EQ(test_session().position.key_count, 0);
    EXPECT_EQ(test_session().position.key_history[0], test_session().position.key);
    // The count goes 1, 2 for the knights, back to 0 for the pawn move and to 1 for b8c6; the
    // fifty-move counter follows the same course.
    run("startpos moves g1f3 g8f6 e2e4 b8c6");
    EXPECT_EQ(test_session().position.key_count, 1);
    EXPECT_EQ(test_session().position.fifty, 1);
}

TEST_F(PositionCommand, Chess960CastlingIsTheKingTakingItsRook) {
    // The option decides how the position command reads both castling moves and castling rights,
    // so it has to be set before the first case.
    setoption_command(test_engine(), "name UCI_Chess960 value true");
    struct Case {
        const char* command;
        const char* fen;  // read by the Chess960 rules
        const char* output;
    };
    // Castling is written as the king's square and its rook's, and the pieces still end on the
    // usual squares: e1h1 puts the king on g1 and the rook on f1, g1b1 puts them on c1 and d1.
    // With the king already on g1, g1h1 moves just the rook. The ordinary e1g1 is refused and
    // leaves the moves before it played.
    const Case cases[] = {
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4", ""},
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
         "info string Illegal move: e1g1\n"},
        {"fen r5kr/8/8/8/8/8/8/R5KR b HAha - 0 1 moves g8h8 g1h1", "r4rk1/8/8/8/8/8/8/R4RK1 b - - 2 2", ""},
        {"fen 1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1 moves g1b1", "1r4kr/8/8/8/8/8/8/2KR3R b kq - 1 1", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.command), c.output) << c.command;
        static Position expected;
        // The third argument makes read_fen use the Chess960 rules, under which "kq" in the last
        // case means the rooks on b8 and h8, though the king stands on g8.
        ASSERT_TRUE(read_fen(&expected, c.fen, 1)) << c.fen;
        EXPECT_STREQ(write_fen(&test_session().position).text, write_fen(&expected).text) << c.command;
        EXPECT_EQ(test_session().position.key, expected.key) << c.command;
    }
    // This fixture resets the position but not the options, so the test turns Chess960 off itself;
    // the check below and later tests count on the standard rules.
    setoption_command(test_engine(), "name UCI_Chess960 value false");
    run("fen r5kr/8/8/8/8/8/8/R5KR b HAha - 0 1");
    EXPECT_EQ(test_session().position.castle, 0);  // file letters are no rights in standard chess
}

}  // namespace
