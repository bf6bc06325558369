// corvinet-tools match run as a built program: a short match of the engine against itself adds
// up and writes games that replay legally to their end, engines that break the rules lose every
// game for the reason they gave while the match goes on, and bad arguments are named.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "board/draw.h"
#include "board/fen.h"
#include "board/types.h"
#include "learn/game_record.h"
#include "learn/pgn.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "movegen/san.h"
#include "tool_run_support.h"
#include "uci/uci.h"

namespace {

const char* const OPENINGS =
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n"
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - c0 \"open game\";\n";

// An engine that answers the handshake and then does what `on_go` says when asked to move.
std::string fake_engine(const char* on_go) {
    return std::string("#!/bin/sh\n"
                       "while read line; do\n"
                       "  case \"$line\" in\n"
                       "    uci) echo 'id name fake'; echo uciok;;\n"
                       "    isready) echo readyok;;\n"
                       "    go*) ") +
           on_go +
           ";;\n"
           "    quit) exit 0;;\n"
           "  esac\n"
           "done\n";
}

class MatchTool : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string path(const char* name) const { return folder.path + "/" + name; }
    void write(const char* name, const std::string& text) const {
        std::ofstream(path(name)) << text;
        chmod(path(name).c_str(), 0755);
    }
    void SetUp() override {
        build_static_tables();
        write("openings.epd", OPENINGS);
    }
    std::string engine() const { return std::string("--engine '") + CORVINET_ENGINE_PATH + "'"; }
};

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when the process runs (is neither gone nor a zombie left to its new parent).
bool process_runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the state follows the command name in brackets
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// The numbers of "+W =D -L" in the summary line.
bool summary_counts(const std::string& output, int* games, int* w, int* d, int* l) {
    const size_t at = output.find(": ", output.find(" vs "));
    return at != std::string::npos && std::sscanf(output.c_str() + at, ": %d games +%d =%d -%d", games, w, d, l) == 4;
}

TEST_F(MatchTool, TheEngineAgainstItselfPlaysGamesThatAddUpAndReplayLegally) {
    const ToolRun run = run_tools("match " + engine() + " --name small --option Hash=1 " + engine() +
                                  " --name big --option Hash=8 --openings '" + path("openings.epd") +
                                  "' --games 4 --tc 0.2+0.02 --concurrency 2 --seed 3 --pgn '" + path("games.pgn") +
                                  "'");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    int games = 0, w = 0, d = 0, l = 0;
    ASSERT_TRUE(summary_counts(run.output, &games, &w, &d, &l)) << run.output;
    EXPECT_EQ(run.output.rfind("match: small vs big: 4 games +", 0), 0u) << run.output;
    EXPECT_EQ(games, 4);
    EXPECT_EQ(w + d + l, 4);
    for (const char* part : {"score ", "Elo ", " (95%)", "time losses ", "illegal moves 0/0", "crashes 0/0"})
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
    for (const char* progress : {"match: game 1/4", "match: game 4/4"})
        EXPECT_NE(run.errors.find(progress), std::string::npos) << progress << "\n" << run.errors;

    // Each opening twice, once with each colour; every game replays to the end its tags give.
    const std::string pgn = file_text(path("games.pgn"));
    PgnReader reader(pgn);
    PgnGame game;
    int read = 0, small_white = 0, small_points2 = 0;
    while (reader.next(&game)) {
        read++;
        ASSERT_EQ(game.fault, "");
        for (const char* tag : {"Event", "Site", "Date", "Round", "White", "Black", "Result", "FEN", "SetUp",
                                "EngineWhiteName", "EngineBlackName", "GameDuration", "GameStartTime", "GameEndTime",
                                "PlyCount", "Termination", "TimeControl"})
            ASSERT_NE(game.tag(tag), nullptr) << tag;
        EXPECT_EQ(*game.tag("TimeControl"), "0.2+0.02");
        EXPECT_EQ(*game.tag("PlyCount"), std::to_string(game.moves.size()));
        const std::string result = *game.tag("Result");
        EXPECT_EQ(game.termination, result);
        const bool white_small = *game.tag("White") == "small";
        small_white += white_small;
        EXPECT_EQ(*game.tag("Black"), white_small ? "big" : "small");
        if (result == "1/2-1/2") small_points2 += 1;
        else if ((result == "1-0") == white_small) small_points2 += 2;

        Position pos;
        ASSERT_TRUE(read_position(&pos, game.tag("FEN")->c_str()));
        for (const PgnMove& move : game.moves) {
            const Move m = move_from_san(&pos, move.text.c_str());
            ASSERT_NE(m, 0u) << move.text << " in " << write_fen(&pos).text;
            EXPECT_EQ(move_to_san(&pos, m), move.text) << "the shortest SAN";
            play_game_move(&pos, m);
        }
        if (*game.tag("Termination") == "normal" && result != "1/2-1/2") {
            MoveList list;
            gen_legal(&pos, &list, 1);
            EXPECT_EQ(list.count, 0) << "a decisive normal ending is mate: " << write_fen(&pos).text;
            EXPECT_TRUE(in_check(&pos));
            EXPECT_EQ(result, pos.side == WHITE ? "0-1" : "1-0");
        }
    }
    EXPECT_EQ(read, 4);
    EXPECT_EQ(small_white, 2);
    EXPECT_EQ(small_points2, 2 * w + d);
}

