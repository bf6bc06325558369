// "genfens N seed S book <None|file>": its arguments, the openings it prints through the built
// engine (run as OpenBench runs it, the commands given as arguments), their repeatability and the
// weight of every bit of the seed.
#include <gtest/gtest.h>

#include <cinttypes>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/fen.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "search/pool.h"
#include "search/strength.h"
#include "tool_run_support.h"
#include "uci/genfens.h"
#include "uci/uci.h"
#include "util/random.h"

namespace {

const std::string GENFENS_PREFIX = "info string genfens ";
const std::string GENFENS_NOTE = "info string genfens: ";

// The FENs of the "info string genfens <FEN>" lines of a run, in order.
std::vector<std::string> genfens_lines(const ToolRun& run) {
    std::vector<std::string> fens;
    for (const std::string& line : run.lines)
        if (line.rfind(GENFENS_PREFIX, 0) == 0) fens.push_back(line.substr(GENFENS_PREFIX.size()));
    return fens;
}

// The lines of a run that start with prefix.
std::vector<std::string> lines_starting(const ToolRun& run, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : run.lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

ToolRun run_engine(const std::string& arguments) { return run_program(CORVINET_ENGINE_PATH, arguments); }

std::string seed_text(uint64_t seed) { return std::to_string(seed); }

// The first fault of an opening FEN, or "": six fields, read back by the engine, the side not to
// move not in check, a legal move to play and no draw by rule.
std::string opening_fault(const std::string& fen, bool chess960) {
    std::vector<std::string> fields;
    for (size_t at = 0; at < fen.size();) {
        const size_t blank = fen.find(' ', at);
        fields.push_back(fen.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
        if (blank == std::string::npos) break;
        at = blank + 1;
    }
    if (fields.size() != 6) return "not six fields";
    for (int i : {4, 5})
        if (fields[size_t(i)].empty() || fields[size_t(i)].find_first_not_of("0123456789") != std::string::npos)
            return "field " + std::to_string(i + 1) + " is not a number";
    Position pos;
    if (!read_fen(&pos, fen.c_str(), chess960)) return "refused by read_fen";
    if (is_attacked(&pos, pos.occupied, pos.king_sq[pos.side ^ 1], pos.side)) return "the king can be taken";
    MoveList list;
    gen_legal(&pos, &list, 1);
    if (list.count == 0) return "no legal move";
    if (is_draw_by_rule(&pos)) return "drawn by rule";
    return "";
}

TEST(GenfensArguments, ParsedOrRefusedWithTheReason) {
    struct Case {
        const char* text;
        bool accepted;
        uint64_t count;
        uint64_t seed;
        const char* book;
        const char* reason;  // part of the message when refused
    };
    const Case cases[] = {
        {"20 seed 1 book None", true, 20, 1, "", ""},
        {"1 seed 0", true, 1, 0, "", ""},
        {"3 book books/x.epd seed 9", true, 3, 9, "books/x.epd", ""},
        {"  7   seed  42  book  none ", true, 7, 42, "", ""},
        {"1000000 seed 18446744073709551615 book None", true, 1000000, UINT64_MAX, "", ""},
        {"5 seed 9223372036854775808 book b.epd", true, 5, 9223372036854775808ull, "b.epd", ""},
        {"", false, 0, 0, "", "N must be"},
        {"seed 1 book None", false, 0, 0, "", "N must be"},
        {"0 seed 1 book None", false, 0, 0, "", "N must be"},
        {"1000001 seed 1", false, 0, 0, "", "N must be"},
        {"99999999999999999999999 seed 1", false, 0, 0, "", "N must be"},
        {"-5 seed 1", false, 0, 0, "", "N must be"},
        {"5x seed 1", false, 0, 0, "", "N must be"},
        {"5", false, 0, 0, "", "a seed is needed"},
        {"5 book None", false, 0, 0, "", "a seed is needed"},
        {"5 seed", false, 0, 0, "", "the seed must be"},
        {"5 seed abc", false, 0, 0, "", "the seed must be"},
        {"5 seed -1", false, 0, 0, "", "the seed must be"},
        {"5 seed 1.5", false, 0, 0, "", "the seed must be"},
        {"5 seed 0x10", false, 0, 0, "", "the seed must be"},
        {"5 seed 18446744073709551616", false, 0, 0, "", "the seed must be"},
        {"5 seed 184467440737095516150", false, 0, 0, "", "the seed must be"},
        {"5 seed 1 book", false, 0, 0, "", "book needs"},
        {"5 seed 1 seed 2", false, 0, 0, "", "unexpected 'seed'"},
        {"5 seed 1 nodes 100", false, 0, 0, "", "unexpected 'nodes'"},
    };
    for (const Case& c : cases) {
        GenfensRequest request;
        std::string error;
        const bool accepted = parse_genfens(c.text, &request, &error);
        EXPECT_EQ(accepted, c.accepted) << "'" << c.text << "': " << error;
        if (accepted && c.accepted) {
            EXPECT_EQ(request.count, c.count) << c.text;
            EXPECT_EQ(request.seed, c.seed) << c.text;
            EXPECT_EQ(request.book, c.book) << c.text;
        } else if (!accepted) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << "'" << c.text << "': " << error;
        }
    }
}

TEST(GenfensFen, MoveNumberCountsFromTheStartOfTheLine) {
    struct Case {
        const char* fen;
        int plies;
        const char* expected;
    };
    const Case cases[] = {
        {START_FEN, 0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        // 1. e4 e5 2. Nf3: Black to move at move 2, the knight's move on the halfmove clock.
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", 3,
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
        // Eight plies from a White start: White's fifth move.
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 9", 8,
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 5"},
        // A line that began with Black to move: one ply later White plays move 2.
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 7", 1, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 2"},
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 7", 0, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"},
    };
    build_static_tables();
    for (const Case& c : cases) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, c.fen)) << c.fen;
        EXPECT_EQ(genfens_fen(&pos, c.plies), c.expected) << c.fen;
    }
}

