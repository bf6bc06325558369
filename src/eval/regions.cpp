// The trapped-piece regions and the mop-up edge table, built once at start-up.
#include "eval/regions.h"

#include "board/bitboard.h"

Bitboard own_half[2];
Bitboard trap_region[2];
int edge_bonus[64];

namespace {

constexpr int EDGE_DISTANCE[8] = {50, 30, 10, 0, 0, 10, 30, 50};

}  // namespace

void region_init() {
    Bitboard low = rank_mask[0] | rank_mask[1] | rank_mask[2] | rank_mask[3];
    Bitboard high = ~low;
    own_half[WHITE] = low;
    own_half[BLACK] = high;
    // The enemy half, plus the wing squares of the fourth (fifth) rank.
    trap_region[WHITE] = high | square_bit[A4] | square_bit[B4] | square_bit[G4] | square_bit[H4];
    trap_region[BLACK] = low | square_bit[A5] | square_bit[B5] | square_bit[G5] | square_bit[H5];
}

void edge_init() {
    for (int sq = 0; sq < 64; sq++) {
        int ef = EDGE_DISTANCE[file_of(sq)], er = EDGE_DISTANCE[rank_of(sq)];
        edge_bonus[sq] = ef + er + (ef > er ? ef : er);
    }
}
