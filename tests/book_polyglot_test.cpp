// Books made by the standard Polyglot tool: the engine, with OwnBook on, answers "go" in every
// book position with one of the book's moves for it, and searches outside the book.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/psq.h"
#include "book/book.h"
#include "engine_process.h"
#include "movegen/legal.h"
#include "search/stats.h"

namespace {

constexpr int TIMEOUT_MS = 20000;

// The games of tests/data/book_games.pgn in long algebraic notation.
const char* const GAMES[] = {
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 g1f3 e8g8",
    "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8",
};

std::string find_polyglot() {
    for (const char* path : {"/usr/games/polyglot", "/usr/bin/polyglot", "/usr/local/bin/polyglot"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

// Every (key, move text) of a book file, read independently of the engine's probe.
std::map<uint64_t, std::set<std::string>> read_book(const std::string& path) {
    std::map<uint64_t, std::set<std::string>> book;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return book;
    BookEntry e;
    while (book_read_entry(f, &e)) book[e.key].insert(book_move_text(e.move).text);
    std::fclose(f);
    return book;
}

// Builds the fixture book with polyglot once per test program; "" when polyglot is missing.
std::string fixture_book() {
    static std::string path;
    if (!path.empty()) return path;
    const std::string polyglot = find_polyglot();
    if (polyglot.empty()) return "";
    const std::string dir = ::testing::TempDir() + "corvinet_polyglot_" + std::to_string(getpid());
    const std::string book_path = dir + "/fixture.bin";
    const std::string command = "mkdir -p '" + dir + "' && cd '" + dir + "' && '" + polyglot +
                                "' make-book -pgn '" CORVINET_TEST_DATA_DIR "/book_games.pgn' -bin '" +
                                book_path + "' -min-game 1 > make-book.log 2>&1";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << command;
        return "";
    }
    path = book_path;
    return path;
}

// Starts the engine with the fixture book switched on.
void start_with_book(EngineProcess* engine, const std::string& book_path) {
    ASSERT_TRUE(engine_start(engine, CORVINET_ENGINE_PATH));
    ASSERT_TRUE(engine_read_until(engine, "Use Universal Chess Interface(UCI) commands", TIMEOUT_MS));
    engine_send(engine, "setoption name OwnBook value true");
    engine_send(engine, "setoption name Book File value " + book_path);
}

// Sends the position and "go", returns the non-empty lines up to and including "bestmove".
std::vector<std::string> go(EngineProcess* engine, const std::string& position, const std::string& go) {
    engine_send(engine, position);
    engine_send(engine, go);
    std::vector<std::string> seen, lines;
    EXPECT_TRUE(engine_read_until(engine, "bestmove", TIMEOUT_MS, &seen, 1));
    for (const std::string& line : seen)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool searched(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.rfind("info depth", 0) == 0) return true;
    return false;
}

TEST(PolyglotBook, EngineAnswersBookPositionsWithBookMovesAndSearchesOutside) {
    const std::string book_path = fixture_book();
    if (book_path.empty()) GTEST_SKIP() << "polyglot is not installed (apt-get install polyglot)";
    const auto book = read_book(book_path);
    ASSERT_FALSE(book.empty());

    init_tables();
    init_search_tables();
    psq_init();

    EngineProcess engine;
    start_with_book(&engine, book_path);

    int checked[2] = {0, 0};
    bool castled = false;
    for (const char* game : GAMES) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, START_FEN));
        std::istringstream moves(game);
        std::string played, token;
        for (;;) {
            auto it = book.find(pos.key);
            if (it != book.end()) {
                const auto seen = go(&engine, "position startpos" + (played.empty() ? "" : " moves" + played),
                                     "go wtime 60000 btime 60000");
                ASSERT_EQ(seen.size(), 1u) << "a book move is played without searching: " << seen[0];
                std::istringstream reply(seen.back());
                std::string word, best, rest;
                reply >> word >> best;
                EXPECT_FALSE(reply >> rest) << "no ponder move after a book move: " << seen.back();
                EXPECT_TRUE(it->second.count(best)) << "after" << played << ": " << best;
                checked[pos.side]++;
                castled |= best == "e1g1" || best == "e8g8";
            }
            if (!(moves >> token)) break;
            MoveList list;
            gen_legal(&pos, &list, 1);
            Move m = find_move(&list, token.c_str());
            ASSERT_NE(m, 0u) << token;
            UndoRecord undo;
            make_move(&pos, &undo, m);
            played += " " + token;
        }
    }
    EXPECT_GT(checked[WHITE], 0);
    EXPECT_GT(checked[BLACK], 0);
    EXPECT_TRUE(castled) << "the fixture's castling moves (stored as king takes rook) were played";

    // Out of book the engine searches and still plays a legal move.
    const auto seen = go(&engine, "position startpos moves a2a3 h7h6", "go depth 3");
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(searched(seen));
    Position pos;
    ASSERT_TRUE(read_fen(&pos, "rnbqkbnr/ppppppp1/7p/8/8/P7/1PPPPPPP/RNBQKBNR w KQkq - 0 2"));
    MoveList list;
    gen_legal(&pos, &list, 1);
    std::istringstream reply(seen.back());
    std::string word, best;
    reply >> word >> best;
    EXPECT_NE(find_move(&list, best.c_str()), 0u) << seen.back();

    engine_send(&engine, "quit");
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    engine_stop(&engine);
}

TEST(PolyglotBook, BookMoveLimitGatesTheBookByTheHistorySinceTheLastPawnMoveOrCapture) {
    const std::string book_path = fixture_book();
    if (book_path.empty()) GTEST_SKIP() << "polyglot is not installed (apt-get install polyglot)";
    EngineProcess engine;
    start_with_book(&engine, book_path);

    // 1.e4 e5 2.Nf3: a book position one reversible half-move after the last pawn move.
    const std::string after_nf3 = "position startpos moves e2e4 e7e5 g1f3";
    EXPECT_FALSE(searched(go(&engine, after_nf3, "go wtime 60000 btime 60000")));

    engine_send(&engine, "setoption name Book Move Limit value 0");
    EXPECT_TRUE(searched(go(&engine, after_nf3, "go wtime 60000 btime 60000")));
    // Right after a pawn move the history has restarted, so the book still answers.
    EXPECT_FALSE(searched(go(&engine, "position startpos moves e2e4", "go wtime 60000 btime 60000")));
    EXPECT_FALSE(searched(go(&engine, "position startpos", "go wtime 60000 btime 60000")));

    // Pondering and analysis never take a book move.
    engine_send(&engine, "setoption name Book Move Limit value 128");
    engine_send(&engine, "position startpos");
    engine_send(&engine, "go infinite");
    ASSERT_TRUE(engine_read_until(&engine, "info depth 1", TIMEOUT_MS, nullptr, 1));
    engine_send(&engine, "stop");
    ASSERT_TRUE(engine_read_until(&engine, "bestmove", TIMEOUT_MS, nullptr, 1));

    engine_send(&engine, "quit");
    EXPECT_EQ(engine_wait(&engine, TIMEOUT_MS), 0);
    engine_stop(&engine);
}

}  // namespace
