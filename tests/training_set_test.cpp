// The trainer's positions: packing, the filters of the positions learned from, and the split of
// games between training and validation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/fen.h"
#include "learn/training_set.h"
#include "uci/uci.h"

namespace {

int square_of(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

// The stored form of a move given as "e2e4".
uint16_t stored_move(const char* text) { return uint16_t(square_of(text) | square_of(text + 2) << 6); }

// The board and side of a FEN (its first two fields).
std::string board_and_side(const std::string& fen) { return fen.substr(0, fen.find(' ', fen.find(' ') + 1)); }

TEST(TrainingPosition, PackedPositionsUnpackToTheirBoard) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // 32 men
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R b KQ - 3 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2Q b - - 0 1",
    };
    build_static_tables();
    for (const char* fen : fens) {
        Position pos, back;
        ASSERT_TRUE(read_fen(&pos, fen)) << fen;
        const TrainingPosition packed = pack_training_position(&pos, -123, 2);
        EXPECT_EQ(packed.score, -123);
        EXPECT_EQ(packed.result, 2);
        EXPECT_EQ(packed.side, pos.side);
        ASSERT_TRUE(unpack_training_position(packed, &back)) << fen;
        EXPECT_EQ(board_and_side(write_fen(&back).text), board_and_side(fen));
    }
}

// One short game whose positions meet every filter in turn (one filter a ply, skip_plies 1):
// White wins, so the side to move's result is 2 for White and 0 for Black.
TEST(TrainingSet, EachFilterCountsItsPositionsAndTheRestAreKeptForTheSideToMove) {
    build_static_tables();
    GameRecord game;
    game.result = RESULT_WHITE_WINS;
    game.fen = "4k3/8/8/7p/8/8/4P3/R3K3 w - - 0 1";
    game.plies = {
        {stored_move("e2e3"), 20},     // among the first plies
        {stored_move("e8d8"), 30},     // kept: Black to move, score -30, result 0
        {stored_move("a1a8"), 40},     // kept: a quiet check given, not received
        {stored_move("d8c7"), 50},     // Black is in check
        {stored_move("a8h8"), 32490},  // a mate score
        {stored_move("c7d6"), -3500},  // beyond the cap
        {stored_move("h8h5"), 60},     // a capture
    };
    TrainingFilter filter;
    filter.skip_plies = 1;
    filter.score_cap = 3000;
    filter.validation_fraction = 0.0;
    TrainingSet set(filter);
    set.add_game(game);
    const TrainingCounts& c = set.counts();
    EXPECT_EQ(c.games, 1u);
    EXPECT_EQ(c.faulty_games, 0u);
    EXPECT_EQ(c.positions, 7u);
    EXPECT_EQ(c.early, 1u);
    EXPECT_EQ(c.in_check, 1u);
    EXPECT_EQ(c.mate_score, 1u);
    EXPECT_EQ(c.beyond_cap, 1u);
    EXPECT_EQ(c.tactical, 1u);
    EXPECT_EQ(c.kept, 2u);
    ASSERT_EQ(set.train().size(), 2u);
    EXPECT_TRUE(set.validation().empty());
    EXPECT_EQ(set.train()[0].side, BLACK);
    EXPECT_EQ(set.train()[0].score, -30);
    EXPECT_EQ(set.train()[0].result, 0);
    EXPECT_EQ(set.train()[1].side, WHITE);
    EXPECT_EQ(set.train()[1].score, 40);
    EXPECT_EQ(set.train()[1].result, 2);

    // A stored move that is not legal ends the game there: the positions before it stay.
    game.plies[2].move = stored_move("a1b3");
    TrainingSet cut(filter);
    cut.add_game(game);
    EXPECT_EQ(cut.counts().faulty_games, 1u);
    EXPECT_EQ(cut.counts().positions, 2u);
    EXPECT_EQ(cut.train().size(), 1u);
}

TEST(TrainingSet, ValidationGamesAreAFractionChosenByGameAndSeed) {
    constexpr uint64_t GAMES = 4000;
    std::set<uint64_t> chosen[2];
    for (uint64_t seed : {1u, 2u})
        for (uint64_t game = 0; game < GAMES; game++)
            if (is_validation_game(game, seed, 0.1)) chosen[seed - 1].insert(game);
    for (const auto& games : chosen) {
        EXPECT_GT(games.size(), GAMES / 10 - GAMES / 40);
        EXPECT_LT(games.size(), GAMES / 10 + GAMES / 40);
    }
    EXPECT_NE(chosen[0], chosen[1]) << "the seed chooses the games";
    EXPECT_FALSE(is_validation_game(7, 1, 0.0));
    EXPECT_TRUE(is_validation_game(7, 1, 1.0));

    // Every position of a game goes with its game: the same game added many times fills each part
    // with whole games.
    build_static_tables();
    GameRecord game;
    game.result = RESULT_DRAW;
    game.fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    game.plies = {{stored_move("e2e3"), 0}, {stored_move("e8d8"), 0}, {stored_move("e1d1"), 0}};
    TrainingFilter filter;
    filter.skip_plies = 0;
    filter.validation_fraction = 0.3;
    TrainingSet set(filter);
    for (int i = 0; i < 50; i++) set.add_game(game);
    EXPECT_EQ(set.validation().size(), 3 * set.counts().validation_games);
    EXPECT_EQ(set.train().size() + set.validation().size(), 150u);
    EXPECT_GT(set.counts().validation_games, 0u);
    EXPECT_LT(set.counts().validation_games, 50u);
}

}  // namespace
