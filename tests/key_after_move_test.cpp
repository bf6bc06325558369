// The key a move leads to, computed before the move is made (for fetching table memory
// ahead): equal to the key make_move gives for every move outside the three kinds it may
// miss (castling, en passant capture, a double push that opens an en passant square), and to
// the key make_null_move gives.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/keys.h"
#include "board/makemove.h"
#include "movegen/legal.h"
#include "position_test_helpers.h"

namespace {

struct KeyCount {
    uint64_t moves = 0;
    uint64_t exact_kinds = 0;  // moves outside the three kinds
    uint64_t mismatches = 0;   // among those, keys that differ
    uint64_t null_moves = 0;
    uint64_t null_mismatches = 0;  // null moves whose predicted key differs
};

// Walks every line of the given depth, comparing each move's predicted key with the real one.
// The null move's key is exact in every position, en passant square or not.
void walk(Position* pos, int depth, KeyCount* count) {
    const uint64_t predicted_null = key_after_null_move(pos);
    NullUndo null_undo;
    make_null_move(pos, &null_undo);
    count->null_moves++;
    if (predicted_null != pos->key) count->null_mismatches++;
    unmake_null_move(pos, &null_undo);

    MoveList list;
    gen_legal(pos, &list, 1);
    for (int i = 0; i < list.count; i++) {
        const Move m = list.items[i].move;
        const uint64_t predicted = key_after_move(pos, m);
        UndoRecord undo;
        make_move(pos, &undo, m);
        count->moves++;
        const bool may_miss = (m & (MOVE_CASTLE | MOVE_EN_PASSANT)) || pos->ep != -1;
        if (!may_miss) {
            count->exact_kinds++;
            if (predicted != pos->key) count->mismatches++;
        }
        if (depth > 1) walk(pos, depth - 1, count);
        unmake_move(pos, &undo);
    }
}

TEST(KeyAfterMove, MatchesMakeMoveOutsideTheKindsItMayMissAndNullMovesAlways) {
    ensure_tables();
    // Castling rights lost by king and rook moves and by captures on the corners, promotions
    // with and without capture, en passant, Chess960-free middlegames.
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    for (const char* fen : fens) {
        Position pos = position_from(fen);
        KeyCount count;
        walk(&pos, 3, &count);
        EXPECT_GT(count.exact_kinds, count.moves / 2) << fen;
        EXPECT_EQ(count.mismatches, 0u) << fen;
        EXPECT_EQ(count.null_mismatches, 0u) << fen << " (of " << count.null_moves << " null moves)";
    }
}

}  // namespace