// The generator behind the openings: a change of any one bit of the seed changes the stream.
TEST(GenfensSeed, EveryBitOfTheSeedChangesTheRandomStream) {
    const uint64_t base = 0x0123456789abcdefull;
    std::set<uint64_t> first_words;
    first_words.insert(GameRandom(base, 0).next());
    for (int bit = 0; bit < 64; bit++) first_words.insert(GameRandom(base ^ (uint64_t(1) << bit), 0).next());
    EXPECT_EQ(first_words.size(), 65u);
}

TEST(Genfens, PrintsNLegalSixFieldOpeningsAndEnds) {
    const ToolRun run = run_engine("'genfens 12 seed 7 book None' quit");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    const std::vector<std::string> fens = genfens_lines(run);
    ASSERT_EQ(fens.size(), 12u) << run.output;
    EXPECT_TRUE(lines_starting(run, GENFENS_NOTE).empty()) << run.output;
    std::set<std::string> distinct(fens.begin(), fens.end());
    EXPECT_EQ(distinct.size(), fens.size());
    build_static_tables();
    for (const std::string& fen : fens) {
        EXPECT_EQ(opening_fault(fen, false), "") << fen;
        // Eight random plies from the start: White plays move 5.
        EXPECT_NE(fen.find(" w "), std::string::npos) << fen;
        EXPECT_EQ(fen.substr(fen.size() - 2), " 5") << fen;
    }
}

