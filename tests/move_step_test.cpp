// The search's move step (search/move_step.h): moves and passes made on a thread's position and
// taken back, against the board's own make and unmake; the repetition that scores as a draw.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "movegen/legal.h"
#include "position_test_helpers.h"
#include "search/move_step.h"
#include "search/thread.h"
#include "search/tt.h"

namespace {

// A thread record of its own table (the moves' steps prefetch from it).
SearchThread& test_thread() {
    static TransTable table;
    static SearchThread thread;  // too large for the stack
    thread.tt = &table;
    return thread;
}

// The part of a position that making and taking back a move must restore: every field before the
// key history, and the live part of the history.
void expect_same_position(const Position& a, const Position& b, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(std::memcmp(&a, &b, offsetof(Position, key_history)), 0);
    ASSERT_EQ(a.key_count, b.key_count);
    EXPECT_EQ(std::memcmp(a.key_history, b.key_history, (a.key_count + 1) * sizeof(uint64_t)), 0);
}

// A line of moves in long algebraic text, "null" for a pass.
struct LineCase {
    const char* fen;
    const char* line;
};

// Every step of each line is made through the move step and, beside it, with the board's own
// functions on a copy: the two positions agree after each step and after each step taken back,
// and the thread's line counts the steps on the board.
TEST(MoveStep, StepsAgreeWithMakeAndUnmakeAndAreTakenBack) {
    const LineCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 null d2d4 e7e5 g1f3 null f1b5 b8c6"},
        // En passant, castling, a capturing promotion and a king move out of check, with a pass.
        {"r3k2r/1P6/8/8/3p4/8/4P3/R3K2R w KQkq - 0 1", "e2e4 d4e3 e1g1 null b7a8q e8e7 null h8h1"},
        // A pass that clears an en passant square, and passes in a row.
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4 null null d4d3 null"},
    };
    ensure_tables();
    SearchThread& t = test_thread();
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " moves " + c.line);
        t.pos = position_from(c.fen);
        t.line.made = 0;
        Position board;
        copy_position(&board, &t.pos);

        std::vector<Move> made;  // 0 for a pass
        std::vector<Position> before;
        before.reserve(16);
        std::vector<UndoRecord> undo(16);
        std::vector<NullUndo> null_undo(16);
        std::istringstream words(c.line);
        std::string word;
        while (words >> word) {
            before.emplace_back();
            copy_position(&before.back(), &board);
            const size_t k = made.size();
            if (word == "null") {
                do_null_move(&t);
                make_null_move(&board, &null_undo[k]);
                made.push_back(0);
            } else {
                MoveList legal;
                gen_legal(&board, &legal, 1);
                const Move m = find_move(&legal, word.c_str());
                ASSERT_NE(m, 0u) << word << " is not legal here";
                do_move(&t, m);
                make_move(&board, &undo[k], m);
                made.push_back(m);
            }
            EXPECT_EQ(t.line.made, int(made.size()));
            expect_same_position(t.pos, board, "after " + word);
        }
        while (!made.empty()) {
            const size_t k = made.size() - 1;
            if (made[k] == 0) {
                undo_null_move(&t);
                unmake_null_move(&board, &null_undo[k]);
            } else {
                undo_move(&t, made[k]);
                unmake_move(&board, &undo[k]);
            }
            made.pop_back();
            EXPECT_EQ(t.line.made, int(made.size()));
            expect_same_position(t.pos, board, "taken back to step " + std::to_string(k));
            expect_same_position(t.pos, before[k], "as before step " + std::to_string(k));
        }
    }
}

// A move that repeats a position is not made: it scores the side to move's draw score and
// empties the line below it. Any other move is left to be made, with the score and line as they
// were.
TEST(MoveStep, RepetitionScoresAsTheDrawOfTheSideToMove) {
    struct Case {
        const char* played;  // from the start position
        const char* move;
        bool repeats;
    };
    const Case cases[] = {
        {"g1f3 g8f6 f3g1 f6g8", "g1f3", true},       // White would repeat the position after 1. Nf3
        {"g1f3 g8f6 f3g1 f6g8 g1f3", "g8f6", true},  // Black would repeat the position after 1... Nf6
        {"g1f3 g8f6 f3g1 f6g8", "b1c3", false},      // a new position
        {"g1f3 g8f6 f3g1 f6g8", "e2e4", false},      // a pawn move repeats nothing
        {"", "g1f3", false},
    };
    constexpr int WHITE_DRAW = -13;
    constexpr int BLACK_DRAW = 21;
    constexpr int UNTOUCHED = 12345;
    ensure_tables();
    SearchThread& t = test_thread();
    t.eval.draw_score[WHITE] = WHITE_DRAW;
    t.eval.draw_score[BLACK] = BLACK_DRAW;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.played) + " then " + c.move);
        t.pos = position_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        t.line.made = 0;
        PlayedLine played;
        play_moves(&t.pos, &played, c.played);
        MoveList legal;
        gen_legal(&t.pos, &legal, 1);
        const Move m = find_move(&legal, c.move);
        ASSERT_NE(m, 0u);

        int score = UNTOUCHED;
        PvLine child{};
        child.length = 3;
        const bool draw = repeats_as_draw(&t, m, &score, &child);
        EXPECT_EQ(draw, c.repeats);
        if (c.repeats) {
            EXPECT_EQ(score, t.pos.side == WHITE ? WHITE_DRAW : BLACK_DRAW);
            EXPECT_EQ(child.length, 0);
        } else {
            EXPECT_EQ(score, UNTOUCHED);
            EXPECT_EQ(child.length, 3);
        }
        EXPECT_EQ(t.line.made, 0) << "a repeating move is never made";
    }
}

}  // namespace
