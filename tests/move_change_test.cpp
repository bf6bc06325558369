// What make_move reports it changed: applied man by man to the board before the move, the record
// gives the board after it, for every kind of move in standard chess and Chess960; and reporting
// changes nothing else the move does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move_change.h"
#include "board/move_text.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "position_test_helpers.h"

namespace {

// The men of a board, square by square: colour and type, or EMPTY.
struct Men {
    int colour[64];
    int type[64];
};

Men men_of(const Position& pos) {
    Men men;
    for (int sq = 0; sq < 64; sq++) {
        men.type[sq] = pos.board[sq];
        men.colour[sq] = (pos.colors[BLACK] >> sq) & 1 ? BLACK : WHITE;
        if (!((pos.occupied >> sq) & 1)) men.type[sq] = EMPTY, men.colour[sq] = WHITE;
    }
    return men;
}

// Applies the record: every man leaves its square (which must hold it) before any arrives (on a
// square then empty), as a castling king and rook may take each other's squares.
::testing::AssertionResult apply(const MoveChange& change, Men* men) {
    for (int i = 0; i < change.count; i++) {
        const ManChange& man = change.men[i];
        if (man.from == OFF_BOARD) continue;
        if (men->type[man.from] != man.type || men->colour[man.from] != man.colour)
            return ::testing::AssertionFailure() << "man " << i << " is not on its from square " << int(man.from);
        men->type[man.from] = EMPTY;
        men->colour[man.from] = WHITE;
    }
    for (int i = 0; i < change.count; i++) {
        const ManChange& man = change.men[i];
        if (man.to == OFF_BOARD) continue;
        if (men->type[man.to] != EMPTY) return ::testing::AssertionFailure() << "man " << i << " lands on a man";
        men->type[man.to] = man.type;
        men->colour[man.to] = man.colour;
    }
    return ::testing::AssertionSuccess();
}

enum MoveKind { QUIET, CAPTURE, EN_PASSANT, PROMOTION, CAPTURE_PROMOTION, CASTLING, KING_MOVE, KIND_COUNT };

MoveKind kind_of(Move move) {
    if (move & MOVE_CASTLE) return CASTLING;
    if (move & MOVE_EN_PASSANT) return EN_PASSANT;
    if (move & MOVE_PROMOTION) return move_captured(move) ? CAPTURE_PROMOTION : PROMOTION;
    if (move_captured(move)) return CAPTURE;
    return move_piece(move) == KING ? KING_MOVE : QUIET;
}

// Men the record of each kind changes.
constexpr int MEN_CHANGED[KIND_COUNT] = {1, 2, 2, 2, 3, 2, 1};

TEST(MoveChange, AppliedToTheBoardBeforeGivesTheBoardAfter) {
    ensure_tables();
    const struct {
        const char* fen;
        bool chess960;
    } starts[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false},
        {"n1rkr3/1P4p1/8/2pP4/8/8/p5P1/N1RKR3 w ECec c6 0 1", true},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
        {"2r1kr2/8/8/8/8/8/8/2R1KR2 w CFcf - 0 1", true},
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", true},
    };
    std::mt19937 random(3);
    int kinds[KIND_COUNT] = {};
    for (const auto& start : starts) {
        for (int walk = 0; walk < 40; walk++) {
            Position pos;
            ASSERT_TRUE(read_fen(&pos, start.fen, start.chess960)) << start.fen;
            for (int ply = 0; ply < 12; ply++) {
                MoveList list;
                gen_legal(&pos, &list, 1);
                if (list.count == 0) break;
                // Every move of the position is checked; the walk goes on along a random one.
                for (int i = 0; i < list.count; i++) {
                    const Move move = list.items[i].move;
                    Position reported = pos, plain = pos;
                    UndoRecord undo_reported, undo_plain;
                    MoveChange change;
                    make_move(&reported, &undo_reported, move, &change);
                    make_move(&plain, &undo_plain, move);
                    ASSERT_EQ(std::memcmp(&reported, &plain, sizeof plain), 0) << "reporting changed the move";
                    const MoveKind kind = kind_of(move);
                    kinds[kind]++;
                    EXPECT_EQ(change.count, MEN_CHANGED[kind]) << write_fen(&pos).text << " " << move_text(move).text;
                    Men men = men_of(pos);
                    ASSERT_TRUE(apply(change, &men)) << write_fen(&pos).text << " " << move_text(move).text;
                    const Men after = men_of(reported);
                    ASSERT_EQ(std::memcmp(&men, &after, sizeof men), 0) << write_fen(&pos).text << " " << move_text(move).text;
                }
                UndoRecord undo;
                make_move(&pos, &undo, list.items[std::uniform_int_distribution<int>(0, list.count - 1)(random)].move);
            }
        }
    }
    const char* names[KIND_COUNT] = {"quiet", "capture", "en passant", "promotion", "capture-promotion", "castling", "king"};
    for (int k = 0; k < KIND_COUNT; k++) EXPECT_GT(kinds[k], 0) << "no " << names[k] << " move was checked";
}

}  // namespace
