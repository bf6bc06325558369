// Training data: the stored move and game forms, self-play games, and the datagen and data tools
// run as built programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/fen.h"
#include "engine/engine.h"
#include "learn/game_record.h"
#include "movegen/legal.h"
#include "selfplay/selfplay.h"
#include "tool_run_support.h"
#include "uci/uci.h"

namespace {

// Reads in binary mode, so the bytes compare exactly as stored. A file that cannot be opened gives
// an empty string, not an error.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every legal move of positions rich in special moves comes back from its stored form.
TEST(GameRecord, EveryLegalMoveSurvivesItsStoredForm) {
    struct Case {
        const char* fen;
        bool chess960;
    };
    const Case cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},  // castling
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1", false},        // promotions
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false},            // en passant
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", true},                                  // Chess960
        {"2r1kr2/8/8/8/8/8/8/2R1KR2 b CFcf - 0 1", true},  // Chess960, rooks beside the king
    };
    // Built in the test itself, since a gtest filter can run it alone or before the others.
    build_static_tables();
    for (const Case& c : cases) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, c.fen, c.chess960)) << c.fen;
        MoveList list;
        // The last argument 1 asks for rook and bishop promotions too, so all four promotion
        // pieces go through the stored form.
        gen_legal(&pos, &list, 1);
        ASSERT_GT(list.count, 0) << c.fen;
        for (int i = 0; i < list.count; i++) {
            const Move move = list.items[i].move;
            // The stored move takes two bytes, while the full move word has the promotion piece
            // from bit 22 up. What the stored form drops must be found again from the position, so
            // decoding needs the very position in which the move was encoded.
            EXPECT_EQ(decode_game_move(&pos, encode_game_move(move)), move) << c.fen << " " << move_text(move).text;
        }
    }
    Position start;
    ASSERT_TRUE(read_fen(&start, START_FEN));
    // e2e5 can be encoded, but no pawn can play it from the start position. Decoding answers 0,
    // which legal_moves_of takes as the end of the legal moves.
    EXPECT_EQ(decode_game_move(&start, encode_game_move(make_move_word(E2, E5, PAWN))), 0u);
}

TEST(GameRecord, RecordsReadBackAndCutRecordsAreRefused) {
    GameRecord game;
    game.result = RESULT_BLACK_WINS;
    game.chess960 = true;
    game.fen = "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1";
    // The move numbers are arbitrary: parse_game checks the form of a record, and legality shows
    // only when decode_game_move is given a position. The score -32000 needs a sign and nearly the
    // full 16-bit range.
    game.plies = {{0x1234, -32000}, {0x0fff, 17}, {0x0001, 0}};
    std::string bytes;
    serialize_game(game, &bytes);
    serialize_game(game, &bytes);
    // serialize_game appends, so two calls leave two records in a row. Each has 3 bytes for
    // result, flags and FEN length, the FEN, 2 bytes for the ply count and 4 per ply. With this
    // 40-character FEN and 3 plies that is 3 + 40 + 2 + 12 = 57 bytes, 114 for both.
    EXPECT_EQ(bytes.size(), 2 * (3 + game.fen.size() + 2 + 4 * game.plies.size()));

    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // parse_game moves the offset past each record it accepts, here from 0 to 57 to 114, so the
    // loop passes the same variable again without adding anything itself.
    size_t offset = 0;
    for (int copy = 0; copy < 2; copy++) {
        GameRecord back;
        ASSERT_TRUE(parse_game(data, bytes.size(), &offset, &back));
        EXPECT_EQ(back.result, game.result);
        EXPECT_EQ(back.chess960, game.chess960);
        EXPECT_EQ(back.fen, game.fen);
        ASSERT_EQ(back.plies.size(), game.plies.size());
        for (size_t i = 0; i < game.plies.size(); i++) {
            EXPECT_EQ(back.plies[i].move, game.plies[i].move);
            EXPECT_EQ(back.plies[i].score, game.plies[i].score);
        }
    }
    EXPECT_EQ(offset, bytes.size());

    // Every cut inside the first record is refused, and the offset stays where it was.
    const size_t one = bytes.size() / 2;
    // The buffer stays whole and only the stated size shrinks, so a parser that looked past its
    // size would find valid data and wrongly succeed. The cuts run from 0 to 56; 57 would be a
    // complete record.
    for (size_t cut = 0; cut < one; cut++) {
        GameRecord back;
        size_t at = 0;
        EXPECT_FALSE(parse_game(data, cut, &at, &back)) << cut;
        EXPECT_EQ(at, 0u);
    }
    // An unknown result or flag, and an empty FEN, are refused.
    for (size_t field : {size_t(0), size_t(1), size_t(2)}) {
        std::string bad = bytes;
        // Bytes 0 and 1 are the result and the flags, where 7 is no known value. Byte 2 is the FEN
        // length, where 7 would merely be another length, so it gets 0 for an empty FEN.
        bad[field] = field == 2 ? char(0) : char(7);
        GameRecord back;
        size_t at = 0;
        EXPECT_FALSE(parse_game(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &at, &back)) << field;
    }
}

