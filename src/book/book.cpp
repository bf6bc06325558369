/*
 * Finds a move for a position in a file of fixed-size entries sorted by ascending key. book_probe
 * binary-searches for the first entry with the position's key, gathers the entries with equal keys
 * that follow, lets the weights and the clock choose one, and matches its text against the
 * generated move list. Entries are read from the file as needed, so each search moves the shared
 * file position.
 */
#include "book/book.h"

#include <cstring>

#include "movegen/legal.h"
#include "util/clock.h"
#include "util/platform.h"

namespace {

// The first byte read ends up most significant; a short read returns 0 and leaves *value
// untouched.
int read_be(FILE* file, int bytes, uint64_t* value) {
    uint8_t buf[8];
    if (std::fread(buf, 1, bytes, file) != size_t(bytes)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++) v = (v << 8) | buf[i];
    *value = v;
    return 1;
}

int seek_entry(FILE* file, int64_t index) { return platform_seek(file, index * BOOK_ENTRY_SIZE); }

}  // namespace

int book_open(Book* book, const char* file_name) {
    // Closing first releases an earlier file and leaves the book empty if this open fails.
    book_close(book);
    FILE* file = std::fopen(file_name, "rb");
    if (!file) return 0;
    // Only a regular file can be a book: a directory or a device would fail or never end.
    const int64_t size = platform_regular_file_size(file);
    if (size < 0) {
        std::fclose(file);
        return 0;
    }
    book->file = file;
    book->entries = size / BOOK_ENTRY_SIZE;
    return 1;
}

void book_close(Book* book) {
    if (book->file) std::fclose(book->file);
    book->file = nullptr;
    book->entries = 0;
}

Book::~Book() { book_close(this); }

int64_t book_entry_count(const Book* book) { return book->entries; }

int book_read_entry(FILE* file, BookEntry* entry) {
    uint64_t key, move, weight, learn;
    if (!read_be(file, 8, &key) || !read_be(file, 2, &move) || !read_be(file, 2, &weight) ||
        !read_be(file, 4, &learn))
        return 0;
    entry->key = key;
    entry->move = uint16_t(move);
    entry->weight = uint16_t(weight);
    entry->learn = uint32_t(learn & 0xFFFF);
    return 1;
}

int64_t book_find_first(FILE* file, int64_t entry_count, uint64_t key, BookEntry* best) {
    // The last whole entry; a trailing partial entry is never read.
    int64_t hi = entry_count - 1;
    if (hi < 0 || !seek_entry(file, hi) || !book_read_entry(file, best)) {
        // key + 1 never equals key, so a caller comparing keys sees no match.
        best->key = key + 1;
        return -1;
    }
    // Entries up to lo have smaller keys, and *best always holds entry hi, even when a failed read
    // ends the loop early.
    int64_t lo = -1;
    while (hi - lo != 1) {
        int64_t mid = (lo + hi) / 2;
        BookEntry e;
        if (!seek_entry(file, mid) || !book_read_entry(file, &e)) break;
        if (key > e.key) {
            lo = mid;
        } else {
            hi = mid;
            *best = e;
        }
    }
    return hi;
}

MoveText book_move_text(uint16_t move) {
    MoveText result;
    char* text = result.text;
    int to_file = move & 7, to_rank = (move >> 3) & 7;
    int from_file = (move >> 6) & 7, from_rank = (move >> 9) & 7;
    int promotion = (move >> 12) & 7;
    int n = 0;
    text[n++] = char('a' + from_file);
    text[n++] = char('1' + from_rank);
    text[n++] = char('a' + to_file);
    text[n++] = char('1' + to_rank);
    if (promotion >= 1 && promotion <= 4) text[n++] = " nbrq"[promotion];
    text[n] = '\0';
    static const char* const castles[4][2] = {
        {"e1h1", "e1g1"}, {"e1a1", "e1c1"}, {"e8h8", "e8g8"}, {"e8a8", "e8c8"}};
    // Castling stored as the king going to its rook's square becomes the king's two-square move,
    // as move_to_text writes standard castling.
    for (const auto& c : castles)
        if (std::strcmp(text, c[0]) == 0) std::strcpy(text, c[1]);
    return result;
}

// With weights 1 and 3, an even t gives target 0 and index 0; an odd t gives target 4 * 1 / 2 = 2
// and index 1. If all weights are zero, the first candidate is returned. count must not be zero.
int book_choose(const BookEntry* candidates, int count, uint64_t t) {
    uint64_t total = 0;
    for (int i = 0; i < count; i++) total += candidates[i].weight;
    uint64_t target = total * (t % uint64_t(count)) / uint64_t(count);
    uint64_t sum = 0;
    for (int i = 0; i < count; i++) {
        sum += candidates[i].weight;
        if (sum > target) return i;
    }
    return 0;
}

Move book_probe(Book* book, Position* pos, MoveList* list) {
    if (!book->file || book->entries == 0) return 0;
    BookEntry candidates[BOOK_MAX_CANDIDATES];
    int64_t first = book_find_first(book->file, book->entries, pos->key, &candidates[0]);
    // The search may stop at a larger key, or at the last entry when all keys are smaller.
    if (first < 0 || candidates[0].key != pos->key) return 0;
    int count = 1;
    // The search left the file position at its last probe; from here the reads run on in sequence.
    if (seek_entry(book->file, first + 1)) {
        while (count < BOOK_MAX_CANDIDATES && first + count < book->entries &&
               book_read_entry(book->file, &candidates[count]) && candidates[count].key == pos->key)
            count++;
    }
    int chosen = book_choose(candidates, count, uint64_t(now_ms()));
    const MoveText text = book_move_text(candidates[chosen].move);
    gen_legal(pos, list, 1);
    return find_move(list, text.text);
}
