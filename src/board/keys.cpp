// Arranges the Polyglot Random64 numbers into the key tables used by the position keys.
#include "board/keys.h"

#include <cstring>

uint64_t piece_key[2][8][64];
uint64_t castle_key[16];
uint64_t ep_key[8];

namespace {
constexpr int CASTLE_BASE = 768;
constexpr int EP_BASE = 772;
}  // namespace

void init_keys() {
    std::memset(piece_key, 0, sizeof piece_key);
    for (int type = PAWN; type <= KING; type++) {
        // The book format interleaves colours: black pawn, white pawn, black knight, ...
        int black_kind = 2 * (type - 1);
        int white_kind = black_kind + 1;
        for (int sq = 0; sq < 64; sq++) {
            piece_key[WHITE][type][sq] = polyglot_random64[64 * white_kind + sq];
            piece_key[BLACK][type][sq] = polyglot_random64[64 * black_kind + sq];
        }
    }
    for (int rights = 0; rights < 16; rights++) {
        uint64_t k = 0;
        for (int bit = 0; bit < 4; bit++)
            if (rights & (1 << bit)) k ^= polyglot_random64[CASTLE_BASE + bit];
        castle_key[rights] = k;
    }
    for (int file = 0; file < 8; file++) ep_key[file] = polyglot_random64[EP_BASE + file];
}
