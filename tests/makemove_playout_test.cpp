// Random games through the legal move generator: every legal move of every position is made and
// taken back, the incremental fields are recounted after each, and the whole game is unwound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "position_test_helpers.h"

namespace {

// Small fixed-seed generator, so a failing game can be replayed.
struct Random {
    uint64_t state;
    uint32_t next() {
        // The multiplication and addition wrap modulo 2^64, which is well defined for unsigned
        // integers, so a seed gives the same sequence on every platform.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat with short periods, so only the top 31 are
        // returned; callers take remainders of the result.
        return uint32_t(state >> 33);
    }
};

// Fast recount of the fields the incremental code keeps, for the inner loop.
int position_agrees(const Position& pos) {
    Position fresh;
    std::memset(&fresh, 0, sizeof fresh);
    // Rebuilding from the position's own FEN derives the sums from the board alone. Text the
    // reader refuses counts as disagreement.
    if (!read_fen(&fresh, write_fen(&pos).text)) return 0;
    return pos.key == compute_key(&pos) && pos.pawn_key == compute_pawn_key(&pos) &&
           pos.psq_open[WHITE] == fresh.psq_open[WHITE] && pos.psq_open[BLACK] == fresh.psq_open[BLACK] &&
           pos.psq_end[WHITE] == fresh.psq_end[WHITE] && pos.psq_end[BLACK] == fresh.psq_end[BLACK] &&
           pos.mat_sig[WHITE] == fresh.mat_sig[WHITE] && pos.mat_sig[BLACK] == fresh.mat_sig[BLACK] &&
           pos.occupied == (pos.colors[WHITE] | pos.colors[BLACK]) &&
           pos.key_history[pos.key_count] == pos.key;
}

TEST(MakeMovePlayout, RandomGamesRestoreAndRecount) {
    // A plain TEST has no fixture to fill the tables, so it is done here before the first position
    // is read.
    ensure_tables();
    const char* starts[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    constexpr int GAMES_PER_START = 12;
    constexpr int MAX_GAME_PLIES = 160;
    // One generator serves all the games, so replaying a late one means running those before it
    // too.
    Random random{20261215};
    int checked_moves = 0;
    for (const char* fen : starts) {
        for (int game = 0; game < GAMES_PER_START; game++) {
            Position pos;
            // The memcmp checks below compare whole structs, padding and unused history entries
            // included, so these bytes need definite values.
            std::memset(&pos, 0, sizeof pos);
            ASSERT_EQ(read_fen(&pos, fen), 1);
            Position start;
            copy_position(&start, &pos);
            // Both undo arrays are indexed by ply, and was_null tells which of the two holds the
            // record for that ply.
            std::vector<UndoRecord> undo(MAX_GAME_PLIES);
            std::vector<NullUndo> null_undo(MAX_GAME_PLIES);
            std::vector<int> was_null(MAX_GAME_PLIES, 0);
            std::string line;
            int plies = 0;
            for (; plies < MAX_GAME_PLIES; plies++) {
                MoveList list;
                gen_legal(&pos, &list, 1);
                // Mate or stalemate ends the game, and leaving here also keeps the remainder below
                // from dividing by zero.
                if (list.count == 0) break;
                for (int i = 0; i < list.count; i++) {
                    const Move move = list.items[i].move;
                    Position before;
                    copy_position(&before, &pos);
                    UndoRecord scratch;
                    make_move(&pos, &scratch, move);
                    // Judged while the move is still on the board, since unmake_move then replaces
                    // the state being checked.
                    const int agrees = position_agrees(pos);
                    unmake_move(&pos, &scratch);
                    ASSERT_TRUE(agrees) << fen << " moves" << line << " then " << move_text(move).text;
                    ASSERT_EQ(std::memcmp(&pos, &before, sizeof pos), 0)
                        << fen << " moves" << line << " then " << move_text(move).text;
                    checked_moves++;
                }
                // Now and then pass the turn, as the search's null move does (never in check).
                if (random.next() % 16 == 0 && !in_check(&pos)) {
                    make_null_move(&pos, &null_undo[plies]);
                    was_null[plies] = 1;
                    line += " (null)";
                } else {
                    // With 20 legal moves, a draw of 45 picks index 5.
                    const Move move = list.items[random.next() % uint32_t(list.count)].move;
                    line += std::string(" ") + move_text(move).text;
                    make_move(&pos, &undo[plies], move);
                }
                ASSERT_TRUE(position_agrees(pos)) << fen << " moves" << line;
            }
            expect_consistent(pos, std::string(fen) + " moves" + line);
            while (plies > 0) {
                // Undo runs newest first: after three plies the slots used are 2, 1, 0.
                plies--;
                if (was_null[plies])
                    unmake_null_move(&pos, &null_undo[plies]);
                else
                    unmake_move(&pos, &undo[plies]);
            }
            ASSERT_EQ(std::memcmp(&pos, &start, sizeof pos), 0) << fen << " moves" << line;
        }
    }
    // A generator that returned empty lists would end each game at once and pass every check
    // above; this floor catches that.
    EXPECT_GT(checked_moves, 10000);
}

}  // namespace
