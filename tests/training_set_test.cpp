// The trainer's positions: packing, the filters of the positions learned from, the split of
// games between training and validation, and a data file loaded into memory as it stands.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/fen.h"
#include "learn/training_set.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "uci/uci.h"
#include "util/platform.h"
#include "util/random.h"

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

// A game of random quiet moves that give no check, so that every position of it passes the
// filters (from the first ply on): the moves are kept beside the record, and the positions they
// lead to, packed as the trainer keeps them, are appended to *positions.
GameRecord quiet_random_game(uint64_t seed, uint64_t number, int plies, std::vector<TrainingPosition>* positions) {
    GameRandom random(seed, number);
    GameRecord game;
    game.result = uint8_t(number % 3);
    game.fen = START_FEN;
    Position pos;
    read_fen(&pos, START_FEN);
    for (int ply = 0; ply < plies; ply++) {
        MoveList legal;
        gen_legal(&pos, &legal, 0);
        std::vector<Move> quiet;
        for (int i = 0; i < legal.count; i++) {
            const Move move = legal.items[i].move;
            if (move_is_tactical(move)) continue;
            Position after = pos;
            play_game_move(&after, move);
            if (!in_check(&after)) quiet.push_back(move);
        }
        if (quiet.empty()) break;
        const Move move = quiet[random.below(uint32_t(quiet.size()))];
        const int white_score = int(random.below(2 * TRAIN_DEFAULT_SCORE_CAP + 1)) - TRAIN_DEFAULT_SCORE_CAP;
        game.plies.push_back(GamePly{encode_game_move(move), int16_t(white_score)});
        const int score = pos.side == WHITE ? white_score : -white_score;
        const int result = pos.side == WHITE ? game.result : RESULT_WHITE_WINS - game.result;
        positions->push_back(pack_training_position(&pos, score, result));
        play_game_move(&pos, move);
    }
    return game;
}

// Every position of a data file reaches the trainer's memory as the file holds it: each part in
// the order of the file's games and plies, each position the same to the byte, and neither part
// moved to another block while the file was read (the room was reserved from a count beforehand).
TEST(TrainingSet, AFileLoadsIntoMemoryAsItStandsInFileOrder) {
    constexpr uint64_t SEED = 77;
    constexpr int GAMES = 24;
    constexpr int PLIES = 70;
    build_static_tables();
    TrainingFilter filter;
    filter.skip_plies = 0;
    filter.validation_fraction = 0.25;
    filter.seed = SEED;

    std::vector<TrainingPosition> expected[2];  // training, validation
    std::string bytes(GAME_FILE_MAGIC, GAME_FILE_MAGIC_SIZE);
    for (uint64_t number = 0; number < GAMES; number++) {
        const bool validation = is_validation_game(number, SEED, filter.validation_fraction);
        serialize_game(quiet_random_game(SEED, number, PLIES, &expected[validation]), &bytes);
    }
    ASSERT_FALSE(expected[0].empty());
    ASSERT_FALSE(expected[1].empty()) << "the games should fill both parts";

    const std::string folder = platform_make_temp_folder("corvinet-training-set-test-");
    ASSERT_FALSE(folder.empty());
    const std::string path = platform_join_path(folder, "games.cvd");
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    uint64_t games = 0;
    StoredPlies plies;
    std::string error;
    ASSERT_TRUE(count_stored_plies(path, filter, &games, &plies, &error)) << error;
    EXPECT_EQ(games, uint64_t(GAMES));
    EXPECT_EQ(plies.train, expected[0].size());
    EXPECT_EQ(plies.validation, expected[1].size());

    TrainingSet set(filter);
    ASSERT_TRUE(set.reserve_for_files({path}, &error)) << error;
    const TrainingPosition* reserved[2] = {set.train().data(), set.validation().data()};
    bool cut = true;
    ASSERT_TRUE(set.add_file(path, &error, &cut)) << error;
    EXPECT_FALSE(cut);
    std::filesystem::remove_all(folder);

    EXPECT_EQ(set.counts().games, uint64_t(GAMES));
    EXPECT_EQ(set.counts().kept, expected[0].size() + expected[1].size());
    EXPECT_EQ(set.position_bytes(), set.counts().kept * sizeof(TrainingPosition));
    const std::vector<TrainingPosition>* loaded[2] = {&set.train(), &set.validation()};
    for (int part = 0; part < 2; part++) {
        EXPECT_EQ(loaded[part]->data(), reserved[part]) << "part " << part << " was moved while loading";
        ASSERT_EQ(loaded[part]->size(), expected[part].size()) << "part " << part;
        for (size_t i = 0; i < expected[part].size(); i++)
            EXPECT_EQ(std::memcmp(&(*loaded[part])[i], &expected[part][i], sizeof(TrainingPosition)), 0)
                << "part " << part << ", position " << i;
    }

    // A file that cannot be read is named.
    EXPECT_FALSE(set.reserve_for_files({path}, &error));
    EXPECT_NE(error.find("games.cvd"), std::string::npos) << error;
}

}  // namespace
