// Bitboard tables built once at start-up, constant masks and the magic slider lookups.
#pragma once

#include "board/types.h"

// Ray directions: 0 SW(-9) 1 W(-1) 2 NW(+7) 3 N(+8) 4 NE(+9) 5 E(+1) 6 SE(-7) 7 S(-8); 8 = none.
constexpr int NO_DIRECTION = 8;

constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_1 = 0xFFULL;
constexpr Bitboard QUEEN_SIDE_FILES = 0x0F0F0F0F0F0F0F0FULL;  // files a-d
constexpr Bitboard KING_SIDE_FILES = 0xF0F0F0F0F0F0F0F0ULL;   // files e-h
constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;     // b1, d1, f1, h1, a2, ...
constexpr Bitboard DARK_SQUARES = ~LIGHT_SQUARES;             // a1, c1, ...

constexpr int BISHOP_TABLE_SIZE = 5248;   // bishop blocks start at 0
constexpr int SLIDER_TABLE_SIZE = 107648; // rook blocks follow from 5248

extern const Bitboard square_bit[64];
extern const Bitboard file_mask[8];
extern const Bitboard rank_mask[8];
extern const Bitboard rank7_mask[2];  // relative seventh rank per colour
extern const Bitboard rank8_mask[2];  // relative eighth rank per colour

extern int castle_mask[64];
extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard pawn_push[64][2];
extern Bitboard pawn_double_push[64][2];
extern Bitboard pawn_attacks[64][2];
extern int direction[64][64];
extern Bitboard ray[8][64];
extern Bitboard between[64][64];
extern Bitboard passed_mask[2][64];
extern Bitboard king_zone[2][64];
extern Bitboard king_shield[2][64];
extern Bitboard slider_attacks[SLIDER_TABLE_SIZE];

struct MagicEntry {
    Bitboard mask;
    Bitboard magic;
    const Bitboard* attacks;  // the square's block in slider_attacks
    int shift;
};
extern MagicEntry bishop_magics[64];
extern MagicEntry rook_magics[64];

// The stored multipliers (magics.cpp); init_tables copies them into the entries above.
extern const Bitboard bishop_magic[64];
extern const Bitboard rook_magic[64];

// Builds the board's fixed tables: attacks, lines, king areas, passed-pawn masks, keys and the
// sliders. The tables of the layers above have their own builders; build_static_tables
// runs them all.
void init_tables();

inline Bitboard bishop_attacks(int sq, Bitboard occ) {
    const MagicEntry& m = bishop_magics[sq];
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
}

inline Bitboard rook_attacks(int sq, Bitboard occ) {
    const MagicEntry& m = rook_magics[sq];
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
}

inline Bitboard queen_attacks(int sq, Bitboard occ) {
    return bishop_attacks(sq, occ) | rook_attacks(sq, occ);
}

inline int popcount(Bitboard b) { return __builtin_popcountll(b); }
inline int lsb(Bitboard b) { return __builtin_ctzll(b); }
inline int msb(Bitboard b) { return 63 ^ __builtin_clzll(b); }
inline int pop_lsb(Bitboard& b) {
    int s = lsb(b);
    b &= b - 1;
    return s;
}
