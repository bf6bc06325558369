#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/psq.h"
#include "book/book.h"
#include "movegen/legal.h"
#include "search/stats.h"
#include "util/platform.h"

namespace {

// Writes a book file of the given entries (already in the order wanted) and returns its path.
std::string write_book(const std::string& name, const std::vector<BookEntry>& entries,
                       const std::string& tail = "") {
    std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    for (const BookEntry& e : entries) {
        uint8_t b[16];
        // Fields go out highest byte first whatever the host's byte order: i = 0 shifts the key by
        // 56, i = 7 by 0.
        for (int i = 0; i < 8; i++) b[i] = uint8_t(e.key >> (56 - 8 * i));
        b[8] = uint8_t(e.move >> 8), b[9] = uint8_t(e.move);
        b[10] = uint8_t(e.weight >> 8), b[11] = uint8_t(e.weight);
        for (int i = 0; i < 4; i++) b[12 + i] = uint8_t(e.learn >> (24 - 8 * i));
        std::fwrite(b, 1, 16, f);
    }
    std::fwrite(tail.data(), 1, tail.size(), f);
    std::fclose(f);
    return path;
}

// Book move word from squares given as text, e.g. "e2e4", with an optional promotion code.
uint16_t book_move(const char* text, int promotion = 0) {
    // Three bits for each file and rank: "e2e4" gives tf 4, tr 3, ff 4, fr 1, so 4 + 24 + 256 +
    // 512 = 796.
    int ff = text[0] - 'a', fr = text[1] - '1', tf = text[2] - 'a', tr = text[3] - '1';
    return uint16_t(tf | (tr << 3) | (ff << 6) | (fr << 9) | (promotion << 12));
}

class BookTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        init_tables();
        init_search_tables();
        psq_init();
    }
    Book book;  // the book of each test, closed when the test ends
    Position pos{};
    MoveList list{};
};

const uint64_t START_KEY = 0x463B96181691FC9CULL;

TEST(BookChoose, WeightIntervalsPickedByClockResidue) {
    // The weights add up to 60 and cover 0-9, 10-29 and 30-59, so the three targets fall in
    // entries 0, 1 and 2.
    BookEntry c[3] = {{1, 0, 10, 0}, {1, 0, 20, 0}, {1, 0, 30, 0}};
    // target = 60 * (t mod 3) / 3: 0, 20, 40.
    EXPECT_EQ(book_choose(c, 3, 300), 0);
    EXPECT_EQ(book_choose(c, 3, 301), 1);
    EXPECT_EQ(book_choose(c, 3, 302), 2);

    // With two candidates the target is either 0 or 50 out of 100, so weights of 1 and 99 still
    // share the clock values evenly.
    BookEntry split[2] = {{1, 0, 1, 0}, {1, 0, 99, 0}};
    int chosen[2] = {0, 0};
    for (uint64_t t = 0; t < 1000; t++) chosen[book_choose(split, 2, t)]++;
    EXPECT_EQ(chosen[0], 500);
    EXPECT_EQ(chosen[1], 500);

    // A total of 0 leaves each interval empty, and the choice has to fall back to the first entry.
    BookEntry zero[3] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    for (uint64_t t = 0; t < 6; t++) EXPECT_EQ(book_choose(zero, 3, t), 0);
}

TEST(BookMoveText, SquaresPromotionsAndCastlingRenamed) {
    struct Case {
        uint16_t move;
        const char* text;
    } cases[] = {
        {book_move("e2e4"), "e2e4"},       {book_move("g1f3"), "g1f3"},
        {book_move("a7a8", 4), "a7a8q"},   {book_move("b2b1", 1), "b2b1n"},
        {book_move("e1h1"), "e1g1"},       {book_move("e1a1"), "e1c1"},
        {book_move("e8h8"), "e8g8"},       {book_move("e8a8"), "e8c8"},
        {book_move("e1g1"), "e1g1"},       {book_move("h1e1"), "h1e1"},
    };
    for (const Case& c : cases) EXPECT_STREQ(book_move_text(c.move).text, c.text);
}