// One process runs genfens for several seeds in turn (every run starts from cleared tables, as a
// fresh engine does): the same seed gives the same openings, a seed with any one bit changed
// other openings. Helper threads, limited strength and several lines do not change them.
TEST(Genfens, SameSeedSameOpeningsAndEveryBitOfTheSeedCounts) {
    const uint64_t base = 0x8000000000000001ull;
    const int bits[] = {0, 1, 31, 32, 62, 63};
    std::string arguments = "'genfens 3 seed " + seed_text(base) + " book None'";
    for (int bit : bits) arguments += " 'genfens 3 seed " + seed_text(base ^ (uint64_t(1) << bit)) + "'";
    arguments += " 'genfens 3 seed " + seed_text(base) + " book None'";
    arguments += " 'setoption name Threads value 2' 'setoption name UCI_LimitStrength value true'";
    arguments += " 'setoption name UCI_Elo value 1500' 'setoption name MultiPV value 2'";
    arguments += " 'genfens 3 seed " + seed_text(base) + "' quit";
    const ToolRun run = run_engine(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    const std::vector<std::string> fens = genfens_lines(run);
    const size_t runs = std::size(bits) + 3;
    ASSERT_EQ(fens.size(), 3 * runs) << run.output;
    auto run_fens = [&](size_t index) {
        return std::vector<std::string>(fens.begin() + long(3 * index), fens.begin() + long(3 * index + 3));
    };
    const std::vector<std::string> first = run_fens(0);
    for (size_t i = 1; i <= std::size(bits); i++)
        EXPECT_NE(run_fens(i), first) << "bit " << bits[i - 1] << " of the seed changes nothing";
    EXPECT_EQ(run_fens(std::size(bits) + 1), first) << "the same seed again";
    EXPECT_EQ(run_fens(std::size(bits) + 2), first) << "with Threads 2, limited strength and MultiPV 2";
}

// In this process, as the command loop runs it: genfens searches on an engine of its own, so the
// session's options and helper threads are as they were.
TEST(GenfensCommand, LeavesTheOptionsAndThreadsAsTheyWere) {
    build_static_tables();
    UciSession session;
    const char* const settings[] = {
        "setoption name MultiPV value 3",        "setoption name Contempt value 20",
        "setoption name OwnBook value true",     "setoption name Threads value 2",
        "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1500",
    };
    for (const char* line : settings) ASSERT_EQ(run_command(session, line), 1) << line;
    const EngineOptions before = session.engine.options();
    ASSERT_EQ(session.engine.pool().helpers_count(), 1);
    ASSERT_TRUE(strength_search_wanted(session.engine.options()));

    testing::internal::CaptureStdout();
    EXPECT_EQ(run_command(session, "genfens 2 seed 5 book None"), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = printed.find(GENFENS_PREFIX); at != std::string::npos; at = printed.find(GENFENS_PREFIX, at + 1))
        lines++;
    EXPECT_EQ(lines, 2u) << printed;
    EXPECT_EQ(printed.find("info depth"), std::string::npos) << "the searches printed: " << printed;

    EXPECT_TRUE(session.engine.options() == before);
    EXPECT_EQ(session.engine.pool().helpers_count(), 1);
    EXPECT_TRUE(strength_search_wanted(session.engine.options()));
}

TEST(Genfens, SeedsApartGiveOtherOpeningsInSeparateProcesses) {
    const ToolRun a = run_engine("'genfens 4 seed 18446744073709551615 book None' quit");
    const ToolRun b = run_engine("'genfens 4 seed 18446744073709551615 book None' quit");
    const ToolRun c = run_engine("'genfens 4 seed 9223372036854775807 book None' quit");
    ASSERT_EQ(genfens_lines(a).size(), 4u) << a.output;
    EXPECT_EQ(genfens_lines(a), genfens_lines(b));
    EXPECT_NE(genfens_lines(a), genfens_lines(c));
}

TEST(Genfens, OpeningsFromABookStandardAndChess960) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string book = scratch.path + "/book.epd";
    {
        std::ofstream out(book);
        out << "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3 c0 \"Knights\";\n"
            << "not a position here\n"
            << "R3k3/8/8/8/8/8/8/4K3 w - - 0 1\n"  // the side to move can take the king
            << "\n"
            << "rnbqkb1r/pppp1ppp/5n2/4p3/2B1P3/8/PPPP1PPP/RNBQK1NR w KQkq -\n";
    }
    const std::string frc = scratch.path + "/frc.epd";
    {
        std::ofstream out(frc);
        out << "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1\n"
            << "nrkbbrqn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBRQN w KQkq - 0 1\n";
    }
    const ToolRun run = run_engine("'genfens 6 seed 11 book " + book + "' quit");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    const std::vector<std::string> notes = lines_starting(run, GENFENS_NOTE);
    ASSERT_EQ(notes.size(), 1u) << run.output;
    EXPECT_NE(notes[0].find("2 positions of"), std::string::npos) << notes[0];
    const std::vector<std::string> fens = genfens_lines(run);
    ASSERT_EQ(fens.size(), 6u) << run.output;
    build_static_tables();
    for (const std::string& fen : fens) {
        EXPECT_EQ(opening_fault(fen, false), "") << fen;
        // Four random plies after a line at White's move: White plays move 3.
        EXPECT_NE(fen.find(" w "), std::string::npos) << fen;
        EXPECT_EQ(fen.substr(fen.size() - 2), " 3") << fen;
    }

    const ToolRun chess960 = run_engine("'setoption name UCI_Chess960 value true' 'genfens 6 seed 11 book " + frc + "' quit");
    EXPECT_EQ(chess960.exit_code, 0) << chess960.errors;
    const std::vector<std::string> frc_fens = genfens_lines(chess960);
    ASSERT_EQ(frc_fens.size(), 6u) << chess960.output;
    for (const std::string& fen : frc_fens) {
        EXPECT_EQ(opening_fault(fen, true), "") << fen;
        // While White may castle its king stands where one of the starts put it (g1 or c1).
        Position pos;
        ASSERT_TRUE(read_fen(&pos, fen.c_str(), true)) << fen;
        if (pos.castle & (CASTLE_WK | CASTLE_WQ)) {
            EXPECT_TRUE(pos.king_sq[WHITE] == G1 || pos.king_sq[WHITE] == C1) << fen;
        }
    }
}

