// FEN reading and writing, the Polyglot keys of a set-up position and the draw-by-rule test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/bitboard.h"
#include "board/draw.h"
#include "board/fen.h"
#include "board/keys.h"
#include "position_test_helpers.h"
#include "uci/uci.h"

namespace {

class FenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_tables(); }
};

// Polyglot number of a piece, straight from the published table layout.
uint64_t random64_piece(int color, int type, int sq) {
    const int kind = 2 * (type - 1) + (color == WHITE ? 1 : 0);
    return polyglot_random64[64 * kind + sq];
}

TEST_F(FenTest, StartPositionFields) {
    const Position pos = position_from(START_FEN);
    EXPECT_EQ(popcount(pos.occupied), 32);
    EXPECT_EQ(pos.mat_sig[WHITE], 485);
    EXPECT_EQ(pos.mat_sig[BLACK], 485);
    EXPECT_EQ(pos.castle, 15);
    EXPECT_EQ(pos.ep, -1);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.key_count, 0);
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.side, WHITE);
    EXPECT_EQ(pos.last_move, 0u);
    EXPECT_EQ(pos.king_sq[WHITE], E1);
    EXPECT_EQ(pos.king_sq[BLACK], E8);
    EXPECT_EQ(pos.board[D1], QUEEN);
    EXPECT_EQ(pos.board[G8], KNIGHT);
    EXPECT_EQ(pos.key, 0x463B96181691FC9CULL);
    EXPECT_EQ(pos.key_history[0], pos.key);
    // The psq sums of the mirrored start position cancel.
    EXPECT_EQ(pos.psq_open[WHITE], pos.psq_open[BLACK]);
    EXPECT_EQ(pos.psq_end[WHITE], pos.psq_end[BLACK]);

    uint64_t pawn_key = castle_key[15];
    for (int file = 0; file < 8; file++) {
        pawn_key ^= random64_piece(WHITE, PAWN, make_square(file, 1));
        pawn_key ^= random64_piece(BLACK, PAWN, make_square(file, 6));
    }
    pawn_key ^= random64_piece(WHITE, KING, E1) ^ random64_piece(BLACK, KING, E8);
    EXPECT_EQ(pos.pawn_key, pawn_key);
    expect_consistent(pos, "start position");
}

