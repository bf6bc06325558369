// Making and taking back moves: Polyglot keys along real lines, incremental fields against a
// recount, bit-for-bit restoration, the null move and the bounded key history.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "board/bitboard.h"
#include "board/draw.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "position_test_helpers.h"

namespace {

class MakeMoveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_tables(); }
};

TEST_F(MakeMoveTest, PolyglotKeysAlongPlayedLines) {
    struct Case {
        const char* moves;
        uint64_t key;
    };
    const Case cases[] = {
        {"", 0x463B96181691FC9CULL},
        {"e2e4", 0x823C9B50FD114196ULL},
        {"e2e4 d7d5", 0x0756B94461C50FB0ULL},
        {"e2e4 d7d5 e4e5", 0x662FAFB965DB29D4ULL},
        {"e2e4 d7d5 e4e5 f7f5", 0x22A48B5A8E47FF78ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652A607CA3F242C1ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00FDD303C946BDD9ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3C8123EA7B067637ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5C3F9B829B279560ULL},
    };
    for (const Case& c : cases) {
        Position pos = position_from(START_FEN);
        PlayedLine line;
        play_moves(&pos, &line, c.moves);
        EXPECT_EQ(pos.key, c.key) << c.moves;
        expect_consistent(pos, c.moves);
        // The same position read from its FEN has the same key (the reader's en passant
        // square matches the one make_move keeps).
        const Position read = position_from(write_fen(&pos).text);
        EXPECT_EQ(read.key, c.key) << c.moves;
    }
}

TEST_F(MakeMoveTest, EnPassantSquareOnlyWhenACaptureIsPossible) {
    Position pos = position_from(START_FEN);
    PlayedLine line;
    play_moves(&pos, &line, "e2e4");
    EXPECT_EQ(pos.ep, -1);
    play_moves(&pos, &line, "d7d5 e4e5");
    EXPECT_EQ(pos.ep, -1);
    play_moves(&pos, &line, "f7f5");
    EXPECT_EQ(pos.ep, F6);
    play_moves(&pos, &line, "g1f3");
    EXPECT_EQ(pos.ep, -1);  // any next move clears it
    expect_consistent(pos, "after the en passant chance passed");

    // En passant takes the pawn behind the destination, in the pawn key as well.
    pos = position_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const uint64_t pawn_key = pos.pawn_key;
    UndoRecord undo;
    make_move(&pos, &undo, move_from_text(pos, "e5d6"));
    EXPECT_EQ(pos.board[D5], EMPTY);
    EXPECT_EQ(pos.board[D6], PAWN);
    EXPECT_EQ(pos.pawns, square_bit[D6]);
    EXPECT_EQ(pos.colors[BLACK], square_bit[E8]);
    EXPECT_EQ(pos.mat_sig[BLACK], 0);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.pawn_key, pawn_key ^ piece_key[BLACK][PAWN][D5] ^ piece_key[WHITE][PAWN][E5] ^
                                piece_key[WHITE][PAWN][D6]);
    expect_consistent(pos, "white en passant");
}

TEST_F(MakeMoveTest, CastlingRightsFollowTheMaskedSquares) {
    struct Case {
        const char* fen;
        const char* move;
        int castle;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1d1", CASTLE_BK | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h5", CASTLE_WK | CASTLE_WQ | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", CASTLE_WK | CASTLE_BK},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", CASTLE_WQ | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", CASTLE_WK | CASTLE_BK | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "h1h2", CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", CASTLE_BK | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", CASTLE_WK | CASTLE_WQ},
    };
    for (const Case& c : cases) {
        Position pos = position_from(c.fen);
        UndoRecord undo;
        make_move(&pos, &undo, move_from_text(pos, c.move));
        EXPECT_EQ(pos.castle, c.castle) << c.fen << " " << c.move;
        expect_consistent(pos, std::string(c.fen) + " " + c.move);
    }
}

