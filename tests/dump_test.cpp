// The diagnostic board dump, key_hex and is_black_piece, and the texts of positions, keys and book
// moves, which are values of their callers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "board/bitboard.h"
#include "board/dump.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/psq.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/regions.h"
#include "search/state.h"
#include "uci/dump.h"
#include "util/log.h"

namespace {

void ensure_tables() {
    static const bool built =
        (init_tables(), psq_init(), region_init(), material_init(), edge_init(), install_board_dump(), true);
    (void)built;
}

std::string hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, value);
    return text;
}

// Pawn key of the start position built from the key tables: pawns, kings, all rights.
uint64_t start_pawn_key() {
    uint64_t k = castle_key[15] ^ piece_key[WHITE][KING][E1] ^ piece_key[BLACK][KING][E8];
    for (int file = 0; file < 8; file++)
        k ^= piece_key[WHITE][PAWN][make_square(file, 1)] ^ piece_key[BLACK][PAWN][make_square(file, 6)];
    return k;
}

const char* const START_BOARD =
    "\n8  r n b q k b n r "
    "\n7  p p p p p p p p "
    "\n6  . . . . . . . . "
    "\n5  . . . . . . . . "
    "\n4  . . . . . . . . "
    "\n3  . . . . . . . . "
    "\n2  P P P P P P P P "
    "\n1  R N B Q K B N R "
    "\n\n   a b c d e f g h \n\n";

const char* const E4_BOARD =
    "\n8  r n b q k b n r "
    "\n7  p p p p p p p p "
    "\n6  . . . . . . . . "
    "\n5  . . . . . . . . "
    "\n4  . . . . P . . . "
    "\n3  . . . . . . . . "
    "\n2  P P P P . P P P "
    "\n1  R N B Q K B N R "
    "\n\n   a b c d e f g h \n\n";

class Dump : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_tables();
        ASSERT_EQ(read_fen(&pos, START_FEN), 1);
    }
    Position pos{};
};

TEST_F(Dump, StartPositionText) {
    const std::string expected = std::string(START_BOARD) +
                                 "FEN rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"
                                 "0. ..0000 WHITE, Castle = 15, Ep = -1, Fifty = 0, Ev = 20, Ch = F,\n"
                                 "H = 0x463B96181691FC9C, PH = " +
                                 hex(start_pawn_key()) + "\n";
    EXPECT_EQ(std::string(dump_text(&pos).text), expected);
}

TEST_F(Dump, TextAfterE2E4) {
    UndoRecord undo;
    make_move(&pos, &undo, make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH));
    const uint64_t pawn_key = start_pawn_key() ^ piece_key[WHITE][PAWN][E2] ^ piece_key[WHITE][PAWN][E4];
    const std::string expected = std::string(E4_BOARD) +
                                 "FEN rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"
                                 "1. e2e4 BLACK, Castle = 15, Ep = -1, Fifty = 0, Ev = " +
                                 std::to_string(evaluate(&pos)) +
                                 ", Ch = F,\n"
                                 "H = 0x823C9B50FD114196, PH = " +
                                 hex(pawn_key) + "\n";
    EXPECT_EQ(std::string(dump_text(&pos).text), expected);
}

TEST_F(Dump, MoveNumberAndCheckFlag) {
    // After 1. f3 e5 2. g4 Qh4 White is to move and in check.
    ASSERT_EQ(read_fen(&pos, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"), 1);
    const std::string text = dump_text(&pos).text;
    // key_count is 1 (taken from the half-move field), White to move.
    EXPECT_NE(text.find("\n0. ..0000 WHITE, Castle = 15, Ep = -1, Fifty = 1, Ev = "), std::string::npos) << text;
    EXPECT_NE(text.find(", Ch = T,\n"), std::string::npos) << text;
}

// Runs an action with the log files opened in a fresh temporary directory and returns what
// it wrote to the dump file.
template <typename Action>
std::string dump_file_after(Action action) {
    char dir[] = "/tmp/corvinet_dump_XXXXXX";
    if (!mkdtemp(dir)) return "mkdtemp failed";
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir) || chdir(dir) != 0) return "chdir failed";
    log_open_files();
    action();
    log_close_files();
    std::ifstream in("dumpfile.txt");
    std::stringstream content;
    content << in.rdbuf();
    for (const char* name : {"logfile.txt", "errfile.txt", "dumpfile.txt"}) std::remove(name);
    if (chdir(old_dir) != 0) return "chdir back failed";
    rmdir(dir);
    return content.str();
}

TEST_F(Dump, DumpBoardWritesTheTextToTheDumpFile) {
    EXPECT_EQ(dump_file_after([&] { dump_board(&pos); }), std::string(dump_text(&pos).text));
}