TEST_F(FenTest, WriteFenGivesTheFourFields) {
    const Position start = position_from(START_FEN);
    EXPECT_STREQ(write_fen(&start).text, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");

    // Each text is already in the form write_fen produces, so it must come back unchanged
    // and read back to the same position.
    const char* cases[] = {
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkb1r/pp1p1ppp/5n2/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6",
        "4k3/8/8/8/3pP3/8/8/4K3 b - e3",
        "r3k3/8/8/8/8/8/8/4K2R b Kq -",
        "7k/8/8/8/8/8/8/K7 w - -",
        "QQQQQQQQ/7k/8/8/8/8/8/K7 b - -",
    };
    for (const char* fen : cases) {
        const Position pos = position_from(fen);
        EXPECT_STREQ(write_fen(&pos).text, fen);
        expect_consistent(pos, fen);
        const std::string written = write_fen(&pos).text;
        Position again;
        copy_position(&again, &pos);
        ASSERT_EQ(read_fen(&again, written.c_str()), 1);
        EXPECT_EQ(std::memcmp(&pos, &again, sizeof pos), 0) << fen;
    }
}

TEST_F(FenTest, FieldsAreTakenAsWritten) {
    // The en passant square is taken without a test: the e-file key makes a different key
    // from the one reached by playing e2e4.
    Position pos = position_from("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(pos.ep, E3);
    EXPECT_EQ(pos.key, 0x4D0DDE8EF7CC031FULL);

    // Castling rights are taken without looking at the king or rooks.
    pos = position_from("4k3/8/8/8/8/8/8/3K4 w KQkq - 0 1");
    EXPECT_EQ(pos.castle, 15);

    // Case of the side letter is ignored; other letters in the castling field are skipped.
    pos = position_from("4k3/8/8/8/8/8/8/4K2R B xK-q - 0 1");
    EXPECT_EQ(pos.side, BLACK);
    EXPECT_EQ(pos.castle, CASTLE_WK | CASTLE_BQ);

    // A malformed en passant field leaves no square; the text may end inside it.
    pos = position_from("4k3/8/8/8/8/8/8/4K3 w - e9 3");
    EXPECT_EQ(pos.ep, -1);
    EXPECT_EQ(pos.fifty, 3);
    pos = position_from("4k3/8/8/8/8/8/8/4K3 w - e");
    EXPECT_EQ(pos.ep, -1);

    // Four fields followed by other text: read completely, no half-move count.
    pos = position_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - moves e2e4");
    EXPECT_EQ(pos.key, 0x463B96181691FC9CULL);
    EXPECT_EQ(pos.fifty, 0);

    // Only the side is required after the board.
    pos = position_from("4k3/8/8/8/8/8/8/4K3 b");
    EXPECT_EQ(pos.side, BLACK);
    EXPECT_EQ(pos.castle, 0);
    EXPECT_EQ(pos.ep, -1);
    expect_consistent(pos, "board and side only");
}

TEST_F(FenTest, HalfMoveCounterSetsTheHistoryStart) {
    struct Case {
        const char* counter;
        int fifty;
    };
    const Case cases[] = {
        {"0", 0}, {"37", 37}, {"100", 100}, {"101", 0}, {"0100", 100}, {"99999999999999999999999", 0},
    };
    for (const Case& c : cases) {
        const std::string fen = std::string("4k3/8/8/8/8/8/8/4K3 w - - ") + c.counter + " 80";
        const Position pos = position_from(fen.c_str());
        EXPECT_EQ(pos.fifty, c.fifty) << fen;
        EXPECT_EQ(pos.key_count, c.fifty) << fen;
        EXPECT_EQ(pos.key_history[pos.key_count], pos.key) << fen;
        for (int i = 0; i < pos.key_count; i++) ASSERT_EQ(pos.key_history[i], 0u) << fen;
    }
}

// Every refused text is reported with its reason (by the caller that prints it, as "position
// fen" does) and leaves the previous position untouched.
TEST_F(FenTest, RefusedFenKeepsThePreviousPosition) {
    struct Case {
        const char* fen;
        const char* message;
    };
    const char* ONE_KING = "info string FEN Error: each side needs exactly one king\n";
    const char* TOO_MANY = "info string FEN Error: too many pieces for one side\n";
    const char* LONG_RANK = "info string FEN Error: more than 8 squares on a rank\n";
    const char* SHORT_RANK = "info string FEN Error: fewer than 8 squares on a rank\n";
    const char* EDGE_PAWN = "info string FEN Error: pawn on the first or last rank\n";
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "info string FEN Error 1!\n"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "info string FEN Error 1!\n"},
        {"rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "info string FEN Error 1!\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "info string FEN Error: x\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR - KQkq - 0 1", "info string FEN Error: -\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "info string FEN Error: no side to move\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ", "info string FEN Error: no side to move\n"},
        {"", ONE_KING},
        {"rnbqkbnr/pppppppp w", "info string FEN Error 1!\n"},
        {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", ONE_KING},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w - - 0 1", ONE_KING},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w - - 0 1", ONE_KING},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", ONE_KING},
        {"4K3/8/8/8/8/8/8/4K3 w - - 0 1", ONE_KING},
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", TOO_MANY},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", TOO_MANY},
        {"rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1", TOO_MANY},
        {"rnbqkbnr/pppppppp/n7/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", TOO_MANY},
        {"pppppppppp/8/8/8/8/8/8/4K2k w - - 0 1", LONG_RANK},
        {"k7/8/88/8/8/8/8/K7 w - - 0 1", LONG_RANK},
        {"k7/8/8p/8/8/8/8/K7 w - - 0 1", LONG_RANK},
        {"k7/8/8/8/8/8/8/K6pN w - - 0 1", LONG_RANK},
        {"k7/8/8/8/8/8/8/RNBQKBNRR w - - 0 1", LONG_RANK},
        {"k7/8/8/44/8/8/8/K1111111P w - - 0 1", LONG_RANK},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", SHORT_RANK},
        {"k/8/8/8/8/8/8/K w - - 0 1", SHORT_RANK},
        {"k7/8/7/8/8/8/8/K7 w - - 0 1", SHORT_RANK},
        {"k7/8/8/8/8/8/8/K6 w - - 0 1", SHORT_RANK},
        {"k7//8/8/8/8/8/K7 w - - 0 1", SHORT_RANK},
        {"k7/8/7/44/8/8/8/K1111111P w - - 0 1", SHORT_RANK},  // the first fault found is reported
        {"k6P/8/8/8/8/8/8/K7 w - - 0 1", EDGE_PAWN},
        {"k7/8/8/8/8/8/8/K6p b - - 0 1", EDGE_PAWN},
        {"k7/8/8/8/8/8/8/K6P w - - 0 1", EDGE_PAWN},
    };
    for (const Case& c : cases) {
        Position pos = position_from("r3k2r/8/8/8/4Pp2/8/8/R3K2R b KQkq e3 7 40");
        Position before;
        copy_position(&before, &pos);
        ::testing::internal::CaptureStdout();
        const int accepted = read_fen_reported(&pos, c.fen);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(accepted, 0) << c.fen;
        EXPECT_EQ(output, c.message) << c.fen;
        EXPECT_EQ(std::memcmp(&pos, &before, sizeof pos), 0) << c.fen;
    }

    // A null text is an empty one.
    Position pos = position_from(START_FEN);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(read_fen_reported(&pos, nullptr), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ONE_KING);
    EXPECT_EQ(pos.key, 0x463B96181691FC9CULL);
}

