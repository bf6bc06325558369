/*
 * Checks the packed move word from both directions: fixed castling constants against words built
 * from fields, and fields read back from a built word.
 */
#include <gtest/gtest.h>

#include "board/types.h"

// The castling words are fixed constants; building them from their fields must agree.
TEST(MoveWord, CastlingWordsMatchTheirFields) {
    EXPECT_EQ(MOVE_WK_CASTLE, make_move_word(E1, G1, KING, 0, 0, MOVE_CASTLE));
    EXPECT_EQ(MOVE_WQ_CASTLE, make_move_word(E1, C1, KING, 0, 0, MOVE_CASTLE));
    EXPECT_EQ(MOVE_BK_CASTLE, make_move_word(E8, G8, KING, 0, 0, MOVE_CASTLE));
    EXPECT_EQ(MOVE_BQ_CASTLE, make_move_word(E8, C8, KING, 0, 0, MOVE_CASTLE));
}

TEST(MoveWord, FieldsRoundTripAndTacticalMask) {
    Move m = make_move_word(B7, A8, PAWN, ROOK, KNIGHT, MOVE_PROMOTION);
    EXPECT_EQ(move_from(m), B7);
    EXPECT_EQ(move_to(m), A8);
    EXPECT_EQ(move_piece(m), PAWN);
    EXPECT_EQ(move_captured(m), ROOK);
    EXPECT_EQ(move_promoted(m), KNIGHT);
    EXPECT_TRUE(move_is_tactical(m));
    // A double push carries a flag too, so having a flag is not enough to be tactical.
    EXPECT_FALSE(move_is_tactical(make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH)));
    EXPECT_TRUE(move_is_tactical(make_move_word(E5, D6, PAWN, PAWN, 0, MOVE_EN_PASSANT)));
    // This word's fields end at bit 24; anything stored higher would survive the shift.
    EXPECT_EQ(m >> 25, 0u);
}
