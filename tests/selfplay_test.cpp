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
#include "search/stats.h"

namespace {

constexpr int GAMES = 10;
constexpr int MAX_PLIES = 40;  // long enough to leave the opening or finish the endings, short enough to stay fast
constexpr int START_CLOCK_MS = 400;
constexpr int INCREMENT_MS = 10;
constexpr int READ_TIMEOUT_MS = 20000;
// The engines read their clocks only every few thousand nodes, and pipes and a machine busy
// with other work add delays of their own to what the match measures; an engine that ignored
// its clock would overrun by far more.
constexpr int CLOCK_SLACK_MS = 1000;

struct GameStart {
    const char* fen;
    const char* moves;
};

// Six openings, and four endings that a sound engine wins by mate within the game length.
const GameStart STARTS[GAMES] = {
    {START_FEN, ""},
    {START_FEN, "e2e4 e7e5"},
    {START_FEN, "d2d4 d7d5"},
    {START_FEN, "e2e4 c7c5"},
    {START_FEN, "d2d4 g8f6 c2c4 e7e6"},
    {START_FEN, "e2e4 e7e5 g1f3 b8c6 f1b5"},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", ""},
    {"8/8/8/3k4/8/8/8/4KQ2 w - - 0 1", ""},
    {"8/8/8/3k4/8/8/8/4KQ2 b - - 0 1", ""},
    {"8/1P6/8/8/8/8/k7/4K3 w - - 0 1", ""},
};

using Clock = std::chrono::steady_clock;

class SelfPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_tables(); init_search_tables(); }
    EngineProcess engines[2];

    void SetUp() override {
        for (EngineProcess& e : engines) {
            ASSERT_TRUE(engine_start(&e, CORVINET_ENGINE_PATH));
            ASSERT_TRUE(engine_send(&e, "setoption name Time Buffer value 0"));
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
    int mates = 0;
    for (int game = 0; game < GAMES; game++) {
        static Position pos;
        ASSERT_TRUE(read_fen(&pos, STARTS[game].fen));
        std::string moves;
        std::string opening = STARTS[game].moves;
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
            if (legal.count == 0) {
                mates += in_check(&pos);
                break;
            }
            if (pos.fifty >= 100) break;
            int side = pos.side;
            EngineProcess& e = engines[(game + ply) & 1];
            std::string position = std::string("position fen ") + STARTS[game].fen;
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
                                          << " in " << write_fen(&pos).text;
            moves += " " + text;
            moves_played++;
        }
    }
    EXPECT_GT(moves_played, GAMES * 10);
    EXPECT_GE(mates, 2) << "the won endings should end in mate";
}

}  // namespace