TEST_F(Dump, MoveCapturingTheKingIsReportedWithADump) {
    ASSERT_EQ(read_fen(&pos, "4k2R/8/8/8/8/8/8/4K3 w - -"), 1);
    const Position before = pos;
    UndoRecord undo;
    const std::string written = dump_file_after([&] {
        make_move(&pos, &undo, make_move_word(H8, E8, ROOK, KING));
        unmake_move(&pos, &undo);
    });
    const std::string head = "Move capturing the King: h8e8\n\n8  ";
    EXPECT_EQ(written.substr(0, head.size()), head) << written;
    EXPECT_NE(written.find("\nFEN "), std::string::npos) << written;
    EXPECT_NE(written.find("PH = 0x"), std::string::npos) << written;
    EXPECT_EQ(pos.key, before.key);
}

// A silenced thread (a helper of the search) makes no dump: neither the report of a king capture
// it meets nor a dump it asks for reaches the file, and their texts are not made, so the dump text
// the main thread makes meanwhile is its own (the sanitizer of threads watches this test).
TEST_F(Dump, SilencedThreadMakesNoDumpText) {
    Position helper_pos{};
    ASSERT_EQ(read_fen(&helper_pos, "4k2R/8/8/8/8/8/8/4K3 w - -"), 1);
    const Position helper_before = helper_pos;
    const std::string main_text = dump_text(&pos).text;
    std::string main_again;
    const std::string written = dump_file_after([&] {
        std::thread helper([&] {
            log_quiet_thread();
            for (int i = 0; i < 100; i++) {
                UndoRecord undo;
                make_move(&helper_pos, &undo, make_move_word(H8, E8, ROOK, KING));
                unmake_move(&helper_pos, &undo);
                dump_board(&helper_pos);
            }
        });
        for (int i = 0; i < 100; i++) main_again = dump_text(&pos).text;
        helper.join();
    });
    EXPECT_EQ(written, "");
    EXPECT_EQ(main_again, main_text);
    EXPECT_EQ(helper_pos.key, helper_before.key);
}

TEST(KeyHex, SixteenUpperCaseDigits) {
    const struct {
        uint64_t key;
        const char* text;
    } cases[] = {
        {0, "0x0000000000000000"},
        {0x463B96181691FC9CULL, "0x463B96181691FC9C"},
        {0xABCULL, "0x0000000000000ABC"},
        {~0ULL, "0xFFFFFFFFFFFFFFFF"},
    };
    for (const auto& t : cases) EXPECT_STREQ(key_hex(t.key).text, t.text);
}

// Each text is a value of its caller: two threads making texts of different positions, keys and
// moves at once each get their own, every time (the sanitizer of threads watches this test too).
TEST_F(Dump, TextsOfTwoThreadsAtOnceAreEachTheirOwn) {
    Position positions[2] = {pos, {}};
    ASSERT_EQ(read_fen(&positions[1], "4k2R/8/8/8/8/8/8/4K3 w - - 3 40"), 1);
    const uint64_t keys[2] = {0x463B96181691FC9CULL, 0xABCULL};
    const uint16_t book_moves[2] = {796, 263};  // e2e4; e1h1, the king taking its rook: "e1g1"
    const struct {
        const char* what;
        std::function<std::string(int)> make;  // the text of thread t's own input
    } makers[] = {
        {"write_fen", [&](int t) { return std::string(write_fen(&positions[t]).text); }},
        {"write_fen_with_counters", [&](int t) { return std::string(write_fen_with_counters(&positions[t], 40).text); }},
        {"key_hex", [&](int t) { return std::string(key_hex(keys[t]).text); }},
        {"dump_text", [&](int t) { return std::string(dump_text(&positions[t]).text); }},
        {"book_move_text", [&](int t) { return std::string(book_move_text(book_moves[t]).text); }},
    };
    constexpr int ROUNDS = 500;
    for (const auto& maker : makers) {
        const std::string expected[2] = {maker.make(0), maker.make(1)};
        ASSERT_NE(expected[0], expected[1]) << maker.what;
        bool own[2] = {true, true};
        const auto run = [&](int t) {
            for (int i = 0; i < ROUNDS; i++) own[t] = own[t] && maker.make(t) == expected[t];
        };
        std::thread other(run, 1);
        run(0);
        other.join();
        EXPECT_TRUE(own[0]) << maker.what << ": " << expected[0];
        EXPECT_TRUE(own[1]) << maker.what << ": " << expected[1];
    }
    EXPECT_STREQ(book_move_text(book_moves[1]).text, "e1g1");
    EXPECT_STREQ(write_fen_with_counters(&positions[1], 40).text, "4k2R/8/8/8/8/8/8/4K3 w - - 3 40");
}

TEST_F(Dump, IsBlackPiece) {
    const struct {
        int sq;
        int black;
    } cases[] = {{E8, 1}, {A7, 1}, {H8, 1}, {E1, 0}, {A2, 0}, {E4, 0}, {D5, 0}};
    for (const auto& t : cases) EXPECT_EQ(is_black_piece(&pos, t.sq), t.black) << t.sq;
}

}  // namespace