// Replays a game and returns the number of its moves that were legal where they were stored.
int legal_moves_of(const GameRecord& game) {
    Position pos;
    // -1 can never equal a ply count, so a record whose start position cannot be set up fails the
    // callers' comparison even when it has no plies.
    if (!game_start_position(game, &pos)) return -1;
    int legal = 0;
    for (const GamePly& ply : game.plies) {
        const Move move = decode_game_move(&pos, ply.move);
        // Later moves were stored for positions that can no longer be reached, so counting ends
        // here. If the eleventh move of a 40-ply game is illegal, the result is 10 and differs
        // from the ply count.
        if (!move) break;
        play_game_move(&pos, move);
        legal++;
    }
    return legal;
}

// gtest makes a new fixture object for each test, so the engine is static and lives from the
// suite's set-up to its tear-down. Whatever one game leaves in it is there for the next, which
// gives the repeatability check its force: results must not depend on what was played before.
class SelfPlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        build_static_tables();
        engine = new Engine(selfplay_options(1));
    }
    static void TearDownTestSuite() {
        delete engine;
        engine = nullptr;
    }
    static Engine* engine;  // the suite's games are played on one engine, as a datagen worker plays
};

Engine* SelfPlayTest::engine = nullptr;

TEST_F(SelfPlayTest, GamesAreLegalEndedAndRepeatable) {
    SelfPlaySettings settings;
    settings.seed = 99;
    settings.nodes = 300;
    for (uint64_t index : {0u, 1u, 2u}) {
        const GameRecord game = play_selfplay_game(*engine, settings, index);
        ASSERT_FALSE(game.plies.empty());
        EXPECT_EQ(legal_moves_of(game), int(game.plies.size())) << game.fen;
        EXPECT_LE(int(game.plies.size()), SELFPLAY_MAX_PLIES);
        // The second playing runs on an engine that has just played the same game, so anything
        // carried over that changed a move or a score would show in the bytes below.
        const GameRecord again = play_selfplay_game(*engine, settings, index);
        std::string a, b;
        serialize_game(game, &a);
        serialize_game(again, &b);
        // Comparing the serialized forms covers result, flag, start FEN and every move and score
        // at once.
        EXPECT_EQ(a, b) << "game " << index << " is not repeatable";
    }
    // Another game number or seed starts from another opening.
    const GameRecord first = play_selfplay_game(*engine, settings, 0);
    // A record's FEN is the position its plies start from, so two different FENs mean two
    // different openings. Seed and game numbers are fixed, so the outcome does not vary from run
    // to run.
    EXPECT_NE(first.fen, play_selfplay_game(*engine, settings, 1).fen);
    settings.seed = 100;
    EXPECT_NE(first.fen, play_selfplay_game(*engine, settings, 0).fen);
}