TEST(Genfens, BadArgumentsAndBooksAreReportedAndTheEngineGoesOn) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string empty_book = scratch.path + "/empty.epd";
    const std::string useless_book = scratch.path + "/useless.epd";
    std::ofstream(empty_book) << "";
    std::ofstream(useless_book) << "no fen here at all\n8/8/8/8/8/8/8/8 w - -\n";
    struct Case {
        std::string command;
        const char* reason;
    };
    const Case cases[] = {
        {"genfens", "N must be"},
        {"genfens 0 seed 1 book None", "N must be"},
        {"genfens 1000001 seed 1 book None", "N must be"},
        {"genfens 18446744073709551616 seed 1 book None", "N must be"},
        {"genfens 5 seed x book None", "the seed must be"},
        {"genfens 5 book None", "a seed is needed"},
        {"genfens 5 seed 1 book " + scratch.path + "/missing.epd", "missing.epd does not exist"},
        {"genfens 5 seed 1 book " + empty_book, "holds no position"},
        {"genfens 5 seed 1 book /dev/zero", "not a regular file"},
        {"genfens 5 seed 1 book " + scratch.path, "not a regular file"},
        {"genfens 5 seed 1 book " + useless_book, "holds no usable position"},
    };
    // One engine runs them all, each followed by "isready", then a good one.
    std::string arguments;
    for (const Case& c : cases) arguments += "'" + c.command + "' isready ";
    const ToolRun run = run_engine(arguments + "'genfens 1 seed 1' quit");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    // The genfens lines answering each command: those before its "readyok".
    std::vector<std::vector<std::string>> answers(1);
    for (const std::string& line : run.lines) {
        if (line == "readyok") answers.emplace_back();
        else if (line.rfind("info string genfens", 0) == 0) answers.back().push_back(line);
    }
    ASSERT_EQ(answers.size(), std::size(cases) + 1) << run.output;
    for (size_t i = 0; i < std::size(cases); i++) {
        ASSERT_FALSE(answers[i].empty()) << cases[i].command;
        for (const std::string& line : answers[i]) EXPECT_EQ(line.rfind(GENFENS_NOTE, 0), 0u) << cases[i].command << ": " << line;
        EXPECT_NE(answers[i].back().find(cases[i].reason), std::string::npos) << cases[i].command << ": " << answers[i].back();
    }
    ASSERT_EQ(answers.back().size(), 1u) << run.output;
    EXPECT_EQ(answers.back()[0].rfind(GENFENS_PREFIX, 0), 0u) << answers.back()[0];
}

}  // namespace
