// corvinet-tools datagen on threads: the file holds the games of their numbers, as one engine in
// this process plays them, whatever the number of threads; its help describes every option with
// its default; its first progress line comes at the start; its messages name the command.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "learn/game_record.h"
#include "selfplay/selfplay.h"
#include "tool_run_support.h"
#include "uci/uci.h"

namespace {

constexpr int GAMES = 6;
constexpr int NODES = 300;
constexpr uint64_t SEED = 9;

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The games of a data file, each in its stored form.
std::vector<std::string> stored_games(const std::string& path) {
    std::vector<std::string> games;
    GameReader reader(path.c_str());
    EXPECT_TRUE(reader.ok()) << reader.error();
    GameRecord game;
    while (reader.next(&game)) {
        std::string bytes;
        serialize_game(game, &bytes);
        games.push_back(bytes);
    }
    EXPECT_FALSE(reader.truncated()) << path;
    return games;
}

// Four threads write the games 0..GAMES-1 of the seed, each the game an engine of this process
// plays for that number: a game depends on its number only, not on the thread that played it.
TEST(DatagenThreads, TheFileHoldsTheGameOfEachNumber) {
    ScratchFolder folder;
    const std::string file = folder.path + "/threads.cvd";
    const ToolRun run = run_tools("datagen --out '" + file + "' --games " + std::to_string(GAMES) + " --nodes " +
                                  std::to_string(NODES) + " --seed " + std::to_string(SEED) + " --concurrency 4");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::vector<std::string> written = stored_games(file);
    ASSERT_EQ(written.size(), size_t(GAMES));

    build_static_tables();
    Engine engine(selfplay_options(16));
    SelfPlaySettings settings;
    settings.seed = SEED;
    settings.nodes = NODES;
    for (int index = 0; index < GAMES; index++) {
        std::string bytes;
        serialize_game(play_selfplay_game(engine, settings, uint64_t(index)), &bytes);
        EXPECT_EQ(written[size_t(index)], bytes) << "game " << index;
    }
}

// Every option of the usage is in the help with what it does, and each that takes a value says
// its range or its default.
TEST(DatagenMessages, HelpDescribesEveryOptionAndItsDefault) {
    const ToolRun help = run_tools("datagen --help");
    ASSERT_EQ(help.exit_code, 0) << help.errors;
    const std::vector<std::string> lines = lines_of(help.output);
    for (const char* option : {"--out", "--games", "--nodes", "--concurrency", "--seed", "--random-plies", "--book",
                               "--chess960", "--hash", "--nnue", "--net"}) {
        const std::string start = std::string("  ") + option + " ";
        size_t at = 0;
        while (at < lines.size() && lines[at].rfind(start, 0) != 0) at++;
        ASSERT_LT(at, lines.size()) << option << " is not described:\n" << help.output;
        // The description, with its continuation lines.
        std::string text = lines[at];
        for (size_t next = at + 1; next < lines.size() && lines[next].rfind("      ", 0) == 0; next++)
            text += lines[next];
        EXPECT_GT(text.size(), start.size() + 24) << option << ": " << text;
        if (std::string(option) != "--out" && std::string(option) != "--net") {
            EXPECT_NE(text.find("default"), std::string::npos) << option << " gives no default: " << text;
        }
    }
    for (const char* default_value : {"(default 5000)", "(default 1)", "(default 8)", "(default 16)"})
        EXPECT_NE(help.output.find(default_value), std::string::npos) << default_value;
    EXPECT_NE(help.output.find("Ctrl-C"), std::string::npos);
}

// The first progress line is printed as the run starts, before any game is finished.
TEST(DatagenMessages, TheFirstProgressLineComesAtTheStart) {
    ScratchFolder folder;
    const ToolRun run = run_tools("datagen --out '" + folder.path + "/p.cvd' --games 2 --nodes 200");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::vector<std::string> lines = lines_of(run.errors);
    ASSERT_GE(lines.size(), 1u) << run.errors;
    EXPECT_EQ(lines[0].rfind("datagen: games 0/2  positions 0  ", 0), 0u) << run.errors;
}

// Every message of a run that cannot go on starts with the command's name (the usage lines after
// a bad argument apart).
TEST(DatagenMessages, EveryErrorNamesTheCommand) {
    ScratchFolder folder;
    const std::string not_data = folder.path + "/text.cvd";
    const std::string not_net = folder.path + "/text.nnue";
    {
        std::FILE* f = std::fopen(not_data.c_str(), "w");
        std::fputs("not a data file\n", f);
        std::fclose(f);
        f = std::fopen(not_net.c_str(), "w");
        std::fputs("not a net\n", f);
        std::fclose(f);
    }
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"datagen --games 3", "datagen: --out FILE is needed"},
        {"datagen --out '" + not_data + "' --games 1", "datagen: " + not_data + " exists and is not a game data file"},
        {"datagen --out '" + folder.path + "/n.cvd' --net '" + not_net + "'", "datagen: the net "},
        {"datagen --out '" + folder.path + "/n.cvd' --net", "datagen: --net needs a net file"},
        {"datagen --out '" + folder.path + "/missing/x.cvd' --games 1", "datagen: cannot open "},
        {"datagen --out '" + folder.path + "/b.cvd' --book '" + not_data + "'", " holds no usable position"},
    };
    for (const auto& c : cases) {
        const ToolRun run = run_tools(c.arguments);
        EXPECT_NE(run.exit_code, 0) << c.arguments;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << ": " << run.errors;
        for (const std::string& line : lines_of(run.errors)) {
            if (line.rfind("usage:", 0) == 0 || line.rfind("         ", 0) == 0) continue;
            EXPECT_EQ(line.rfind("datagen: ", 0), 0u) << c.arguments << ": " << line;
        }
    }
}

}  // namespace
