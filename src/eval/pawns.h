// Pawn structure and the pawn table: everything that depends only on the pawns, the two
// king squares and the castling rights, cached by pawn_key.
#pragma once

#include "board/types.h"

struct EvalInfo;

struct PawnEntry {
    uint32_t lock;             // upper 32 bits of pawn_key
    Bitboard passed;           // passed pawns of both colours
    int16_t open_diff;         // opening pawn score, White's minus Black's
    int16_t end_diff;          // endgame pawn score, White's minus Black's
    int8_t shelter[2];         // shelter count of each king on its current square
    int8_t shelter_short[2];   // shelter count at g1 / g8, 0 without the short right
    int8_t shelter_long[2];    // shelter count at c1 / c8, 0 without the long right
};

constexpr int PAWN_HASH_DEFAULT_MB = 32;
constexpr int PAWN_HASH_MIN_MB = 4;
constexpr uint64_t PAWN_ENTRY_BYTES = 32;  // sizing unit of one entry

// A pawn table: its entries and their index mask (entries - 1). Each search thread owns one.
// Never empty: before the first successful allocation (and after pawn_table_free) it is the
// one-entry stand-in it holds itself. It frees its memory when destroyed and is not copied.
struct PawnTable {
    PawnEntry stand_in{};
    PawnEntry* entries = &stand_in;
    uint64_t mask = 0;

    PawnTable() = default;
    PawnTable(const PawnTable&) = delete;
    PawnTable& operator=(const PawnTable&) = delete;
    ~PawnTable();
};

// Replaces the table's entries by the largest power-of-two count that fits in mb megabytes
// (mb raised to at least 4). When the memory cannot be had (the table would exceed the
// machine's memory, mb is negative, or the allocation fails), prints the allocation message
// and keeps the entries in use; with none yet, it takes the smallest table that can be had.
void pawn_table_alloc(PawnTable* table, int mb);
// Back to the one-entry stand-in, the memory released.
void pawn_table_free(PawnTable* table);
// Empties every entry in place.
void pawn_table_clear(PawnTable* table);
inline uint64_t pawn_table_entries(const PawnTable* table) { return table->mask + 1; }

// The table slot of a pawn key; a hit when its lock equals the key's upper half.
inline PawnEntry* pawn_slot(PawnTable* table, uint64_t pawn_key) {
    return &table->entries[uint32_t(pawn_key) & table->mask];
}

// Scores the pawn structure of colour c into ei->score_open[c] and ei->score_end[c], and
// fills the passed set and the shelter counts of c in ei->pawn_entry.
void eval_pawns(const Position* pos, EvalInfo* ei, int c);

extern const int passer_rank_base[8];
extern const int weak_file_penalty[8];
extern const int weak_rank_penalty[8];
extern const int weak_king_penalty[8];

// Direction helpers for colour c: forward is north for White, south for Black.
inline Bitboard shift_forward(int c, Bitboard b) { return c == WHITE ? b << 8 : b >> 8; }
inline Bitboard shift_backward(int c, Bitboard b) { return c == WHITE ? b >> 8 : b << 8; }

inline Bitboard fill_north(Bitboard b) {
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
    return b;
}
inline Bitboard fill_south(Bitboard b) {
    b |= b >> 8;
    b |= b >> 16;
    b |= b >> 32;
    return b;
}

// The set united with every square ahead of (behind) its members on the same files.
inline Bitboard fill_forward(int c, Bitboard b) { return c == WHITE ? fill_north(b) : fill_south(b); }
inline Bitboard fill_backward(int c, Bitboard b) { return c == WHITE ? fill_south(b) : fill_north(b); }
// Only the squares strictly ahead of (behind) the members.
inline Bitboard span_forward(int c, Bitboard b) { return shift_forward(c, fill_forward(c, b)); }
inline Bitboard span_backward(int c, Bitboard b) { return shift_backward(c, fill_backward(c, b)); }

inline int relative_rank(int c, int sq) { return c == WHITE ? rank_of(sq) : 7 - rank_of(sq); }

// King distance: the larger of the file and rank differences.
inline int square_distance(int a, int b) {
    int df = file_of(a) - file_of(b);
    int dr = rank_of(a) - rank_of(b);
    if (df < 0) df = -df;
    if (dr < 0) dr = -dr;
    return df > dr ? df : dr;
}