TEST_F(MakeMoveTest, CastlingMovesTheRookButNotThePawnKeyRook) {
    struct Case {
        const char* move;
        int king_from, king_to, rook_from, rook_to, color;
    };
    const Case cases[] = {
        {"e1g1", E1, G1, H1, F1, WHITE},
        {"e1c1", E1, C1, A1, D1, WHITE},
        {"e8g8", E8, G8, H8, F8, BLACK},
        {"e8c8", E8, C8, A8, D8, BLACK},
    };
    for (const Case& c : cases) {
        Position pos = position_from(c.color == WHITE ? "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9"
                                                      : "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9");
        const Move move = move_from_text(pos, c.move);
        EXPECT_TRUE(move == MOVE_WK_CASTLE || move == MOVE_WQ_CASTLE || move == MOVE_BK_CASTLE ||
                    move == MOVE_BQ_CASTLE);
        const uint64_t pawn_key = pos.pawn_key;
        const int castle = pos.castle;
        UndoRecord undo;
        make_move(&pos, &undo, move);
        EXPECT_EQ(pos.board[c.king_to], KING) << c.move;
        EXPECT_EQ(pos.board[c.rook_to], ROOK) << c.move;
        EXPECT_EQ(pos.board[c.rook_from], EMPTY) << c.move;
        EXPECT_EQ(pos.board[c.king_from], EMPTY) << c.move;
        EXPECT_EQ(pos.king_sq[c.color], c.king_to) << c.move;
        EXPECT_EQ(pos.fifty, 6) << c.move;
        EXPECT_EQ(pos.pawn_key, pawn_key ^ piece_key[c.color][KING][c.king_from] ^
                                    piece_key[c.color][KING][c.king_to] ^ castle_key[castle ^ pos.castle])
            << c.move;
        expect_consistent(pos, c.move);
    }
}

TEST_F(MakeMoveTest, PromotionsAndCapturesKeepTheMaterialSignatures) {
    // b7xa8=N: Black loses its rook, White changes a pawn for a knight.
    Position pos = position_from("r3k3/1P6/8/8/8/8/8/4K3 w q - 12 40");
    UndoRecord undo;
    make_move(&pos, &undo, move_from_text(pos, "b7a8n"));
    EXPECT_EQ(pos.mat_sig[BLACK], 0);
    EXPECT_EQ(pos.mat_sig[WHITE], SIG_KNIGHT);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.castle, 0);
    EXPECT_EQ(pos.board[A8], KNIGHT);
    EXPECT_EQ(pos.knights, square_bit[A8]);
    EXPECT_EQ(pos.rooks, 0u);
    expect_consistent(pos, "b7a8n");

    struct Case {
        const char* move;
        int type;
    };
    const Case promotions[] = {{"g7g8n", KNIGHT}, {"g7g8b", BISHOP}, {"g7g8r", ROOK}, {"g7g8q", QUEEN},
                               {"g7h8n", KNIGHT}, {"g7h8b", BISHOP}, {"g7h8r", ROOK}, {"g7h8q", QUEEN}};
    for (const Case& c : promotions) {
        pos = position_from("1k5r/6P1/8/8/8/8/8/4K3 w - - 3 40");
        Position before;
        copy_position(&before, &pos);
        make_move(&pos, &undo, move_from_text(pos, c.move));
        EXPECT_EQ(pos.board[move_to(pos.last_move)], c.type) << c.move;
        EXPECT_EQ(pos.pawns, 0u) << c.move;
        expect_consistent(pos, c.move);
        unmake_move(&pos, &undo);
        EXPECT_EQ(std::memcmp(&pos, &before, sizeof pos), 0) << c.move;
    }
}

// Plays each line move by move; before every move the position is checked against a recount,
// and making then unmaking that move must give back the same bytes. At the end the whole line
// is taken back to the start.
void check_line(const char* fen, const char* moves) {
    Position pos = position_from(fen);
    Position start;
    copy_position(&start, &pos);
    PlayedLine line;
    std::string text = moves;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        const std::string token = text.substr(i, j - i);
        i = j + 1;
        if (token.empty()) continue;
        Position before;
        copy_position(&before, &pos);
        UndoRecord undo;
        const Move move = move_from_text(pos, token.c_str());
        make_move(&pos, &undo, move);
        expect_consistent(pos, std::string(fen) + " ... " + token);
        EXPECT_EQ(pos.last_move, move);
        EXPECT_EQ(pos.ply, before.ply + 1);
        EXPECT_EQ(pos.key_count, before.key_count + 1);
        unmake_move(&pos, &undo);
        ASSERT_EQ(std::memcmp(&pos, &before, sizeof pos), 0) << fen << " ... " << token;
        play_moves(&pos, &line, token);
    }
    unplay_all(&pos, &line);
    EXPECT_EQ(std::memcmp(&pos, &start, sizeof pos), 0) << fen;
}

