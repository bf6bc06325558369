// Reading SAN over the legal move list: every kind of move, and the texts that name no move or
// more than one; and writing it: the shortest text that names the move, which reads back to it.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "movegen/legal.h"
#include "movegen/san.h"
#include "uci/uci.h"

namespace {

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
const char* const TWO_KNIGHTS = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";       // b1 and f1 both reach d2
const char* const PINNED_KNIGHT = "4k3/8/8/8/8/8/8/1N2KN1r w - - 0 1";    // f1 pinned by the h1 rook
const char* const TWO_ROOKS = "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1";          // a1 and a5 both reach a3
const char* const PROMOTION = "2r5/1P3k2/8/8/8/8/5K2/8 w - - 0 1";
const char* const EN_PASSANT = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
const char* const CHESS960 = "4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1";
const char* const CHESS960_BESIDE = "4k3/8/8/8/8/8/8/2R1KR2 w CF - 0 1";  // the rooks beside the king's path

TEST(San, EveryKindOfMoveAndTheTextsRefused) {
    struct Case {
        const char* fen;
        bool chess960;
        const char* san;
        const char* expected;  // the move's long algebraic text, "" when refused
    };
    const Case cases[] = {
        // Pawn pushes and piece moves; marks and annotations after them are read past.
        {START_FEN, false, "e4", "e2e4"},
        {START_FEN, false, "e3", "e2e3"},
        {START_FEN, false, "Nf3", "g1f3"},
        {START_FEN, false, "Nc3+", "b1c3"},
        {START_FEN, false, "Nf3!?", "g1f3"},
        {START_FEN, false, "Nf3?!", "g1f3"},
        {START_FEN, false, "Nf3!!", "g1f3"},
        {START_FEN, false, "Nf3#", "g1f3"},
        {AFTER_E4, false, "Nf6", "g8f6"},
        {AFTER_E4, false, "c5", "c7c5"},
        // Captures, with or without their mark; castling both ways and in zeros.
        {KIWIPETE, false, "Qxf6", "f3f6"},
        {KIWIPETE, false, "Qf6", "f3f6"},
        {KIWIPETE, false, "dxe6", "d5e6"},
        {KIWIPETE, false, "Bxa6", "e2a6"},
        {KIWIPETE, false, "Nxg6", "e5g6"},
        {KIWIPETE, false, "gxh3", "g2h3"},
        {KIWIPETE, false, "O-O", "e1g1"},
        {KIWIPETE, false, "O-O-O", "e1c1"},
        {KIWIPETE, false, "0-0", "e1g1"},
        {KIWIPETE, false, "0-0-0+", "e1c1"},
        {KIWIPETE, false, "Rd1", "a1d1"},
        {KIWIPETE, false, "Rg1", "h1g1"},
        // Disambiguation by file, rank or square; among legal moves only.
        {TWO_KNIGHTS, false, "Nbd2", "b1d2"},
        {TWO_KNIGHTS, false, "Nfd2", "f1d2"},
        {TWO_KNIGHTS, false, "Nf1d2", "f1d2"},
        {TWO_KNIGHTS, false, "Nh2", "f1h2"},
        {PINNED_KNIGHT, false, "Nd2", "b1d2"},
        {TWO_ROOKS, false, "R1a3", "a1a3"},
        {TWO_ROOKS, false, "R5a3", "a5a3"},
        {TWO_ROOKS, false, "Ra1a3", "a1a3"},
        // Promotions, plain and capturing, with and without "=".
        {PROMOTION, false, "b8=Q", "b7b8q"},
        {PROMOTION, false, "b8Q", "b7b8q"},
        {PROMOTION, false, "b8=N", "b7b8n"},
        {PROMOTION, false, "b8=R", "b7b8r"},
        {PROMOTION, false, "bxc8=Q+", "b7c8q"},
        {PROMOTION, false, "bxc8=B", "b7c8b"},
        {PROMOTION, false, "bxc8N", "b7c8n"},
        {EN_PASSANT, false, "exf6", "e5f6"},
        // Chess960: castling is the king taking its own rook.
        {CHESS960, true, "O-O", "e1g1"},
        {CHESS960, true, "O-O-O", "e1b1"},
        {CHESS960, true, "Kf1", "e1f1"},
        {CHESS960_BESIDE, true, "O-O", "e1f1"},
        {CHESS960_BESIDE, true, "O-O-O", "e1c1"},
        {CHESS960_BESIDE, true, "Kd1", "e1d1"},

        // Refused: illegal moves, ambiguous moves, texts that are not SAN.
        {START_FEN, false, "e5", ""},
        {START_FEN, false, "Ke2", ""},
        {START_FEN, false, "Nd2", ""},
        {START_FEN, false, "O-O", ""},
        {START_FEN, false, "O-O-O", ""},
        {START_FEN, false, "Nxf3", ""},    // a capture mark with nothing to take
        {START_FEN, false, "xe4", ""},
        {START_FEN, false, "e2e4", ""},    // long algebraic is not SAN
        {START_FEN, false, "Pe4", ""},
        {START_FEN, false, "E4", ""},
        {START_FEN, false, "ne3", ""},
        {START_FEN, false, "", ""},
        {START_FEN, false, "+", ""},
        {START_FEN, false, "!?", ""},
        {START_FEN, false, "e", ""},
        {START_FEN, false, "e9", ""},
        {START_FEN, false, "i4", ""},
        {START_FEN, false, "Nf3f3f3f3f3f3f3f3", ""},
        {START_FEN, false, "O-O-O-O", ""},
        {START_FEN, false, "--", ""},
        {KIWIPETE, false, "ed6", ""},      // a pawn names its file only when it captures
        {KIWIPETE, false, "dxd6", ""},
        {TWO_KNIGHTS, false, "Nd2", ""},   // ambiguous
        {TWO_KNIGHTS, false, "N1d2", ""},  // both on the first rank
        {TWO_ROOKS, false, "Ra3", ""},
        {TWO_ROOKS, false, "Raa3", ""},
        {PROMOTION, false, "b8", ""},      // a promotion without its piece
        {PROMOTION, false, "b8=K", ""},
        {PROMOTION, false, "b8=P", ""},
        {PROMOTION, false, "bxc8", ""},
        {PROMOTION, false, "Kb8=Q", ""},
        {EN_PASSANT, false, "exd6", ""},   // no en passant on d6
        {CHESS960, true, "Kg1", ""},       // its own rook stands there: castling is O-O
        {CHESS960, true, "Kxg1", ""},
        {CHESS960_BESIDE, true, "Kf1", ""},
    };
    build_static_tables();
    for (const Case& c : cases) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, c.fen, c.chess960)) << c.fen;
        const Move move = move_from_san(&pos, c.san);
        const std::string text = move ? move_text(move).text : "";
        EXPECT_EQ(text, c.expected) << "'" << c.san << "' in " << c.fen;
    }
}

