// Start-up construction of the attack, line, pawn and king-area tables, the constant masks,
// and the magic slider lookup tables.
#include "board/bitboard.h"

#include <cstring>

#include "board/keys.h"

#define SQ_BITS8(r)                                                                      \
    1ULL << (8 * (r) + 0), 1ULL << (8 * (r) + 1), 1ULL << (8 * (r) + 2), 1ULL << (8 * (r) + 3), \
        1ULL << (8 * (r) + 4), 1ULL << (8 * (r) + 5), 1ULL << (8 * (r) + 6), 1ULL << (8 * (r) + 7)

const Bitboard square_bit[64] = {SQ_BITS8(0), SQ_BITS8(1), SQ_BITS8(2), SQ_BITS8(3),
                                 SQ_BITS8(4), SQ_BITS8(5), SQ_BITS8(6), SQ_BITS8(7)};
#undef SQ_BITS8

const Bitboard file_mask[8] = {FILE_A,      FILE_A << 1, FILE_A << 2, FILE_A << 3,
                               FILE_A << 4, FILE_A << 5, FILE_A << 6, FILE_A << 7};
const Bitboard rank_mask[8] = {RANK_1,       RANK_1 << 8,  RANK_1 << 16, RANK_1 << 24,
                               RANK_1 << 32, RANK_1 << 40, RANK_1 << 48, RANK_1 << 56};
const Bitboard rank7_mask[2] = {RANK_1 << 48, RANK_1 << 8};
const Bitboard rank8_mask[2] = {RANK_1 << 56, RANK_1};

int castle_mask[64];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];
Bitboard pawn_push[64][2];
Bitboard pawn_double_push[64][2];
Bitboard pawn_attacks[64][2];
int direction[64][64];
Bitboard ray[8][64];
Bitboard between[64][64];
Bitboard passed_mask[2][64];
Bitboard king_zone[2][64];
Bitboard king_shield[2][64];
Bitboard slider_attacks[SLIDER_TABLE_SIZE];
MagicEntry bishop_magics[64];
MagicEntry rook_magics[64];