// An engine at fault loses every game, whichever colour it has, for its fault, and the next
// game is played all the same.
TEST_F(MatchTool, AnEngineAtFaultLosesEveryGameForItsFault) {
    struct Case {
        const char* on_go;
        const char* counted;  // the fault counts of the summary, the fake engine second
        const char* reason;   // in the progress lines
    };
    const Case cases[] = {
        {"echo 'bestmove a1a8'", "time losses 0/0  illegal moves 0/4  crashes 0/0", "'a1a8', not a legal move"},
        {"echo 'bestmove'", "time losses 0/0  illegal moves 0/4  crashes 0/0", "'', not a legal move"},
        {"exit 3", "time losses 0/0  illegal moves 0/0  crashes 0/4", "engine ended without a move"},
        {"sleep 0.6; echo 'bestmove e7e5'", "time losses 0/4  illegal moves 0/0  crashes 0/0", "lost on time"},
    };
    for (const Case& c : cases) {
        write("fake.sh", fake_engine(c.on_go));
        const ToolRun run = run_tools("match " + engine() + " --engine '" + path("fake.sh") + "' --openings '" +
                                      path("openings.epd") + "' --games 4 --tc 0.3+0 --time-margin 20 --pgn '" +
                                      path("faults.pgn") + "'");
        ASSERT_EQ(run.exit_code, 0) << c.on_go << ": " << run.errors;
        EXPECT_EQ(run.output.rfind("match: corvinet vs fake.sh: 4 games +4 =0 -0  score 100.0%", 0), 0u)
            << c.on_go << ": " << run.output;
        EXPECT_NE(run.output.find(c.counted), std::string::npos) << c.on_go << ": " << run.output;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << c.on_go << ": " << run.errors;
        EXPECT_NE(run.errors.find("match: game 4/4"), std::string::npos) << c.on_go << ": " << run.errors;
    }
    // The time forfeit is tagged as such in the PGN (the last case).
    EXPECT_NE(file_text(path("faults.pgn")).find("[Termination \"time forfeit\"]"), std::string::npos);

    // A command that starts no engine loses every game as a crash.
    const ToolRun absent = run_tools("match " + engine() + " --engine '" + path("absent-engine") +
                                     "' --openings '" + path("openings.epd") + "' --games 2");
    ASSERT_EQ(absent.exit_code, 0) << absent.errors;
    EXPECT_NE(absent.output.find("2 games +2 =0 -0"), std::string::npos) << absent.output;
    EXPECT_NE(absent.output.find("crashes 0/2"), std::string::npos) << absent.output;
    EXPECT_NE(absent.errors.find("engine ended before uciok"), std::string::npos) << absent.errors;
}