// Every legal move of a position rich in special moves has a SAN that reads back to it: the
// piece letter (none for a pawn), the origin square, the capture mark, the destination and the
// promotion, fully disambiguated.
TEST(San, FullyDisambiguatedTextOfEveryLegalMoveReadsBack) {
    const char* const fens[] = {KIWIPETE, PROMOTION, EN_PASSANT, TWO_KNIGHTS, TWO_ROOKS,
                                "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1"};
    const char LETTERS[] = " PNBRQK";
    build_static_tables();
    for (const char* fen : fens) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, fen)) << fen;
        MoveList list;
        gen_legal(&pos, &list, 1);
        for (int i = 0; i < list.count; i++) {
            const Move move = list.items[i].move;
            std::string san;
            if (move & MOVE_CASTLE) {
                san = (move_to(move) & 7) > (move_from(move) & 7) ? "O-O" : "O-O-O";
            } else {
                const int from = move_from(move), to = move_to(move);
                if (move_piece(move) != PAWN) san += LETTERS[move_piece(move)];
                san += char('a' + (from & 7));
                if (move_piece(move) != PAWN) san += char('1' + (from >> 3));
                if (move_captured(move) != EMPTY) san += 'x';
                else if (move_piece(move) == PAWN) san.clear();  // a push names no file
                san += char('a' + (to & 7));
                san += char('1' + (to >> 3));
                if (move_promoted(move)) san += std::string("=") + LETTERS[move_promoted(move)];
            }
            EXPECT_EQ(move_from_san(&pos, san.c_str()), move) << san << " in " << fen;
        }
    }
}