TEST_F(MakeMoveTest, LongLinesRecountAndRestoreExactly) {
    struct Case {
        const char* fen;
        const char* moves;
    };
    const Case cases[] = {
        // A game with White castling short, Black long, en passant both ways and promotions.
        {START_FEN,
         "e2e4 d7d5 e4d5 g8f6 g1f3 c8g4 f1e2 b8c6 e1g1 d8d6 d2d4 e8c8 c2c4 e7e5 d5e6 f7e6 "
         "b1c3 g4f3 e2f3 g7g5 d4d5 g5g4 h2h4 g4h3 g2h3 e6d5 c4d5 c6b4 a2a3 b4d5 c3d5 f6d5 "
         "f3d5 d6d5 d1d5 d8d5 b2b4 d5d3 b4b5 d3a3 a1a3 f8a3 c1a3 c7c5 b5c6 b7c6 f2f4 h7h5 "
         "f4f5 h5h4 f5f6 c8d7 f6f7 h8h5 f7f8n d7c7 a3c5 a7a5 c5d4 a5a4 g1g2 a4a3 g2g1 a3a2 "
         "f8e6 c7d6 d4b2 a2a1q b2a1 h5e5"},
        // White castling long and Black short.
        {"r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 4 8",
         "e1c1 e8g8 d4e5 c6e5 f3e5 d7e6 e4d5 f6d5 c3d5 e6d5 d2d5 a8d8 d5d8 f8d8 d1d8"},
        // Every promotion, with and without a capture, and captures of rooks on the corners.
        {"r6r/1P2k1P1/8/8/8/8/1p2K1p1/R6R w - - 0 1", "b7a8q g2h1n g7h8r b2a1b"},
        {"8/P6P/8/8/2k5/4K3/p6p/8 w - - 0 1", "a7a8n a2a1r h7h8b h2h1q a8c7 a1a8 h8g7 h1h8"},
        {"rn2k1nr/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", "a1a8 h8h1 e1d2 e8f7"},
        // En passant on both wings for both sides.
        {"4k3/3p4/8/4P3/1p6/8/P7/4K3 w - - 0 1", "a2a4 b4a3 e1d1 d7d5 e5d6 e8d7"},
        {"4k3/7p/8/6P1/p7/8/1P6/4K3 w - - 0 1", "b2b4 a4b3 e1f1 h7h5 g5h6 e8f7"},
    };
    for (const Case& c : cases) check_line(c.fen, c.moves);
}

TEST_F(MakeMoveTest, NullMovePassesTheTurn) {
    Position pos = position_from("r3k2r/8/8/8/4Pp2/8/8/R3K2R b KQkq e3 7 40");
    Position before;
    copy_position(&before, &pos);
    NullUndo undo;
    make_null_move(&pos, &undo);
    EXPECT_EQ(pos.side, WHITE);
    EXPECT_EQ(pos.ep, -1);
    EXPECT_EQ(pos.fifty, 8);
    EXPECT_EQ(pos.last_move, 0u);
    EXPECT_EQ(pos.ply, 1);
    EXPECT_EQ(pos.key_count, 8);
    EXPECT_EQ(pos.key, before.key ^ ep_key[file_of(E3)] ^ side_key);
    EXPECT_EQ(pos.pawn_key, before.pawn_key);
    expect_consistent(pos, "after the null move");

    // Moves made on top of a null move come back off in order.
    PlayedLine line;
    play_moves(&pos, &line, "e1g1 e8c8 e4e5 f4f3");
    NullUndo second;
    make_null_move(&pos, &second);
    expect_consistent(pos, "second null move");
    unmake_null_move(&pos, &second);
    unplay_all(&pos, &line);
    unmake_null_move(&pos, &undo);
    EXPECT_EQ(std::memcmp(&pos, &before, sizeof pos), 0);
}

TEST_F(MakeMoveTest, KingCaptureIsTakenBackExactly) {
    Position pos = position_from("7k/8/8/8/8/8/8/K6R w - - 0 1");
    Position before;
    copy_position(&before, &pos);
    const Move move = move_from_text(pos, "h1h8");
    ASSERT_EQ(move_captured(move), KING);
    UndoRecord undo;
    make_move(&pos, &undo, move);
    EXPECT_EQ(pos.kings & square_bit[H8], square_bit[H8]);  // the king is not removed
    unmake_move(&pos, &undo);
    EXPECT_EQ(std::memcmp(&pos, &before, sizeof pos), 0);
}

// Knight shuffles never change material or pawns, so the history only grows.
const char* SHUFFLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};