// SIGTERM during a game: the engines are killed and the summary of the finished games (none)
// is printed, with exit code 130.
TEST_F(MatchTool, SigtermKillsTheEnginesAndPrintsTheSummary) {
    write("silent.sh", "#!/bin/sh\necho $$ > \"$1\"\nexec sleep 60\n");
    const std::string pid_file = path("silent.pid");
    const std::string match = std::string(CORVINET_TOOLS_PATH) + " match " + engine() + " --engine '" +
                              path("silent.sh") + " " + pid_file + "' --openings '" + path("openings.epd") +
                              "' --games 2";
    // The signal is sent once the silent engine has started, so the runner is in its game.
    const std::string script = match + " & runner=$!; while [ ! -s '" + pid_file +
                               "' ]; do sleep 0.05; done; kill -TERM $runner; wait $runner";
    const std::string script_file = path("run.sh");
    std::ofstream(script_file) << script << "\n";
    const ToolRun run = run_program("/bin/sh", "'" + script_file + "'");
    EXPECT_EQ(run.exit_code, 130) << run.errors;  // as every tool a signal stops
    EXPECT_NE(run.output.find("match: corvinet vs silent.sh: no games"), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("match: stopped by SIGTERM"), std::string::npos) << run.errors;
    const pid_t engine_pid = pid_t(std::atoi(file_text(pid_file).c_str()));
    ASSERT_GT(engine_pid, 0);
    // A killed process still needs the processor to end: on a loaded machine that can take a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (process_runs(engine_pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(process_runs(engine_pid)) << "the engine still runs";
}

// An engine that plays the fool's mate from the start position, whichever side it has, and says
// of each move the score and depth a real engine would.
const char* const FOOLS_MATE_ENGINE =
    "#!/bin/sh\n"
    "ply=0\n"
    "while read line; do\n"
    "  case \"$line\" in\n"
    "    uci) echo 'id name scripted'; echo 'id author the tests'; echo uciok;;\n"
    "    isready) echo readyok;;\n"
    "    position*) ply=$(echo \"$line\" | sed -n 's/.* moves//p' | wc -w);;\n"
    "    go*) case $ply in\n"
    "      0) echo 'info depth 3 score cp 12 pv f2f3'; echo 'bestmove f2f3';;\n"
    "      1) echo 'info depth 2 score cp 5'; echo 'info depth 4 multipv 1 score cp -40 pv e7e5';\n"
    "         echo 'info depth 4 multipv 2 score cp -90 pv d7d5'; echo 'bestmove e7e5';;\n"
    "      2) echo 'info depth 5 score cp -150 pv g2g4'; echo 'bestmove g2g4';;\n"
    "      *) echo 'info depth 6 score mate 1 pv d8h4'; echo 'bestmove d8h4';;\n"
    "    esac;;\n"
    "    quit) exit 0;;\n"
    "  esac\n"
    "done\n";