TEST_F(BookTest, FindFirstOverSortedEntriesAndTruncatedTail) {
    std::vector<BookEntry> entries;
    for (uint64_t k = 10; k <= 100; k += 10) entries.push_back({k, 0, uint16_t(k), 0});
    // The new entry goes in front of the old one for key 50, so weight 7 at index 4 proves that
    // the first duplicate is found.
    entries.insert(entries.begin() + 4, {50, 0, 7, 0});  // two entries for key 50
    // A trailing partial entry (a truncated file) must never be read as an entry.
    std::string path = write_book("find.bin", entries, std::string(9, '\xff'));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int64_t count = int64_t(entries.size());
    BookEntry e;
    EXPECT_EQ(book_find_first(f, count, 50, &e), 4);
    EXPECT_EQ(e.key, 50u);
    EXPECT_EQ(e.weight, 7);
    EXPECT_EQ(book_find_first(f, count, 10, &e), 0);
    // An absent key gives the first entry with a larger one, here 60 at index 6, so a caller must
    // compare e.key before using the entry.
    EXPECT_EQ(book_find_first(f, count, 55, &e), 6);
    EXPECT_EQ(e.key, 60u);
    EXPECT_EQ(book_find_first(f, count, 5, &e), 0);
    book_find_first(f, count, 1000, &e);
    EXPECT_NE(e.key, 1000u);
    EXPECT_EQ(book_find_first(f, 0, 50, &e), -1);
    EXPECT_NE(e.key, 50u);
    std::fclose(f);
}

TEST_F(BookTest, ProbePlaysLegalBookMoveAndRejectsIllegalOnes) {
    ASSERT_TRUE(read_fen(&pos, START_FEN));
    ASSERT_EQ(pos.key, START_KEY);
    std::string path = write_book("start.bin", {{START_KEY, book_move("e2e4"), 1, 0}});
    ASSERT_TRUE(book_open(&book, path.c_str()));
    EXPECT_EQ(book_entry_count(&book), 1);
    Move m = book_probe(&book, &pos, &list);
    ASSERT_NE(m, 0u);
    EXPECT_STREQ(move_text(m).text, "e2e4");

    // A move that is not legal in the position gives no book move.
    path = write_book("illegal.bin", {{START_KEY, book_move("e2e5"), 1, 0}});
    ASSERT_TRUE(book_open(&book, path.c_str()));
    EXPECT_EQ(book_probe(&book, &pos, &list), 0u);

    // Another position's key finds nothing.
    path = write_book("other.bin", {{START_KEY + 1, book_move("e2e4"), 1, 0}});
    ASSERT_TRUE(book_open(&book, path.c_str()));
    EXPECT_EQ(book_probe(&book, &pos, &list), 0u);
}