TEST_F(MakeMoveTest, KeyHistoryShiftsWhenFull) {
    Position pos = position_from("6n1/4k3/8/8/8/8/4K3/6N1 w - - 0 1");
    for (int i = 1; i < KEY_HISTORY_SIZE; i++) pos.key_history[i] = 1000 + i;
    pos.key_count = KEY_HISTORY_SIZE - 1;
    pos.key_history[pos.key_count] = pos.key;
    pos.key ^= 0x5555;
    push_key_history(&pos);
    ASSERT_EQ(pos.key_count, KEY_HISTORY_KEEP);
    for (int i = 0; i < KEY_HISTORY_KEEP - 1; i++)
        ASSERT_EQ(pos.key_history[i], uint64_t(1000 + KEY_HISTORY_SIZE - KEY_HISTORY_KEEP + i)) << i;
    EXPECT_EQ(pos.key_history[KEY_HISTORY_KEEP - 1], pos.key ^ 0x5555);
    EXPECT_EQ(pos.key_history[KEY_HISTORY_KEEP], pos.key);
}

TEST_F(MakeMoveTest, LongReversibleGameKeepsRepetitionDetection) {
    // 300 knight shuffles as a game, then a pawn move: the history must stay in bounds and
    // the repetitions after the pawn move must still be found.
    Position pos = position_from("6n1/4k3/8/8/8/3P4/4K3/6N1 w - - 0 1");
    PlayedLine scratch;
    for (int i = 0; i < 300; i++) {
        scratch.count = 0;
        play_moves(&pos, &scratch, SHUFFLE[i % 4]);
        ASSERT_LT(pos.key_count, KEY_HISTORY_SIZE);
        ASSERT_EQ(pos.key_history[pos.key_count], pos.key);
        if (i >= 99) {
            ASSERT_EQ(is_draw_by_rule(&pos), 1);
        }
    }
    expect_consistent(pos, "after 300 shuffles");
    scratch.count = 0;
    play_moves(&pos, &scratch, "d3d4 e7e6");
    EXPECT_EQ(pos.fifty, 1);
    for (int i = 0; i < 3; i++) {
        scratch.count = 0;
        play_moves(&pos, &scratch, SHUFFLE[i]);
        EXPECT_EQ(is_draw_by_rule(&pos), 0) << i;
    }
    scratch.count = 0;
    play_moves(&pos, &scratch, SHUFFLE[3]);
    EXPECT_EQ(is_draw_by_rule(&pos), 1);
    expect_consistent(pos, "after the pawn move and four shuffles");
}

TEST_F(MakeMoveTest, SearchLineAcrossAShiftComesBackToItsRoot) {
    Position pos = position_from("6n1/4k3/8/8/8/8/4K3/6N1 w - - 0 1");
    PlayedLine game;
    for (int i = 0; i < 200; i++) play_moves(&pos, &game, SHUFFLE[i % 4]);
    game.count = 0;  // game moves are never taken back
    pos.ply = 0;     // the search counts plies from its root
    Position root;
    copy_position(&root, &pos);

    // A 127-ply line with null moves mixed in, as a deep search could play it.
    PlayedLine line;
    NullUndo nulls[MAX_PLY];
    int null_count = 0;
    int order[MAX_PLY];
    for (int ply = 0; ply < 127; ply++) {
        if (ply % 10 == 9) {
            make_null_move(&pos, &nulls[null_count++]);
            order[ply] = 1;
        } else {
            // After a null move the other side's knight moves, so pick by what stands there.
            const char* moves = pos.side == WHITE ? (pos.board[G1] ? "g1f3" : "f3g1") : (pos.board[G8] ? "g8f6" : "f6g8");
            play_moves(&pos, &line, moves);
            order[ply] = 0;
        }
        ASSERT_LT(pos.key_count, KEY_HISTORY_SIZE);
        expect_consistent(pos, "ply " + std::to_string(ply));
    }
    for (int ply = 126; ply >= 0; ply--) {
        if (order[ply])
            unmake_null_move(&pos, &nulls[--null_count]);
        else
            unmake_move(&pos, &line.undo[--line.count]);
        ASSERT_GE(pos.key_count, 0);
        ASSERT_EQ(pos.key_history[pos.key_count], pos.key);
    }
    // Everything but the history's placement is as before the line.
    EXPECT_EQ(std::memcmp(&pos, &root, offsetof(Position, key_count)), 0);
    EXPECT_EQ(pos.key, root.key);
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.key_history[pos.key_count - 4], pos.key);
}

}  // namespace