// The reader itself prints nothing: it gives the reason to its caller, and only when asked.
TEST_F(FenTest, ReaderGivesTheReasonWithoutPrinting) {
    const struct {
        const char* fen;
        const char* reason;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "FEN Error 1!"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "FEN Error: x"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "FEN Error: no side to move"},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", "FEN Error: each side needs exactly one king"},
        {"k7/8/88/8/8/8/8/K7 w - - 0 1", "FEN Error: more than 8 squares on a rank"},
        {"k7/8/8/8/8/8/8/K6 w - - 0 1", "FEN Error: fewer than 8 squares on a rank"},
    };
    for (const auto& c : cases) {
        Position pos = position_from(START_FEN);
        FenError error;
        std::strcpy(error.text, "untouched");
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(read_fen(&pos, c.fen, false, &error)) << c.fen;
        EXPECT_FALSE(read_fen(&pos, c.fen)) << c.fen;  // no place for the reason: still refused
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.fen;
        EXPECT_STREQ(error.text, c.reason) << c.fen;
    }
    FenError error;
    std::strcpy(error.text, "untouched");
    Position pos{};
    EXPECT_TRUE(read_fen(&pos, START_FEN, false, &error));
    EXPECT_STREQ(error.text, "untouched") << "an accepted text leaves the reason alone";
}

TEST_F(FenTest, FullBoardsAtTheLimitsAreAccepted) {
    // 16 men a side with 8 pawns.
    const char* cases[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "qqqqkqqq/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ w - - 0 1",
    };
    for (const char* fen : cases) {
        Position pos;
        std::memset(&pos, 0, sizeof pos);
        EXPECT_EQ(read_fen(&pos, fen), 1) << fen;
        expect_consistent(pos, fen);
    }
}

TEST_F(FenTest, DrawByRule) {
    // A large half-move count alone is no repetition: the history below holds zeros.
    Position pos = position_from("4k3/8/8/8/8/8/8/4K1N1 w - - 99 80");
    EXPECT_EQ(is_draw_by_rule(&pos), 0);
    pos = position_from("4k3/8/8/8/8/8/8/4K1N1 w - - 100 80");
    EXPECT_EQ(is_draw_by_rule(&pos), 1);

    // The position repeats after the knights have gone out and back.
    pos = position_from("6n1/4k3/8/8/8/8/4K3/6N1 w - - 0 1");
    PlayedLine line;
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(is_draw_by_rule(&pos), 0) << "after " << i << " moves";
        play_moves(&pos, &line, shuffle[i]);
    }
    EXPECT_EQ(is_draw_by_rule(&pos), 1);

    // A window reaching below the start of a shifted history is cut at index 0. The record
    // holds the key itself just below the history, so a read at index -2 would report a draw.
    pos = position_from("6n1/4k3/8/8/8/8/4K3/6N1 w - - 0 1");
    pos.fifty = 50;
    pos.key_count = 2;
    pos.key_history[2] = pos.key;
    EXPECT_EQ(is_draw_by_rule(&pos), 0);
}

}  // namespace
