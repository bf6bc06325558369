// Polyglot opening book: 16-byte big-endian entries sorted by position key.
#pragma once

#include <cstdio>

#include "board/move_text.h"
#include "board/types.h"

struct BookEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn;
};

constexpr const char* DEFAULT_BOOK_FILE = "CorvinetBookSmall.bin";
constexpr int64_t BOOK_ENTRY_SIZE = 16;  // bytes of an entry in the file
constexpr int BOOK_MAX_CANDIDATES = 255;

// An opening book file: open, or not (no file, no entries). Each engine has its own (the "Book
// File" option); it closes its file when destroyed and is not copied.
struct Book {
    FILE* file = nullptr;
    int64_t entries = 0;  // whole entries in the file

    Book() = default;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    ~Book();
};

// Closes any open book, then opens the named file read-only. A file that cannot be opened
// (or is not a regular file) leaves the book closed, silently. Returns 1 when open.
// Books beyond 2 GB are read whole on every system.
int book_open(Book* book, const char* file_name);
void book_close(Book* book);
int64_t book_entry_count(const Book* book);

// A legal move of the position from the book, or 0 (also for a closed book). `list` is a work
// area for the legal moves.
Move book_probe(Book* book, Position* pos, MoveList* list);

// Index of the first entry whose key is not below `key`, with that entry in *best; -1 and a
// never-matching entry when the file has no whole entry.
int64_t book_find_first(FILE* file, int64_t entry_count, uint64_t key, BookEntry* best);

// Reads one entry at the current file position; 0 at end of file.
int book_read_entry(FILE* file, BookEntry* entry);

// The book move in long algebraic notation, castling renamed to the king's two-square move.
// Nothing is shared between calls.
MoveText book_move_text(uint16_t move);

// Which of `count` candidates (file order) the clock value t selects by their weights.
int book_choose(const BookEntry* candidates, int count, uint64_t t);
