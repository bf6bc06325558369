/*
 * Checks the hash key tables against the 781 Polyglot random numbers: pieces fill 0 to 767,
 * castling rights 768 to 771, en passant files 772 to 779, the side to move 780. The last test
 * XORs entries into a whole position's key.
 */
#include <gtest/gtest.h>

#include "board/bitboard.h"
#include "board/keys.h"

namespace {

class KeyTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static initializer builds the tables once per process, before the first test body
        // reads them.
        static const bool built = (init_tables(), true);
        (void)built;
    }
};

TEST_F(KeyTablesTest, PieceKeysFollowTheBookOrder) {
    EXPECT_EQ(piece_key[BLACK][PAWN][A1], polyglot_random64[0]);
    EXPECT_EQ(piece_key[WHITE][PAWN][A1], polyglot_random64[64]);
    EXPECT_EQ(piece_key[BLACK][KNIGHT][C3], polyglot_random64[128 + C3]);
    // Blocks of 64 squares alternate black and white per piece type, so the white queen's is 2 * 4
    // + 1 = 9.
    EXPECT_EQ(piece_key[WHITE][QUEEN][D1], polyglot_random64[64 * 9 + D1]);
    EXPECT_EQ(piece_key[WHITE][KING][H8], polyglot_random64[767]);
    for (int c = 0; c < 2; c++)
        for (int s = 0; s < 64; s++) {
            EXPECT_EQ(piece_key[c][EMPTY][s], 0u);
            EXPECT_EQ(piece_key[c][7][s], 0u);
        }
}

TEST_F(KeyTablesTest, CastleAndEnPassantKeys) {
    EXPECT_EQ(castle_key[0], 0u);
    EXPECT_EQ(castle_key[CASTLE_WK], polyglot_random64[768]);
    EXPECT_EQ(castle_key[CASTLE_BQ], polyglot_random64[771]);
    // Each set's key is the XOR of its single rights, e.g. castle_key[7] == castle_key[5] ^
    // castle_key[2].
    for (int rights = 0; rights < 16; rights++)
        for (int bit = 1; bit < 16; bit <<= 1)
            if (!(rights & bit)) {
                EXPECT_EQ(castle_key[rights | bit], castle_key[rights] ^ castle_key[bit]);
            }
    for (int f = 0; f < 8; f++) EXPECT_EQ(ep_key[f], polyglot_random64[772 + f]);
    EXPECT_EQ(side_key, polyglot_random64[780]);
}

// The start position built from the tables alone has the published book key.
TEST_F(KeyTablesTest, StartPositionKey) {
    const int back_rank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    uint64_t key = 0;
    for (int f = 0; f < 8; f++) {
        key ^= piece_key[WHITE][back_rank[f]][f] ^ piece_key[WHITE][PAWN][8 + f];
        key ^= piece_key[BLACK][back_rank[f]][56 + f] ^ piece_key[BLACK][PAWN][48 + f];
    }
    // side_key goes in when White is to move.
    key ^= castle_key[15] ^ side_key;
    EXPECT_EQ(key, 0x463B96181691FC9CULL);
}

}  // namespace
