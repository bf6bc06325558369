// PGN files with a score in each move's comment, as fastchess and cutechess write them, converted
// into game records: the comment scores, the reading of the text, exact records of small games,
// the games refused and why, and texts of any bytes read without harm. Then "data from-pgn" as
// a built program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/fen.h"
#include "board/move_text.h"
#include "learn/game_record.h"
#include "learn/pgn.h"
#include "tool_run_support.h"
#include "uci/uci.h"

namespace {

// Scores are in hundredths of a pawn from the mover's side, so +0.35 gives 35. For +1.235 the
// value 123.5 is rounded away from zero to 124, and its negative to -124. Mate in n plies becomes
// SCORE_INF - n, while large ordinary scores are held one below GAME_SCORE_MATE_BOUND so that they
// cannot be taken for mates. A score needs digits on both sides of its point and a slash with a
// depth behind it.
TEST(PgnCommentScore, MoverScoresInTheEngineUnits) {
    struct Case {
        const char* comment;
        bool scored;
        int score;
    };
    const Case cases[] = {
        {"+0.35/12 0.104s", true, 35},                       // fastchess
        {"-1.20/9 0.050s, n=12345", true, -120},
        {"0.00/6 0.001s", true, 0},
        {"-0.00/6 0.001s", true, 0},
        {"+0.35/12 0.10s", true, 35},                        // cutechess
        {" +2.5/3", true, 250},
        {"+5/3", true, 500},
        {"+1.234/5", true, 123},
        {"+1.235/5", true, 124},                             // the third digit rounds
        {"-1.235/5", true, -124},
        {"+327.00/5", true, GAME_SCORE_MATE_BOUND - 1},      // no mate however large
        {"-99999999999.99/5", true, -(GAME_SCORE_MATE_BOUND - 1)},
        {"+M5/20 0.1s", true, SCORE_INF - 5},                // mates in plies
        {"+M1/8 0.013s, White mates", true, SCORE_INF - 1},
        {"-M3/4", true, -(SCORE_INF - 3)},
        {"-M2/10 0.015s", true, -(SCORE_INF - 2)},
        {"+M500/30", true, GAME_SCORE_MATE_BOUND},           // the longest mate the range holds
        {"book", false, 0},
        {"", false, 0},
        {"/0 0.014s", false, 0},                             // fastchess when the engine gave no score
        {"+0.35 0.1s", false, 0},                            // no depth after it
        {"+0.35/", false, 0},
        {"+0.35/x", false, 0},
        {"+M0/3", false, 0},
        {"+M/3", false, 0},
        {"+./3", false, 0},
        {"+.35/3", false, 0},
        {"+1./3", false, 0},
        {"++0.3/1", false, 0},
        {"+ 0.3/1", false, 0},
        {"m5/3", false, 0},
        {"White mates +0.3/1", false, 0},
    };
    for (const Case& c : cases) {
        // Preset so that a call which returns true without writing a score shows up as a wrong
        // value. For rows without a score the variable is not looked at, since its content is then
        // left open.
        int score = 12345;
        EXPECT_EQ(comment_score(c.comment, &score), c.scored) << "'" << c.comment << "'";
        if (c.scored) {
            EXPECT_EQ(score, c.score) << "'" << c.comment << "'";
            EXPECT_LT(std::abs(score), SCORE_INF) << c.comment;
        }
    }
}

// Collects the games in file order, including those with a fault. One PgnGame is used for all
// calls, so next has to clear the tags, moves and fault of the game before; otherwise they would
// turn up in the following one.
std::vector<PgnGame> read_games(const std::string& text) {
    std::vector<PgnGame> games;
    PgnReader reader(text);
    PgnGame game;
    while (reader.next(&game)) games.push_back(game);
    return games;
}

// Returns the moves as written in the text, with marks such as "!?" still attached. Removing those
// is left to the conversion.
std::vector<std::string> move_texts(const PgnGame& game) {
    std::vector<std::string> texts;
    for (const PgnMove& move : game.moves) texts.push_back(move.text);
    return texts;
}

// One text holds the cases that could shift a comment to the wrong move. The opening comment
// belongs to no move, the second comment after e4 is dropped, and the nested variation is skipped
// together with its own +0.05 comment, so +0.20 still reaches Nf3. Move numbers are not checked:
// "12." stands where 3 would be right.
TEST(PgnReader, TagsMovesCommentsAndWhatIsSkipped) {
    const std::string text =
        "% an escape line\n"
        "{a comment before the game}\n"
        "[Event \"Say \\\"hi\\\" \\\\ there\"]\n"
        "[Result \"1-0\"]\n"
        "\n"
        "; a comment to the end of the line\n"
        "{opening comment} 1.e4 {+0.10/5 0.1s} {a second comment} e5 $1 2. Nf3 (2. f4 {+0.05/1} exf4 (2... d5)) "
        "{+0.20/6 0.1s}\n"
        "2... Nc6 12. Bb5!? ; never read\n"
        "a6 1-0 {after the result}\n"
        "[Event \"second\"]\n"
        "1. d4 d5\n"
        "[Event \"third\"]\n"
        "1. c4 *\n";
    const std::vector<PgnGame> games = read_games(text);
    ASSERT_EQ(games.size(), 3u);

    const PgnGame& first = games[0];
    EXPECT_EQ(first.fault, "");
    EXPECT_EQ(first.line, 3u);
    ASSERT_EQ(first.tags.size(), 2u);
    EXPECT_EQ(first.tags[0].first, "Event");
    EXPECT_EQ(first.tags[0].second, "Say \"hi\" \\ there");
    ASSERT_NE(first.tag("Result"), nullptr);
    EXPECT_EQ(*first.tag("Result"), "1-0");
    // Tag names are matched with their case, and a name that is not there gives a null pointer.
    EXPECT_EQ(first.tag("result"), nullptr);
    EXPECT_EQ(move_texts(first), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5!?", "a6"}));
    EXPECT_EQ(first.moves[0].comment, "+0.10/5 0.1s");
    EXPECT_EQ(first.moves[1].comment, "");
    EXPECT_EQ(first.moves[2].comment, "+0.20/6 0.1s");  // after its variation
    EXPECT_EQ(first.termination, "1-0");

    EXPECT_EQ(move_texts(games[1]), (std::vector<std::string>{"d4", "d5"}));
    // A tag after moves begins a new game even though no result has been read, which leaves the
    // termination of the earlier one empty.
    EXPECT_EQ(games[1].termination, "");
    EXPECT_EQ(games[1].line, 10u);
    EXPECT_EQ(move_texts(games[2]), (std::vector<std::string>{"c4"}));
    EXPECT_EQ(games[2].termination, "*");
    EXPECT_EQ(games[2].line, 12u);
}

// Malformed text does not stop the reader: the game comes back with its fault filled in. In the
// variation row the closing parenthesis stands inside a comment, so it does not count and the
// variation stays open to the end.
TEST(PgnReader, MalformedTextIsAFaultOfItsGame) {
    struct Case {
        std::string text;
        const char* fault;  // the start of the first game's fault
    };
    const Case cases[] = {
        {"[Event \"x]\n1. e4 1-0", "malformed tag"},
        {"[Event x]\n1. e4 1-0", "malformed tag"},
        {"[ \"x\"]\n1. e4 1-0", "malformed tag"},
        {"[Event \"x\"\n1. e4 1-0", "malformed tag"},
        {"1. e4 {+0.1/1 1-0", "comment from line 1 not closed"},
        {"1. e4 (1. d4 {)} 1-0", "variation from line 1 not closed"},
        {"1. e4 ) e5 1-0", "stray ')'"},
        {"1. e4 } e5 1-0", "stray '}'"},
    };
    for (const Case& c : cases) {
        const std::vector<PgnGame> games = read_games(c.text);
        ASSERT_FALSE(games.empty()) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the message may vary.
        EXPECT_EQ(games[0].fault.rfind(c.fault, 0), 0u) << c.text << ": " << games[0].fault;
    }
}

// A record as text: its start, its result, and each ply as "move score".
struct ExpectedRecord {
    const char* fen;
    bool chess960;
    uint8_t result;
    // Moves are in coordinate form, with castling given by the king's own squares, as in f1g1.
    // Scores are from White's side, so a comment on a Black move appears here with its sign
    // reversed.
    std::vector<std::pair<std::string, int>> plies;
};

std::vector<GameRecord> convert_text(const std::string& text, PgnSkip* skip, uint64_t* unscored) {
    const std::vector<PgnGame> games = read_games(text);
    std::vector<GameRecord> records;
    *unscored = 0;
    *skip = {"no game", ""};
    // Only a text of exactly one game is converted. With none or several the kind stays "no game",
    // which neither calling test expects, so a row split wrongly by the reader fails there.
    if (games.size() == 1) *skip = convert_pgn_game(games[0], &records, unscored);
    return records;
}

// Replays each record while comparing it, because a stored move can be decoded only in the
// position it was played from. Sizes are asserted before the loops that index both lists, and a
// decoded move of 0 stops the comparison, as there would be nothing to play.
void expect_records(const std::vector<GameRecord>& records, const std::vector<ExpectedRecord>& expected,
                    const std::string& label) {
    ASSERT_EQ(records.size(), expected.size()) << label;
    for (size_t r = 0; r < records.size(); r++) {
        const GameRecord& record = records[r];
        const ExpectedRecord& want = expected[r];
        EXPECT_EQ(record.fen, want.fen) << label << " record " << r;
        EXPECT_EQ(record.chess960, want.chess960) << label << " record " << r;
        EXPECT_EQ(record.result, want.result) << label << " record " << r;
        Position pos;
        ASSERT_TRUE(game_start_position(record, &pos)) << label << " " << record.fen;
        ASSERT_EQ(record.plies.size(), want.plies.size()) << label << " record " << r;
        for (size_t i = 0; i < record.plies.size(); i++) {
            const Move move = decode_game_move(&pos, record.plies[i].move);
            ASSERT_NE(move, 0u) << label << " record " << r << " ply " << i;
            EXPECT_EQ(move_text(move).text, want.plies[i].first) << label << " record " << r << " ply " << i;
            EXPECT_EQ(record.plies[i].score, want.plies[i].second) << label << " record " << r << " ply " << i;
            play_game_move(&pos, move);
        }
    }
}

// A ply without a score is not stored, and the next scored ply opens a new record from the
// position it is played in. In the cutechess row Ke6 has no comment, so the first record ends
// after Kd2 and the second starts at "6 42": the clock was 3 and three king moves followed.
// Black's -0.50 is stored as 50 and, in the first row, Black's -M4 as SCORE_INF - 4, since White
// is the one mating.
TEST(PgnConversion, ScoredGamesBecomeRecordsFromWhitesSide) {
    struct Case {
        const char* label;
        std::string text;
        uint64_t unscored;
        std::vector<ExpectedRecord> records;
    };
    const Case cases[] = {
        {"fastchess, book moves first, mates",
         "[Event \"Fastchess Tournament\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"1-0\"]\n\n"
         "1. e4 {book} e5 {book} 2. Nf3 {+0.35/12 0.104s} Nc6 {-0.20/9 0.050s, n=1234}\n"
         "3. Bb5 {+M5/20 0.1s} a6 {-M4/18 0.1s} 1-0\n",
         2,
         {{"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", false, RESULT_WHITE_WINS,
           {{"g1f3", 35}, {"b8c6", 20}, {"f1b5", SCORE_INF - 5}, {"a7a6", SCORE_INF - 4}}}}},
        {"cutechess, a FEN start with Black to move, a ply without a score in the middle",
         "[Event \"cutechess\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 3 40\"]\n"
         "[Result \"1/2-1/2\"]\n\n"
         "40... Kd7 {-0.50/10 0.10s} 41. Kd2 {+0.80/11 0.12s} Ke6 42. Ke3 {+1.00/12 0.10s}\n"
         "Kf5 {-0.90/12 0.10s} 1/2-1/2\n",
         1,
         {{"4k3/8/8/8/8/8/4P3/4K3 b - - 3 40", false, RESULT_DRAW, {{"e8d7", 50}, {"e1d2", 80}}},
          {"8/8/4k3/8/8/8/3KP3/8 w - - 6 42", false, RESULT_DRAW, {{"d2e3", 100}, {"e6f5", 90}}}}},
        {"Chess960: castling both sides of the board",
         "[Variant \"fischerandom\"]\n[SetUp \"1\"]\n"
         "[FEN \"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1\"]\n[Result \"0-1\"]\n\n"
         "1. O-O {+0.20/10 0.1s} O-O {-0.15/10 0.1s} 2. g3 {+0.10/9 0.1s} 0-1\n",
         0,
         {{"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1", true, RESULT_BLACK_WINS,
           {{"f1g1", 20}, {"f8g8", 15}, {"g2g3", 10}}}}},
        {"the result from the movetext, long algebraic moves, a score with no engine score",
         "1. e2e4 {+0.30/8} e7e5 {/0 0.014s} 2. g1f3 {-0.10/7} 0-1\n",
         1,
         {{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, RESULT_BLACK_WINS, {{"e2e4", 30}}},
          {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", false, RESULT_BLACK_WINS,
           {{"g1f3", -10}}}}},
        {"promotion with check and a mate mark",
         "[Result \"1-0\"]\n[FEN \"7k/1P6/8/8/8/8/8/K5R1 w - - 0 60\"]\n\n"
         "60. b8=Q+ {+M3/5} Kh7 {-M2/5} 61. Qh2# {+M1/5} 1-0\n",
         0,
         {{"7k/1P6/8/8/8/8/8/K5R1 w - - 0 60", false, RESULT_WHITE_WINS,
           {{"b7b8q", SCORE_INF - 3}, {"h8h7", SCORE_INF - 2}, {"b8h2", SCORE_INF - 1}}}}},
    };
    build_static_tables();
    for (const Case& c : cases) {
        PgnSkip skip;
        uint64_t unscored = 0;
        const std::vector<GameRecord> records = convert_text(c.text, &skip, &unscored);
        // An empty kind means that the game was stored. The detail is printed because it tells why
        // a conversion was refused.
        EXPECT_EQ(skip.kind, "") << c.label << ": " << skip.detail;
        EXPECT_EQ(unscored, c.unscored) << c.label;
        expect_records(records, c.records, c.label);
    }
}

// A game is stored whole or not at all: in the Qh4# row the plies up to the mate are legal and
// scored, yet a3 after it discards them too. Nd2 is refused because the knights on b1 and f1 can
// both go there. The FEN with the rook on a8 is refused because Black's king is in check with
// White to move.
TEST(PgnConversion, GamesThatCannotBeStoredSayWhy) {
    struct Case {
        std::string text;
        const char* kind;
    };
    const Case cases[] = {
        {"[Result \"*\"]\n1. e4 {+0.1/1} *", "unknown result"},
        {"1. e4 {+0.1/1}", "unknown result"},
        {"[Result \"2-0\"]\n1. e4 {+0.1/1}", "unknown result"},
        {"[Result \"1-0\"]\n1. e4 {+0.1/1} 0-1", "results disagree"},
        {"[Result \"1-0\"]\n1. e5 {+0.1/1} 1-0", "illegal move"},
        {"[Result \"0-1\"]\n1. f3 {+0.1/1} e5 {-0.1/1} 2. g4 {+0.1/1} Qh4# {-M1/1} 3. a3 0-1", "illegal move"},
        {"[Result \"1-0\"]\n[FEN \"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1\"]\n1. Nd2 {+0.1/1} 1-0", "illegal move"},
        {"[Result \"1-0\"]\n1. ?? {+0.1/1} 1-0", "illegal move"},
        {"[Result \"1-0\"]\n[FEN \"8/8/8 w\"]\n1. e4 {+0.1/1} 1-0", "bad FEN"},
        {"[Result \"1-0\"]\n[FEN \"R3k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n1. Ra7 {+0.1/1} 1-0", "bad FEN"},
        {"[Result \"1-0\"]\n[Variant \"atomic\"]\n1. e4 {+0.1/1} 1-0", "unsupported variant"},
        {"[Result \"1-0\"]\n1. e4 {book} e5 {book} 1-0", "no scored move"},
        {"[Result \"1-0\"]\n1-0", "no scored move"},
        {"[Result \"1-0\"]\n1. e4 {+0.1/1 1-0", "malformed text"},
        {"[Result \"1-0\"\n1. e4 {+0.1/1} 1-0", "malformed text"},
    };
    build_static_tables();
    for (const Case& c : cases) {
        PgnSkip skip;
        uint64_t unscored = 7;
        const std::vector<GameRecord> records = convert_text(c.text, &skip, &unscored);
        EXPECT_EQ(skip.kind, c.kind) << c.text << ": " << skip.detail;
        EXPECT_FALSE(skip.detail.empty()) << c.text;
        EXPECT_TRUE(records.empty()) << c.text;
        // Plies of a refused game are not reported as unscored. The row with two book moves has
        // two of them and still gives 0.
        EXPECT_EQ(unscored, 0u) << c.text;
    }
}

// Every record stored from any text starts from a position the engine reads and holds legal
// moves and scores in range, as "data validate" checks.
void expect_sound(const std::vector<GameRecord>& records, const std::string& label) {
    // The moves are played on as they are decoded, since each stored move has a meaning only in
    // the position reached by those before it.
    for (const GameRecord& record : records) {
        Position pos;
        ASSERT_TRUE(game_start_position(record, &pos)) << label << ": " << record.fen;
        for (const GamePly& ply : record.plies) {
            ASSERT_LT(std::abs(int(ply.score)), SCORE_INF) << label;
            const Move move = decode_game_move(&pos, ply.move);
            ASSERT_NE(move, 0u) << label;
            play_game_move(&pos, move);
        }
    }
}

TEST(PgnConversion, AnyBytesAreReadWithoutHarm) {
    const std::string good =
        "[Event \"e\"]\n[Result \"1-0\"]\n[FEN \"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\"]\n\n"
        "1. O-O {+0.10/3 0.1s} O-O-O {-0.20/3} 2. Rf7 {+0.30/4} (2. Ra7 {+0.1/1}) Rd2 {-M9/4} 3. Rxf8+?! $2 {+1.5/2} "
        "Rxf8 {-3.2/2} 1-0\n";
    // The text contains zero bytes, so its length is taken from the array, less the final
    // terminator. Built from the pointer alone, the string would end at the first zero.
    const char with_nul[] = "[Event \"\0\"]\n1. e4\0 {+0.1/1} 1-0";
    // The long runs of one character test depth and speed: a reader that called itself for each
    // opening parenthesis would need 100000 nested calls for the first of them.
    std::vector<std::string> texts = {
        std::string(with_nul, sizeof with_nul - 1),
        std::string(100000, '('),
        std::string(100000, '{'),
        std::string(100000, '['),
        std::string(50000, 'x'),
        "\xff\xfe\x00\x01 1. e4 {+0.1/1}",
        "1.",
        "[",
        "{",
        "%",
        ";",
        "$",
        "\\",
    };
    // The good game with each byte changed in turn to characters that matter to the reader.
    const char replacements[] = {'{', '}', '(', ')', '[', ']', '"', ';', '$', '\n', '\0', '.', '/', 'M', 'O'};
    // Each position is changed once, with the 15 characters taken in rotation: byte 0 becomes an
    // opening brace, byte 10 a zero byte, and byte 15 an opening brace again.
    for (size_t at = 0; at < good.size(); at++) {
        std::string text = good;
        text[at] = replacements[at % sizeof replacements];
        texts.push_back(text);
    }
    build_static_tables();
    size_t stored = 0;
    for (const std::string& text : texts) {
        PgnReader reader(text);
        PgnGame game;
        int games = 0;
        while (reader.next(&game)) {
            // The limit equals the length of the longest text, so a reader that uses up at least
            // one byte for each game stays within it. One that returns games without advancing is
            // stopped here and does not loop for ever.
            ASSERT_LE(++games, 100000) << "the reader does not move on";
            std::vector<GameRecord> records;
            uint64_t unscored = 0;
            const PgnSkip skip = convert_pgn_game(game, &records, &unscored);
            // The two results must agree for any input: either a reason is given and nothing is
            // stored, or there is no reason and at least one record.
            EXPECT_EQ(skip.kind.empty(), !records.empty());
            stored += records.size();
            // The label is cut to 60 characters because some of the texts are very long.
            expect_sound(records, text.substr(0, 60));
        }
    }
    EXPECT_GT(stored, 0u);  // most single changes leave a game to store
}

// Binary mode keeps the line ends as given. The stream is a temporary that is destroyed at the end
// of its statement, so the file is complete and closed before the path is returned and a tool
// opens it.
std::string write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(DataFromPgnTool, ConvertsReportsAndValidates) {
    ScratchFolder scratch;
    // With an empty path the files below would be created in the root directory, so the test stops
    // here.
    ASSERT_FALSE(scratch.path.empty());
    const std::string games = write_file(
        scratch.path + "/games.pgn",
        "[Result \"1-0\"]\n1. e4 {book} e5 {book} 2. Nf3 {+0.35/12 0.104s} Nc6 {-0.20/9 0.050s} 1-0\n\n"
        "[Result \"*\"]\n1. d4 {+0.1/1} *\n\n"
        "[Result \"0-1\"]\n1. d4 {+0.1/1} d5 {-0.1/1} 2. Ke3 {+0.1/1} 0-1\n\n"
        "[Result \"1/2-1/2\"]\n1. c4 {+0.10/5} c5 {-0.10/5} 1/2-1/2\n");
    const std::string out = scratch.path + "/out.dat";
    const ToolRun run = run_tools("data from-pgn '" + out + "' '" + games + "'");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    ASSERT_FALSE(run.lines.empty());
    // Games one and four are stored with two scored plies each, which makes 4 positions, and the
    // two book moves of the first are the plies without a score. The total must be the last line
    // of the normal output, while the reasons for skipped games go to the error output.
    EXPECT_EQ(run.lines.back(),
              "total: 4 games read, 2 stored as 2 records of 4 positions (2 plies without a score not stored), "
              "2 skipped: illegal move 1, unknown result 1")
        << run.output;
    EXPECT_NE(run.errors.find("game 2 (line 4) skipped: unknown result"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("game 3 (line 7) skipped: illegal move: 'Ke3' at ply 3"), std::string::npos)
        << run.errors;

    // Reads the result back with a second command, so the writer is checked against the program's
    // own reader.
    const ToolRun validate = run_tools("data validate '" + out + "'");
    EXPECT_EQ(validate.exit_code, 0) << validate.output;
    EXPECT_NE(validate.output.find("2 games, 4 positions, 0 faulty games"), std::string::npos) << validate.output;

    // A file that cannot be read is named and fails the run; the others are converted.
    const std::string again = scratch.path + "/again.dat";
    // The unreadable paths come before the good one, so the count of stored games below also shows
    // that the run goes on after them. /dev/zero never ends, so the tool has to give up on it
    // without looking for its end.
    const ToolRun missing = run_tools("data from-pgn '" + again + "' '" + scratch.path + "/missing.pgn' /dev/zero '" +
                                      games + "'");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.errors.find("cannot read " + scratch.path + "/missing.pgn"), std::string::npos) << missing.errors;
    EXPECT_NE(missing.errors.find("cannot read /dev/zero"), std::string::npos) << missing.errors;
    EXPECT_NE(missing.output.find("2 stored"), std::string::npos) << missing.output;

    const ToolRun usage = run_tools("data from-pgn '" + out + "'");
    // Exit code 2 marks a wrong command line, apart from the 1 for files that could not be read
    // and the 0 that a run returns even when it skipped games.
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_NE(usage.errors.find("from-pgn OUT PGN..."), std::string::npos) << usage.errors;
}

}  // namespace