// The SAN written for a move: the piece, as little of the square of departure as the other legal
// moves make needed, the capture mark, the promotion, and the check or mate mark.
TEST(San, WrittenForEveryKindOfMove) {
    struct Case {
        const char* fen;
        bool chess960;
        const char* move;  // long algebraic, as the engine writes it
        const char* san;
    };
    const Case cases[] = {
        {START_FEN, false, "e2e4", "e4"},
        {START_FEN, false, "g1f3", "Nf3"},
        {KIWIPETE, false, "e1g1", "O-O"},
        {KIWIPETE, false, "e1c1", "O-O-O"},
        {KIWIPETE, false, "d5e6", "dxe6"},
        {KIWIPETE, false, "e5f7", "Nxf7"},
        {KIWIPETE, false, "c3b5", "Nb5"},
        {TWO_KNIGHTS, false, "b1d2", "Nbd2"},      // the file tells them apart
        {TWO_ROOKS, false, "a1a3", "R1a3"},        // the same file: the rank
        {"4k3/8/8/8/8/8/8/NN1NK3 w - - 0 1", false, "b1c3", "Nbc3"},
        {"4k3/8/8/8/Q1Q5/8/Q7/4K3 w - - 0 1", false, "a4b3", "Qa4b3"},  // file and rank both shared
        {PINNED_KNIGHT, false, "b1d2", "Nd2"},     // the pinned knight cannot go there
        {PROMOTION, false, "b7b8q", "b8=Q"},
        {PROMOTION, false, "b7c8n", "bxc8=N"},
        {PROMOTION, false, "b7b8r", "b8=R"},
        {EN_PASSANT, false, "e5f6", "exf6"},
        {"7k/8/6QK/8/8/8/8/8 w - - 0 1", false, "g6g7", "Qg7#"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", false, "a1a8", "Ra8#"},
        {"k7/8/8/8/8/8/8/1R4K1 w - - 0 1", false, "b1a1", "Ra1+"},
        {CHESS960, true, "e1g1", "O-O"},
        {CHESS960, true, "e1b1", "O-O-O"},
        {CHESS960_BESIDE, true, "e1f1", "O-O"},
    };
    build_static_tables();
    for (const Case& c : cases) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, c.fen, c.chess960)) << c.fen;
        MoveList list;
        gen_legal(&pos, &list, 1);
        const Move move = find_move(&list, c.move);
        ASSERT_NE(move, 0u) << c.move << " in " << c.fen;
        EXPECT_EQ(move_to_san(&pos, move), c.san) << c.move << " in " << c.fen;
    }
}

// Every legal move's written SAN reads back to that move, in positions rich in special moves and
// in the positions of a game played out.
TEST(San, WrittenTextOfEveryLegalMoveReadsBack) {
    const struct {
        const char* fen;
        bool chess960;
    } positions[] = {
        {KIWIPETE, false},  {PROMOTION, false}, {EN_PASSANT, false}, {TWO_KNIGHTS, false},
        {TWO_ROOKS, false}, {CHESS960, true},   {CHESS960_BESIDE, true},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1", false},
        {"4k3/8/8/8/Q1Q5/8/Q7/4K3 w - - 0 1", false},
    };
    build_static_tables();
    for (const auto& p : positions) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, p.fen, p.chess960)) << p.fen;
        MoveList list;
        gen_legal(&pos, &list, 1);
        for (int i = 0; i < list.count; i++) {
            const Move move = list.items[i].move;
            const std::string san = move_to_san(&pos, move);
            EXPECT_EQ(move_from_san(&pos, san.c_str()), move) << san << " in " << p.fen;
        }
    }
}

}  // namespace
