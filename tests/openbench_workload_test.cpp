// A tiny OpenBench-style data-generation workload end to end, as scripts/openbench_workload.sh
// runs a larger one: openings from "genfens", two fixed-node games from them played by
// fastchess (../shared/tools/fastchess beside the source folder; skipped without it), the PGN
// converted by "data from-pgn" and the data validated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "learn/game_record.h"
#include "tool_run_support.h"
#include "uci/uci.h"

namespace {

const std::string FASTCHESS = std::string(CORVINET_SOURCE_DIR) + "/../shared/tools/fastchess";
constexpr int WORKLOAD_GAMES = 2;
constexpr int WORKLOAD_NODES = 500;

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first four fields of a FEN: the position without its move counters.
std::string position_fields(const std::string& fen) {
    size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; field++) at = fen.find(' ', at + 1);
    return fen.substr(0, at);
}

TEST(OpenBenchWorkload, GenfensOpeningsPlayedByFastchessBecomeValidData) {
    if (!std::filesystem::exists(FASTCHESS)) GTEST_SKIP() << FASTCHESS << " is not there";
    // A fastchess built for another processor (one with AVX-512, say) dies on its first
    // instruction here: the workload cannot be played on this machine.
    const std::string version = "'" + FASTCHESS + "' -version >/dev/null 2>&1";
    if (std::system(version.c_str()) != 0) GTEST_SKIP() << FASTCHESS << " does not run on this machine";
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());

    const ToolRun genfens =
        run_program(CORVINET_ENGINE_PATH, "'genfens " + std::to_string(WORKLOAD_GAMES) + " seed 4242 book None' quit");
    ASSERT_EQ(genfens.exit_code, 0) << genfens.errors;
    std::vector<std::string> openings;
    const std::string prefix = "info string genfens ";
    for (const std::string& line : genfens.lines)
        if (line.rfind(prefix, 0) == 0) openings.push_back(line.substr(prefix.size()));
    ASSERT_EQ(openings.size(), size_t(WORKLOAD_GAMES)) << genfens.output;
    const std::string epd = scratch.path + "/openings.epd";
    {
        std::ofstream out(epd);
        for (const std::string& fen : openings) out << fen << '\n';
    }

    const std::string pgn = scratch.path + "/games.pgn";
    const std::string log = scratch.path + "/fastchess.log";
    const std::string engine = CORVINET_ENGINE_PATH;
    const std::string command = "cd '" + scratch.path + "' && '" + FASTCHESS + "' -engine cmd='" + engine +
                                "' name=one -engine cmd='" + engine + "' name=two -each tc=inf nodes=" +
                                std::to_string(WORKLOAD_NODES) + " option.Hash=8 -openings file='" + epd +
                                "' format=epd order=sequential -rounds " + std::to_string(WORKLOAD_GAMES) +
                                " -games 1 -maxmoves 60 -pgnout file='" + pgn + "' >'" + log + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << file_text(log);

    const std::string data = scratch.path + "/data.bin";
    const ToolRun convert = run_tools("data from-pgn '" + data + "' '" + pgn + "'");
    ASSERT_EQ(convert.exit_code, 0) << convert.errors;
    ASSERT_FALSE(convert.lines.empty());
    const std::string stored =
        std::to_string(WORKLOAD_GAMES) + " games read, " + std::to_string(WORKLOAD_GAMES) + " stored as ";
    EXPECT_EQ(convert.lines.back().rfind("total: " + stored, 0), 0u) << convert.output << convert.errors;

    const ToolRun validate = run_tools("data validate '" + data + "'");
    EXPECT_EQ(validate.exit_code, 0) << validate.output;
    EXPECT_NE(validate.output.find(" 0 faulty games"), std::string::npos) << validate.output;

    // fastchess started each game from its opening, and the data from there on (a game's record
    // starts later only where the engine gave a move without a score).
    const std::string games = file_text(pgn);
    for (const std::string& fen : openings)
        EXPECT_NE(games.find("[FEN \"" + fen + "\"]"), std::string::npos) << fen;
    GameReader reader(data.c_str());
    ASSERT_TRUE(reader.ok()) << reader.error();
    GameRecord record;
    std::vector<std::string> starts;
    while (reader.next(&record)) {
        EXPECT_FALSE(record.plies.empty());
        starts.push_back(position_fields(record.fen));
    }
    EXPECT_FALSE(reader.truncated());
    ASSERT_GE(starts.size(), openings.size());
    size_t from_openings = 0;
    for (const std::string& fen : openings)
        from_openings += std::count(starts.begin(), starts.end(), position_fields(fen)) > 0 ? 1 : 0;
    EXPECT_GE(from_openings, 1u) << "no record starts at an opening";
}

}  // namespace