// The match's PGN is standard PGN that "data from-pgn" reads back into the games played: the
// same start, moves, results and the scores the engines gave, from White's side.
TEST_F(MatchTool, ThePgnReadsBackIntoTheGamesPlayed) {
    write("fools.sh", FOOLS_MATE_ENGINE);
    write("start.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
    const ToolRun run = run_tools("match --engine '" + path("fools.sh") + "' --name one --engine '" + path("fools.sh") +
                                  "' --name two --openings '" + path("start.epd") + "' --games 2 --tc 2+0 --pgn '" +
                                  path("fools.pgn") + "'");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.output.find("2 games +1 =0 -1"), std::string::npos) << run.output;
    const std::string pgn = file_text(path("fools.pgn"));
    for (const char* text : {"[White \"one\"]", "[EngineWhiteName \"scripted\"]", "[EngineBlackAuthor \"the tests\"]",
                             "[PlyCount \"4\"]", "[Termination \"normal\"]", "[TimeControl \"2+0\"]",
                             "1. f3 {+0.12/3 ", "e5 {-0.40/4 ", "2. g4 {-1.50/5 ", "Qh4# {+M1/6 ", ", White is mated} 0-1"})
        EXPECT_NE(pgn.find(text), std::string::npos) << text << "\n" << pgn;

    const std::string data = path("fools.cvd");
    const ToolRun convert = run_tools("data from-pgn '" + data + "' '" + path("fools.pgn") + "'");
    ASSERT_EQ(convert.exit_code, 0) << convert.errors;
    GameReader reader(data.c_str());
    ASSERT_TRUE(reader.ok()) << reader.error();
    const char* const moves[] = {"f2f3", "e7e5", "g2g4", "d8h4"};
    const int white_scores[] = {12, 40, -150, -(SCORE_INF - 1)};
    GameRecord game;
    int games = 0;
    while (reader.next(&game)) {
        games++;
        EXPECT_EQ(game.result, RESULT_BLACK_WINS);
        Position pos;
        ASSERT_TRUE(game_start_position(game, &pos));
        EXPECT_EQ(std::string(write_fen(&pos).text), std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
        ASSERT_EQ(game.plies.size(), 4u);
        for (size_t i = 0; i < game.plies.size(); i++) {
            const Move move = decode_game_move(&pos, game.plies[i].move);
            ASSERT_NE(move, 0u) << i;
            EXPECT_STREQ(move_text(move).text, moves[i]) << i;
            EXPECT_EQ(game.plies[i].score, white_scores[i]) << i;
            play_game_move(&pos, move);
        }
    }
    EXPECT_EQ(games, 2);
}

// A match of the engine against itself reads back whole: every game stored, every move of it (as
// a stored position, or a ply without a score where the engine gave none, a single reply say).
TEST_F(MatchTool, EveryGameOfTheEngineReadsBackWhole) {
    const ToolRun run = run_tools("match " + engine() + " " + engine() + " --openings '" + path("openings.epd") +
                                  "' --games 2 --tc 0.3+0.03 --pgn '" + path("self.pgn") + "'");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::string pgn = file_text(path("self.pgn"));
    PgnReader pgn_reader(pgn);
    PgnGame pgn_game;
    uint64_t plies = 0;
    while (pgn_reader.next(&pgn_game)) plies += pgn_game.moves.size();

    const std::string data = path("self.cvd");
    const ToolRun convert = run_tools("data from-pgn '" + data + "' '" + path("self.pgn") + "'");
    ASSERT_EQ(convert.exit_code, 0) << convert.errors;
    EXPECT_NE(convert.output.find("2 games read, 2 stored as "), std::string::npos) << convert.output;
    EXPECT_NE(convert.output.find(", 0 skipped"), std::string::npos) << convert.output;
    unsigned long long records = 0, positions = 0, unscored = 0;
    const size_t at = convert.output.find("total: ");
    ASSERT_NE(at, std::string::npos) << convert.output;
    ASSERT_EQ(std::sscanf(convert.output.c_str() + at,
                          "total: %*d games read, %*d stored as %llu records of %llu positions (%llu", &records,
                          &positions, &unscored),
              3)
        << convert.output;
    EXPECT_EQ(positions + unscored, plies) << convert.output;
}

// Every game drawn: the score is even and its margin is a real one, neither zero nor missing.
TEST_F(MatchTool, AllDrawnGamesGiveAnEvenScoreWithAMargin) {
    const ToolRun run = run_tools("match " + engine() + " " + engine() + " --openings '" + path("openings.epd") +
                                  "' --games 4 --tc 1+0.01 --max-plies 2");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.output.find("4 games +0 =4 -0  score 50.0%  Elo +0 +/- "), std::string::npos) << run.output;
    const size_t at = run.output.find("+/- ");
    ASSERT_NE(at, std::string::npos);
    const int margin = std::atoi(run.output.c_str() + at + 4);
    EXPECT_GT(margin, 50) << run.output;
    EXPECT_LT(margin, 1000) << run.output;
}

TEST_F(MatchTool, BadArgumentsAreNamed) {
    const std::string openings = " --openings '" + path("openings.epd") + "'";
    const std::string two = engine() + " " + engine();
    struct Case {
        std::string arguments;
        const char* named;
    };
    const Case cases[] = {
        {two + openings + " --games 3", "--games must be even"},
        {two + " --openings '" + path("absent.epd") + "' --games 2", "absent.epd does not exist"},
        {two + " --games 2", "--openings FILE is needed"},
        {two + openings, "--games N is needed"},
        {openings + " --games 2", "give exactly two engines"},
        {engine() + openings + " --games 2", "give exactly two engines"},
        {"--option Hash=1 " + two + openings + " --games 2", "--option comes after the --engine"},
        {two + " --option Hash" + openings + " --games 2", "--option needs Name=Value"},
        {two + openings + " --games 2 --tc fast", "--tc must be SECONDS+INCREMENT"},
        {two + openings + " --games 2 --concurrency 0", "--concurrency"},
        {two + openings + " --games 2 --colour white", "--colour"},
        {engine() + " --name a " + engine() + " --name a" + openings + " --games 2", "different --name"},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_tools("match " + c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.arguments;
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.errors.rfind("match: ", 0), 0u) << "the message names the command: " << run.errors;
        EXPECT_EQ(run.output, "") << c.arguments;
    }
    const ToolRun help = run_tools("match --help");
    EXPECT_EQ(help.exit_code, 0);
    for (const char* flag : {"--engine", "--name", "--option", "--openings", "--games", "--tc", "--concurrency",
                             "--seed", "--pgn", "--time-margin", "--max-plies"})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
}

}  // namespace
