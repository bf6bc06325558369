// Complete games: two engine processes play each other on short clocks, the way a GUI runs a
// match. Every answer must be a legal move of the game position and come within the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "engine_process.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"

namespace {

constexpr int GAMES = 10;
constexpr int MAX_PLIES = 36;       // long enough to leave the opening, short enough to stay fast
constexpr int START_CLOCK_MS = 1500;
constexpr int INCREMENT_MS = 20;
constexpr int READ_TIMEOUT_MS = 20000;
// The engines' clocks are read only every few thousand nodes; and pipes and a machine busy with
// other tests add their own delay to what the match measures.
constexpr int CLOCK_SLACK_MS = 250;

const char* const OPENINGS[GAMES] = {
    "",
    "e2e4 e7e5",
    "d2d4 d7d5",
    "e2e4 c7c5",
    "c2c4 e7e5",
    "d2d4 g8f6 c2c4 e7e6",
    "e2e4 e7e6 d2d4 d7d5",
    "g1f3 d7d5 g2g3",
    "e2e4 c7c6 d2d4 d7d5 e4e5",
    "e2e4 e7e5 g1f3 b8c6 f1b5",
};

using Clock = std::chrono::steady_clock;

class SelfPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_tables(); }
    EngineProcess engines[2];

    void SetUp() override {
        for (EngineProcess& e : engines) {
            ASSERT_TRUE(engine_start(&e, CORVINET_ENGINE_PATH));
            ASSERT_TRUE(engine_send(&e, "setoption name Time Buffer value 100"));
            ASSERT_TRUE(engine_send(&e, "isready"));
            ASSERT_TRUE(engine_read_until(&e, "readyok", READ_TIMEOUT_MS));
        }
    }
    void TearDown() override {
        for (EngineProcess& e : engines) engine_stop(&e);
    }
};

// Plays text on pos if it names a legal move; returns 1 when it did.
int play(Position* pos, const std::string& text) {
    MoveList list;
    gen_legal(pos, &list, 1);
    Move m = find_move(&list, text.c_str());
    if (!m || text.size() < 4 || text.size() > 5) return 0;
    UndoRecord undo;
    make_move(pos, &undo, m);
    if (pos->fifty == 0) {  // as the command loop does: repetitions never look past this
        pos->key_count = 0;
        pos->key_history[0] = pos->key;
    }
    return 1;
}

TEST_F(SelfPlay, TenShortGamesWithLegalMovesAndNoClockOverrun) {
    int moves_played = 0;
    for (int game = 0; game < GAMES; game++) {
        static Position pos;
        ASSERT_TRUE(read_fen(&pos, START_FEN));
        std::string moves;
        std::string opening = OPENINGS[game];
        size_t at = 0;
        while (at < opening.size()) {
            size_t end = opening.find(' ', at);
            if (end == std::string::npos) end = opening.size();
            std::string text = opening.substr(at, end - at);
            ASSERT_TRUE(play(&pos, text)) << text;
            moves += " " + text;
            at = end + 1;
        }
        for (EngineProcess& e : engines) ASSERT_TRUE(engine_send(&e, "ucinewgame"));
        long long clock_ms[2] = {START_CLOCK_MS, START_CLOCK_MS};
        for (int ply = 0; ply < MAX_PLIES; ply++) {
            MoveList legal;
            gen_legal(&pos, &legal, 1);
            if (legal.count == 0 || pos.fifty >= 100) break;  // mate, stalemate or fifty moves
            int side = pos.side;
            EngineProcess& e = engines[(game + ply) & 1];
            std::string position = "position startpos";
            if (!moves.empty()) position += " moves" + moves;
            ASSERT_TRUE(engine_send(&e, position));
            std::string go = "go wtime " + std::to_string(clock_ms[WHITE]) + " btime " + std::to_string(clock_ms[BLACK]) +
                             " winc " + std::to_string(INCREMENT_MS) + " binc " + std::to_string(INCREMENT_MS);
            Clock::time_point start = Clock::now();
            ASSERT_TRUE(engine_send(&e, go));
            std::vector<std::string> seen;
            ASSERT_TRUE(engine_read_until(&e, "bestmove ", READ_TIMEOUT_MS, &seen, 1))
                << "game " << game << " ply " << ply << ": no answer";
            long long used = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            ASSERT_LE(used, clock_ms[side] + CLOCK_SLACK_MS)
                << "game " << game << " ply " << ply << ": clock overrun, " << used << " of " << clock_ms[side];
            clock_ms[side] += INCREMENT_MS - used;
            if (clock_ms[side] < 1) clock_ms[side] = 1;
            const std::string& answer = seen.back();
            std::string text = answer.substr(9, answer.find(' ', 9) - 9);
            ASSERT_TRUE(play(&pos, text)) << "game " << game << " ply " << ply << ": illegal " << answer
                                          << " in " << write_fen(&pos);
            moves += " " + text;
            moves_played++;
        }
    }
    EXPECT_GT(moves_played, GAMES * 10);
}

}  // namespace