TEST_F(SelfPlayTest, Chess960OpeningsFromAFileAndDecidedResults) {
    SelfPlaySettings settings;
    settings.nodes = 300;
    settings.random_plies = 2;
    settings.chess960 = true;
    settings.openings = {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1"};
    // The game number is 5 while the list has a single opening, so a number past the end of the
    // list must still lead to an opening.
    const GameRecord game = play_selfplay_game(*engine, settings, 5);
    EXPECT_TRUE(game.chess960);
    EXPECT_EQ(legal_moves_of(game), int(game.plies.size()));

    // A lone queen against a lone king is won: adjudicated or mated, never drawn.
    settings.chess960 = false;
    // Without random plies White cannot throw the queen away before the engine takes over, which
    // the expected win relies on.
    settings.random_plies = 0;
    settings.openings = {"8/8/8/4k3/8/8/8/3QK3 w - - 0 1"};
    const GameRecord won = play_selfplay_game(*engine, settings, 0);
    EXPECT_EQ(won.result, RESULT_WHITE_WINS);
    EXPECT_EQ(legal_moves_of(won), int(won.plies.size()));
}

// Bare kings or one knight or bishop on the whole board count as insufficient. Bishop against
// knight does not, because a mate can still be constructed there, and a pawn or a rook is always
// enough.
TEST(SelfPlayRules, InsufficientMaterial) {
    const struct {
        const char* fen;
        bool insufficient;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", true},  {"8/8/8/4k3/8/8/8/3NK3 w - - 0 1", true},
        {"8/8/8/4kb2/8/8/8/4K3 w - - 0 1", true}, {"8/8/8/4kb2/8/8/8/3NK3 w - - 0 1", false},
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", false}, {"8/8/8/4k3/8/8/8/3RK3 w - - 0 1", false},
    };
    build_static_tables();
    for (const auto& c : cases) {
        Position pos;
        ASSERT_TRUE(read_fen(&pos, c.fen));
        EXPECT_EQ(lacks_mating_material(&pos), c.insufficient) << c.fen;
    }
}

// Each test gets its own fixture object and so its own scratch folder; files of one test are not
// seen by another.
class DatagenTool : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string path(const char* name) const { return folder.path + "/" + name; }
    // Fixes 400 nodes and seed 11, so that all runs made through it on one file count as the same
    // run and can be resumed. A test of other settings has to call run_program itself.
    ToolRun datagen(const std::string& file, const std::string& rest) {
        return run_program(CORVINET_TOOLS_PATH, "datagen --out '" + file + "' --nodes 400 --seed 11 " + rest);
    }
};

// Two workers, stopped after 3 games and resumed to 6, write the very file one worker writes
// in one go: games are written in the order of their numbers and depend on nothing else.
TEST_F(DatagenTool, ResumedRunsOnSeveralWorkersWriteTheSameGames) {
    const std::string split = path("split.bin"), whole = path("whole.bin");
    ToolRun run = datagen(split, "--games 3 --concurrency 2");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    // --games is the total the file is to reach, not a number to add: after 3 games this run ends
    // with 6, not 9.
    run = datagen(split, "--games 6 --concurrency 2");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.output.find("6 games"), std::string::npos) << run.output;
    run = datagen(whole, "--games 6 --concurrency 1");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(file_bytes(split), file_bytes(whole));

    const ToolRun check = run_program(CORVINET_TOOLS_PATH, "data validate '" + split + "'");
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("6 games"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("0 faulty games"), std::string::npos) << check.output;

    // Other settings for the same file are refused: its games would not be one run.
    run = run_program(CORVINET_TOOLS_PATH, "datagen --out '" + split + "' --nodes 401 --seed 11 --games 7");
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.errors.find("other settings"), std::string::npos) << run.errors;
}

TEST_F(DatagenTool, AFileCutInsideAGameIsRepairedOnResume) {
    const std::string file = path("cut.bin");
    ASSERT_EQ(datagen(file, "--games 2").exit_code, 0);
    const auto size = std::filesystem::file_size(file);
    // A ply takes 4 bytes, so losing 5 removes the last ply and one byte before it. The last
    // record then announces more than the file holds.
    std::filesystem::resize_file(file, size - 5);
    // Counting has to come before the resume, which repairs the file and would leave nothing to
    // report.
    const ToolRun count = run_program(CORVINET_TOOLS_PATH, "data count '" + file + "'");
    EXPECT_NE(count.exit_code, 0) << "a cut file is reported";
    const ToolRun run = datagen(file, "--games 3");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    // The repair is told on the error stream although the run succeeds, so text there does not by
    // itself mean failure.
    EXPECT_NE(run.errors.find("cut back"), std::string::npos) << run.errors;
    const ToolRun check = run_program(CORVINET_TOOLS_PATH, "data validate '" + file + "'");
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_NE(check.output.find("3 games"), std::string::npos) << check.output;
}