// A book beyond 4 GB (a sparse file: its first entries are zeros, key 0, which sort first) is
// searched whole: the position's entry at its end is found, where offsets cut to 32 bits or to a
// 2 GB long would read the zeros at the start.
TEST_F(BookTest, BooksBeyondFourGigabytesAreSearchedToTheirEnd) {
    constexpr int64_t ZERO_ENTRIES = (int64_t(5) << 30) / BOOK_ENTRY_SIZE;  // 5 GB of key 0
    ASSERT_TRUE(read_fen(&pos, START_FEN));
    // The entry as the file holds it.
    const std::string tail = write_book("large-tail.bin", {{START_KEY, book_move("d2d4"), 1, 0}});
    std::string entry;
    {
        FILE* f = std::fopen(tail.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        entry.resize(size_t(BOOK_ENTRY_SIZE));
        ASSERT_EQ(std::fread(entry.data(), 1, entry.size(), f), entry.size());
        std::fclose(f);
    }
    const std::string path = ::testing::TempDir() + "large.bin";
    std::error_code error;
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::filesystem::resize_file(path, uintmax_t(ZERO_ENTRIES * BOOK_ENTRY_SIZE), error);
    if (error) GTEST_SKIP() << "no sparse 5 GB file here: " << error.message();
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(platform_seek(f, ZERO_ENTRIES * BOOK_ENTRY_SIZE));
    ASSERT_EQ(std::fwrite(entry.data(), 1, entry.size(), f), entry.size());
    std::fclose(f);

    ASSERT_TRUE(book_open(&book, path.c_str()));
    EXPECT_EQ(book_entry_count(&book), ZERO_ENTRIES + 1);
    const Move m = book_probe(&book, &pos, &list);
    EXPECT_STREQ(move_text(m).text, "d2d4");
    book_close(&book);
    std::filesystem::remove(path, error);
}

TEST_F(BookTest, CastlingStoredAsKingTakesRookIsPlayedAsKingMove) {
    ASSERT_TRUE(read_fen(&pos, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1"));
    std::string path = write_book("castle.bin", {{pos.key, book_move("e1h1"), 5, 0}});
    ASSERT_TRUE(book_open(&book, path.c_str()));
    Move m = book_probe(&book, &pos, &list);
    EXPECT_EQ(m, MOVE_WK_CASTLE);
}

TEST_F(BookTest, OnlyTheFirst255CandidatesCount) {
    ASSERT_TRUE(read_fen(&pos, START_FEN));
    // 255 entries of weight 0 for an illegal move, then a heavy legal one: the 256th is never
    // a candidate, so every probe falls on the first (illegal) entry and gives no move.
    std::vector<BookEntry> entries(255, BookEntry{START_KEY, book_move("a1a8"), 0, 0});
    entries.push_back({START_KEY, book_move("e2e4"), 60000, 0});
    std::string path = write_book("many.bin", entries);
    ASSERT_TRUE(book_open(&book, path.c_str()));
    for (int i = 0; i < 5; i++) EXPECT_EQ(book_probe(&book, &pos, &list), 0u);

    // With 254 such entries the legal one is a candidate and takes every clock value.
    entries.erase(entries.begin());
    path = write_book("many2.bin", entries);
    ASSERT_TRUE(book_open(&book, path.c_str()));
    EXPECT_STREQ(move_text(book_probe(&book, &pos, &list)).text, "e2e4");
}

TEST_F(BookTest, UnusableFilesLeaveNoBook) {
    ASSERT_TRUE(read_fen(&pos, START_FEN));
    EXPECT_FALSE(book_open(&book, (::testing::TempDir() + "does-not-exist.bin").c_str()));
    EXPECT_FALSE(book_open(&book, ::testing::TempDir().c_str()));  // a directory
    EXPECT_EQ(book_probe(&book, &pos, &list), 0u);

    for (const std::string& bytes : {std::string(), std::string(15, 'x'), std::string(17, '\x01')}) {
        std::string path = write_book("odd.bin", {}, bytes);
        book_open(&book, path.c_str());
        EXPECT_EQ(book_entry_count(&book), int64_t(bytes.size() / 16));
        EXPECT_EQ(book_probe(&book, &pos, &list), 0u);
    }

    // Opening a missing file closes the previous book.
    std::string path = write_book("start.bin", {{START_KEY, book_move("e2e4"), 1, 0}});
    ASSERT_TRUE(book_open(&book, path.c_str()));
    book_open(&book, (::testing::TempDir() + "does-not-exist.bin").c_str());
    EXPECT_EQ(book_probe(&book, &pos, &list), 0u);
}

TEST_F(BookTest, UnsortedOrGarbageFilesNeverCrash) {
    ASSERT_TRUE(read_fen(&pos, START_FEN));
    std::vector<BookEntry> entries;
    uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 300; i++) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        entries.push_back({(i % 3 == 0) ? START_KEY : x, uint16_t(x >> 16), uint16_t(x >> 40), 0});
    }
    std::string path = write_book("garbage.bin", entries, "abc");
    ASSERT_TRUE(book_open(&book, path.c_str()));
    for (int i = 0; i < 20; i++) {
        Move m = book_probe(&book, &pos, &list);
        if (m) {
            gen_legal(&pos, &list, 1);
            EXPECT_EQ(find_move(&list, move_text(m).text), m);
        }
    }
}

}  // namespace
