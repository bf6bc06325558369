// Piece-square values and king danger by square, built once at start-up.
#include "board/psq.h"

#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"

PsqEntry psq_table[2][8][64];
int king_danger[2][64];

namespace {

// Components of one piece in one phase: by file a..h, by rank 1..8, and by the
// distance from each of the two long diagonals.
struct PsqShape {
    int file[8];
    int rank[8];
    int diag[8];
};

// [type][phase]: phase 0 opening, 1 endgame; types 1..6.
const PsqShape PSQ_SHAPES[7][2] = {
    {{}, {}},
    {// pawn
     {{-16, -7, -1, 5, 5, -1, -7, -16}, {0, -3, -2, 0, 1, 2, 0, 0}, {2, 1, 0, -1, -1, -1, -1, -1}},
     {{-4, -5, -7, -8, -8, -7, -5, -4}, {0, -2, -3, 1, 4, 7, 1, 0}, {}}},
    {// knight
     {{-26, -9, 2, 5, 5, 2, -9, -26}, {-30, -9, 6, 16, 20, 19, 11, -11}, {}},
     {{-10, -3, 0, 2, 2, 0, -3, -10}, {-10, -4, -1, 2, 4, 6, 3, -5}, {3, 2, 1, 0, -2, -4, -6, -8}}},
    {// bishop
     {{}, {-7, 0, 0, 0, 0, 0, 0, -1}, {11, 6, 2, -2, -4, -6, -7, -11}},
     {{}, {}, {5, 3, 1, 1, -2, -2, -3, -5}}},
    {// rook
     {{-2, 1, 4, 7, 7, 4, 1, -2}, {}, {}},
     {{}, {}, {}}},
    {// queen
     {{-3, 0, 1, 3, 3, 1, 0, -3}, {-7, 0, 0, 1, 1, 0, 0, -1}, {4, 2, 0, -1, -2, -4, -6, -9}},
     {{-3, 0, 1, 3, 3, 1, 0, -3}, {-3, 0, 1, 3, 3, 1, 0, -3}, {3, 2, 1, -1, -3, -5, -7, -11}}},
    {// king
     {{26, 30, 0, -20, -20, 0, 30, 26}, {3, 0, -5, -9, -13, -17, -17, -17}, {}},
     {{-13, 1, 11, 16, 16, 11, 1, -13}, {-29, -4, 1, 6, 10, 6, 1, -10}, {0, -2, -4, -7, -10, -14, -23, -32}}},
};

int shape_value(const PsqShape& s, int f, int r) {
    return s.file[f] + s.rank[r] + s.diag[std::abs(f - r)] + s.diag[std::abs(f + r - 7)];
}

constexpr int KING_DANGER_FILE[8] = {1, 0, 2, 4, 4, 2, 0, 1};
constexpr int KING_DANGER_RANK[8] = {0, 1, 3, 4, 5, 6, 7, 8};

// The same square seen from the other side of the board.
constexpr int flip(int sq) { return sq ^ 56; }

}  // namespace

void psq_init() {
    std::memset(psq_table, 0, sizeof psq_table);
    for (int type = PAWN; type <= KING; type++) {
        for (int sq = 0; sq < 64; sq++) {
            int f = file_of(sq), r = rank_of(sq);
            PsqEntry e = {shape_value(PSQ_SHAPES[type][0], f, r), shape_value(PSQ_SHAPES[type][1], f, r)};
            psq_table[WHITE][type][sq] = e;
            psq_table[BLACK][type][flip(sq)] = e;
        }
    }
    for (int sq = 0; sq < 64; sq++) {
        int danger = KING_DANGER_FILE[file_of(sq)] + KING_DANGER_RANK[rank_of(sq)];
        king_danger[WHITE][sq] = danger;
        king_danger[BLACK][flip(sq)] = danger;
    }
}