namespace {

constexpr int KNIGHT_OFFSETS[8] = {-17, -10, 6, 15, 17, 10, -6, -15};
constexpr int KING_OFFSETS[8] = {-9, -1, 7, 8, 9, 1, -7, -8};
constexpr int DIRECTION_OFFSETS[8] = {-9, -1, 7, 8, 9, 1, -7, -8};

// The square s + offset when it is on the board and no more than two files away
// (a wrap across the board edge moves six or seven files), else -1.
int leap(int s, int offset) {
    int t = s + offset;
    if (t < 0 || t > 63) return -1;
    int df = file_of(t) - file_of(s);
    if (df < -2 || df > 2) return -1;
    return t;
}

Bitboard leap_bit(int s, int offset) {
    int t = leap(s, offset);
    return t < 0 ? 0 : square_bit[t];
}

// Squares on files lo..hi (clipped to the board) and ranks rlo..rhi (clipped).
Bitboard box(int flo, int fhi, int rlo, int rhi) {
    Bitboard b = 0;
    for (int f = flo; f <= fhi; f++)
        for (int r = rlo; r <= rhi; r++)
            if (f >= 0 && f < 8 && r >= 0 && r < 8) b |= square_bit[make_square(f, r)];
    return b;
}

void build_leapers() {
    for (int s = 0; s < 64; s++) {
        for (int i = 0; i < 8; i++) {
            knight_attacks[s] |= leap_bit(s, KNIGHT_OFFSETS[i]);
            king_attacks[s] |= leap_bit(s, KING_OFFSETS[i]);
        }
        pawn_push[s][WHITE] = leap_bit(s, 8);
        pawn_push[s][BLACK] = leap_bit(s, -8);
        pawn_attacks[s][WHITE] = leap_bit(s, 7) | leap_bit(s, 9);
        pawn_attacks[s][BLACK] = leap_bit(s, -7) | leap_bit(s, -9);
        pawn_double_push[s][WHITE] = leap_bit(s, 16);
        pawn_double_push[s][BLACK] = leap_bit(s, -16);
    }
}

void build_lines() {
    for (int s = 0; s < 64; s++) {
        for (int t = 0; t < 64; t++) direction[s][t] = NO_DIRECTION;
        for (int d = 0; d < 8; d++) {
            int prev = s;
            for (;;) {
                int next = prev + DIRECTION_OFFSETS[d];
                if (next < 0 || next > 63) break;
                if (file_of(prev) == 0 && file_of(next) == 7) break;
                if (file_of(prev) == 7 && file_of(next) == 0) break;
                ray[d][s] |= square_bit[next];
                direction[s][next] = d;
                prev = next;
            }
        }
    }
    for (int s = 0; s < 64; s++)
        for (int t = 0; t < 64; t++)
            if (direction[s][t] != NO_DIRECTION)
                between[s][t] = ray[direction[s][t]][s] & ray[direction[t][s]][t];
}

void build_king_areas() {
    for (int s = 0; s < 64; s++) {
        int f = file_of(s), r = rank_of(s);

        // White: own rank and the one above, plus rank 3 for a king on rank 1.
        Bitboard zone = box(f - 1, f + 1, r, r + 1);
        if (r == 0) zone |= box(f - 1, f + 1, 2, 2);
        if (r <= 6) {
            if (f == 0) zone |= box(2, 2, r, r + 1);
            if (f == 7) zone |= box(5, 5, r, r + 1);
        }
        king_zone[WHITE][s] = zone;

        // Black mirrors it: own rank and the one below, plus rank 6 for a king on rank 8.
        zone = box(f - 1, f + 1, r - 1, r);
        if (r == 7) zone |= box(f - 1, f + 1, 5, 5);
        if (r >= 1) {
            if (f == 0) zone |= box(2, 2, r - 1, r);
            if (f == 7) zone |= box(5, 5, r - 1, r);
        }
        king_zone[BLACK][s] = zone;

        // Shields: the second rank in front of a king still on its first two ranks;
        // a king on c..f of its back rank does not count the central d and e pawns.
        if (r <= 1) {
            Bitboard shield = box(f - 1, f + 1, 1, 1);
            if (r == 0 && f >= 2 && f <= 5) shield &= ~(square_bit[D2] | square_bit[E2]);
            king_shield[WHITE][s] = shield;
        }
        if (r >= 6) {
            Bitboard shield = box(f - 1, f + 1, 6, 6);
            if (r == 7 && f >= 2 && f <= 5) shield &= ~(square_bit[D7] | square_bit[E7]);
            king_shield[BLACK][s] = shield;
        }
    }
}

void build_passed_masks() {
    for (int s = 0; s < 64; s++) {
        int f = file_of(s), r = rank_of(s);
        if (r < 1 || r > 6) continue;
        passed_mask[WHITE][s] = box(f - 1, f + 1, r + 1, 7);
        passed_mask[BLACK][s] = box(f - 1, f + 1, 0, r - 1);
    }
}

// The four directions of a slider, as indices of DIRECTION_OFFSETS: the even ones diagonal (a
// bishop's), the odd ones straight (a rook's).
constexpr int SLIDER_DIRECTIONS = 4;
int slider_direction(int bishop, int i) { return 2 * i + (bishop ? 0 : 1); }

// Attack set of a slider on s over the given occupancy, by walking its four rays;
// each ray stops after the first occupied square.
Bitboard slow_slider_attacks(int s, Bitboard occ, int bishop) {
    Bitboard attacks = 0;
    for (int i = 0; i < SLIDER_DIRECTIONS; i++) {
        const int d = slider_direction(bishop, i);
        Bitboard r = ray[d][s];
        attacks |= r;
        Bitboard blockers = r & occ;
        if (blockers) {
            // The nearest blocker is the lowest square for rising offsets, the highest otherwise.
            int b = DIRECTION_OFFSETS[d] > 0 ? lsb(blockers) : msb(blockers);
            attacks &= ~ray[d][b];
        }
    }
    return attacks;
}

// The relevant occupancy: the rays of s without the last square of each at the board edge.
Bitboard relevant_mask(int s, int bishop) {
    Bitboard mask = 0;
    for (int i = 0; i < SLIDER_DIRECTIONS; i++) {
        const int d = slider_direction(bishop, i);
        Bitboard r = ray[d][s];
        if (r) r &= ~square_bit[DIRECTION_OFFSETS[d] > 0 ? msb(r) : lsb(r)];
        mask |= r;
    }
    return mask;
}

void build_sliders() {
    int offset = 0;
    for (int bishop = 1; bishop >= 0; bishop--) {
        MagicEntry* entries = bishop ? bishop_magics : rook_magics;
        const Bitboard* magics = bishop ? bishop_magic : rook_magic;
        for (int s = 0; s < 64; s++) {
            MagicEntry& e = entries[s];
            e.mask = relevant_mask(s, bishop);
            e.magic = magics[s];
            int bits = popcount(e.mask);
            e.shift = 64 - bits;
            Bitboard* block = slider_attacks + offset;
            e.attacks = block;
            offset += 1 << bits;

            int squares[12];
            int n = 0;
            for (Bitboard b = e.mask; b;) squares[n++] = pop_lsb(b);
            for (int i = 0; i < (1 << n); i++) {
                Bitboard occ = 0;
                for (int j = 0; j < n; j++)
                    if ((i >> j) & 1) occ |= square_bit[squares[j]];
                block[(occ * e.magic) >> e.shift] =
                    slow_slider_attacks(s, occ, bishop);
            }
        }
    }
}

}  // namespace

void init_tables() {
    std::memset(castle_mask, 0, sizeof castle_mask);
    std::memset(knight_attacks, 0, sizeof knight_attacks);
    std::memset(king_attacks, 0, sizeof king_attacks);
    std::memset(pawn_push, 0, sizeof pawn_push);
    std::memset(pawn_double_push, 0, sizeof pawn_double_push);
    std::memset(pawn_attacks, 0, sizeof pawn_attacks);
    std::memset(direction, 0, sizeof direction);
    std::memset(ray, 0, sizeof ray);
    std::memset(between, 0, sizeof between);
    std::memset(passed_mask, 0, sizeof passed_mask);
    std::memset(king_zone, 0, sizeof king_zone);
    std::memset(king_shield, 0, sizeof king_shield);
    std::memset(slider_attacks, 0, sizeof slider_attacks);
    std::memset(bishop_magics, 0, sizeof bishop_magics);
    std::memset(rook_magics, 0, sizeof rook_magics);

    for (int s = 0; s < 64; s++) castle_mask[s] = 15;
    castle_mask[A1] &= ~CASTLE_WQ;
    castle_mask[H1] &= ~CASTLE_WK;
    castle_mask[A8] &= ~CASTLE_BQ;
    castle_mask[H8] &= ~CASTLE_BK;
    castle_mask[E1] &= ~(CASTLE_WK | CASTLE_WQ);
    castle_mask[E8] &= ~(CASTLE_BK | CASTLE_BQ);

    build_leapers();
    build_lines();
    build_king_areas();
    build_passed_masks();
    init_keys();
    build_sliders();
}