TEST_F(DatagenTool, DataToolsPrintMergeShuffleAndCatchAnIllegalMove) {
    const std::string file = path("a.bin");
    ASSERT_EQ(datagen(file, "--games 3").exit_code, 0);
    const ToolRun print = run_program(CORVINET_TOOLS_PATH, "data print '" + file + "' --limit 4");
    ASSERT_EQ(print.exit_code, 0) << print.errors;
    ASSERT_EQ(print.lines.size(), 4u);
    for (const std::string& line : print.lines) {
        // "<six-field FEN> | <score> | <result>", the FEN one the engine reads.
        const size_t bar = line.find(" | ");
        ASSERT_NE(bar, std::string::npos) << line;
        Position pos;
        EXPECT_TRUE(read_fen(&pos, line.substr(0, bar).c_str())) << line;
        // The first bar ends the FEN and the last one starts the result; adding 3 skips the bar
        // and its two blanks. From "<FEN> | 25 | 0.5" this takes "0.5".
        const std::string result = line.substr(line.rfind(" | ") + 3);
        EXPECT_TRUE(result == "1.0" || result == "0.5" || result == "0.0") << line;
    }

    const std::string merged = path("m.bin"), shuffled = path("s.bin");
    // The argument order differs between the two commands: merge takes the output first and then
    // its inputs, shuffle takes the input first and then the output.
    ASSERT_EQ(run_program(CORVINET_TOOLS_PATH, "data merge '" + merged + "' '" + file + "' '" + file + "'").exit_code, 0);
    ASSERT_EQ(run_program(CORVINET_TOOLS_PATH, "data shuffle '" + merged + "' '" + shuffled + "' --seed 3").exit_code, 0);
    const ToolRun count = run_program(CORVINET_TOOLS_PATH, "data count '" + shuffled + "'");
    EXPECT_NE(count.output.find("total: 6 games"), std::string::npos) << count.output;
    // The magic stands once per file. Two copies of a file of magic plus records merge into one
    // magic plus twice the records, which is twice the size less one magic; shuffling only
    // reorders the games.
    EXPECT_EQ(std::filesystem::file_size(shuffled), 2 * std::filesystem::file_size(file) - GAME_FILE_MAGIC_SIZE);

    // A move changed to one that is not legal where it stands: the first move of the first game
    // (bytes magic, result, flags, FEN length, FEN, ply count) set to a1a1.
    std::string bytes = file_bytes(file);
    // The cast keeps a length above 127 from turning negative where char is signed.
    const size_t fen_length = uint8_t(bytes[GAME_FILE_MAGIC_SIZE + 2]);
    // Skips the magic, the 3 leading bytes, the FEN and the 2-byte ply count. For a 40-character
    // FEN the first move would start 45 bytes after the magic.
    const size_t first_move = GAME_FILE_MAGIC_SIZE + 3 + fen_length + 2;
    bytes[first_move] = 0;
    bytes[first_move + 1] = 0;
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before the tool opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const ToolRun check = run_program(CORVINET_TOOLS_PATH, "data validate '" + file + "'");
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.output.find("illegal move at ply 0"), std::string::npos) << check.output;
}

TEST(DataToolArguments, BadArgumentsAreNamed) {
    // Each line holds one mistake, so the message can be tied to it. 0 nodes gets the whole-number
    // message although 0 is one: the range is part of that check.
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"datagen --games 3", "--out FILE is needed"},
        {"datagen --out x.bin --nodes 0", "--nodes must be a whole number"},
        {"datagen --out x.bin --concurrency lots", "--concurrency must be a whole number"},
        {"datagen --out x.bin --frobnicate", "unknown argument '--frobnicate'"},
        {"datagen --out x.bin --book /no/such/file.epd", "datagen: the opening file /no/such/file.epd does not exist"},
        {"data count /no/such/file.bin", "cannot open /no/such/file.bin"},
        {"data frobnicate", "usage: corvinet-tools data"},
    };
    for (const auto& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_NE(run.exit_code, 0) << c.arguments;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << ": " << run.errors;
    }
}

}  // namespace

namespace {

// The commands that write a new data file (merge, shuffle, from-pgn) refuse one that exists,
// whatever it holds: a message naming the command and the file, exit code 1, and the file as it
// was. A new file is written as before.
TEST(DataToolFiles, AnExistingOutIsRefusedAndLeftAsItIs) {
    build_static_tables();
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string games = folder.path + "/games.bin", pgn = folder.path + "/games.pgn";
    GameRecord game;
    game.fen = START_FEN;
    game.plies = {{encode_game_move(make_move_word(E2, E4, PAWN)), 20}};
    // Built with an explicit length, so exactly the magic's bytes are taken; the game is then
    // appended to form a complete data file.
    std::string bytes(GAME_FILE_MAGIC, GAME_FILE_MAGIC_SIZE);
    serialize_game(game, &bytes);
    std::ofstream(games, std::ios::binary) << bytes;
    std::ofstream(pgn) << "[Result \"1-0\"]\n1. e4 {+0.35/12 0.104s} e5 {-0.20/9 0.050s} 1-0\n";

    const struct {
        const char* command;
        std::string arguments;  // OUT stands for the file written
    } cases[] = {
        {"data merge", "OUT '" + games + "' '" + games + "'"},
        {"data shuffle", "'" + games + "' OUT --seed 2"},
        {"data from-pgn", "OUT '" + pgn + "'"},
    };
    for (const auto& c : cases) {
        // An existing file: an earlier run's data, a file of another kind, a folder.
        for (const char* existing : {"data", "text", "folder"}) {
            const std::string out = folder.path + "/" + existing;
            const std::string kept = std::string(GAME_FILE_MAGIC) + "the games of an earlier run";
            // The three commands share these paths. For the later ones the folder is already
            // there, and create_directory then returns false without throwing.
            if (std::string(existing) == "folder") std::filesystem::create_directory(out);
            else std::ofstream(out, std::ios::binary) << (std::string(existing) == "data" ? kept : "notes\n");
            // The table entry is constant and is needed again for the fresh file, so OUT is
            // replaced in a copy.
            std::string arguments = c.arguments;
            arguments.replace(arguments.find("OUT"), 3, "'" + out + "'");
            const ToolRun run = run_tools(std::string(c.command) + " " + arguments);
            EXPECT_EQ(run.exit_code, 1) << c.command << " " << existing;
            EXPECT_EQ(run.output, "") << c.command << " " << existing;
            // The whole error text is compared, not searched, so any extra line from the command
            // fails the test.
            EXPECT_EQ(run.errors, std::string(c.command) + ": " + out +
                                      " exists; it is left as it is (give a new file, or remove it first)\n")
                << c.command << " " << existing;
            if (std::string(existing) == "folder") {
                EXPECT_TRUE(std::filesystem::is_directory(out));
            } else {
                EXPECT_EQ(file_bytes(out), std::string(existing) == "data" ? kept : "notes\n") << c.command;
            }
        }
        // Dropping the five characters of "data " gives each command a name of its own, such as
        // new-merge.bin, so none meets a file that another has written.
        const std::string fresh = folder.path + "/new-" + std::string(c.command).substr(5) + ".bin";
        std::string arguments = c.arguments;
        arguments.replace(arguments.find("OUT"), 3, "'" + fresh + "'");
        const ToolRun run = run_tools(std::string(c.command) + " " + arguments);
        EXPECT_EQ(run.exit_code, 0) << c.command << ": " << run.errors;
        const ToolRun count = run_tools("data count '" + fresh + "'");
        EXPECT_EQ(count.exit_code, 0) << c.command << ": " << count.errors;
        // merge is given the one-game file twice and so writes 2 games; the others write 1. The
        // command is wrapped in a std::string because comparing two char pointers would compare
        // addresses.
        EXPECT_NE(count.output.find("total: " + std::string(c.command == std::string("data merge") ? "2" : "1") +
                                    " games"),
                  std::string::npos)
            << c.command << ": " << count.output;
    }
}

}  // namespace
