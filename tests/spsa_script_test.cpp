// scripts/spsa.py end to end on a tiny budget: a run of two iterations of one game pair at a
// few hundred nodes a move, stopped after the first and resumed for the second. Each iteration
// is printed with the values, the state file and its history record it, and every value moved
// by exactly the first step's gain times the result in its direction (a_0 / c_0 * (wins -
// losses) * delta). Needs a tuning
// build of the engine (-DCORVINET_TUNE=ON), ../shared/tools/fastchess beside the source folder
// and its openings, and python3: skipped, with the reason, without them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "search/params.h"
#include "search/tuned_params.h"
#include "tool_run_support.h"

namespace {

const std::string SHARED = std::string(CORVINET_SOURCE_DIR) + "/../shared";
const std::string FASTCHESS = SHARED + "/tools/fastchess";
const std::string OPENINGS = SHARED + "/openings/uho-2000.epd";
const std::string SCRIPT = std::string(CORVINET_SOURCE_DIR) + "/scripts/spsa.py";
constexpr int ITERATIONS = 2;
constexpr int NODES = 300;

// The script's gains (scripts/spsa.py), for the first iteration of a run of ITERATIONS.
constexpr double ALPHA = 0.602;
constexpr double GAMMA = 0.101;
constexpr double A_SHARE = 0.1;

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Why the script cannot run here, or "" when it can.
std::string missing_piece() {
    if (!TUNING_IN_BUILD) return "the engine is not a tuning build (configure with -DCORVINET_TUNE=ON)";
    if (!std::filesystem::exists(FASTCHESS)) return FASTCHESS + " is not there";
    // A fastchess built for another processor dies on its first instruction here.
    if (std::system(("'" + FASTCHESS + "' -version >/dev/null 2>&1").c_str()) != 0)
        return FASTCHESS + " does not run on this machine";
    if (!std::filesystem::exists(OPENINGS)) return OPENINGS + " is not there";
    if (std::system("python3 -c 'import sys' >/dev/null 2>&1") != 0) return "python3 is not installed";
    return "";
}

// The tuned values, in the order the engine's "spsa" command gives them.
std::vector<const TunedParam*> spsa_values() {
    std::vector<const TunedParam*> values;
    for (size_t i = 0; i < TUNED_PARAM_COUNT; i++)
        if (TUNED_PARAMS[i].spsa) values.push_back(&TUNED_PARAMS[i]);
    return values;
}

// The move of a value in the first iteration for a result of wins - losses.
double first_step(const TunedParam& p, int result) {
    const double big_a = A_SHARE * ITERATIONS;
    const double a = p.r_end * p.c_end * p.c_end * std::pow(big_a + ITERATIONS, ALPHA);
    const double c = p.c_end * std::pow(ITERATIONS, GAMMA);
    return a / std::pow(big_a + 1, ALPHA) / c * result;
}

struct HistoryLine {
    int iteration = -1, wins = 0, losses = 0, draws = 0;
    std::vector<double> directions;
    std::vector<double> theta;
};

// The numbers of a list "a, b, c".
std::vector<double> numbers(const std::string& list) {
    std::vector<double> values;
    std::istringstream in(list);
    for (std::string v; std::getline(in, v, ',');) values.push_back(std::stod(v));
    return values;
}

// One line of the history file: {"iteration": k, "wins": w, "losses": l, "draws": d,
// "directions": [...], "theta": [...]}.
HistoryLine read_history_line(const std::string& line) {
    static const std::regex form(
        R"re(^\{"iteration": (\d+), "wins": (\d+), "losses": (\d+), "draws": (\d+), "directions": \[([^\]]*)\], "theta": \[([^\]]*)\]\}$)re");
    HistoryLine h;
    std::smatch m;
    if (!std::regex_match(line, m, form)) return h;
    h.iteration = std::stoi(m[1].str());
    h.wins = std::stoi(m[2].str());
    h.losses = std::stoi(m[3].str());
    h.draws = std::stoi(m[4].str());
    h.directions = numbers(m[5].str());
    h.theta = numbers(m[6].str());
    return h;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SpsaScript, OneShortIterationMovesThePrintedStateAndResumes) {
    const std::string missing = missing_piece();
    if (!missing.empty()) GTEST_SKIP() << missing;
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string state = scratch.path + "/tune.json";
    const std::string common = " --fastchess '" + FASTCHESS + "' --openings '" + OPENINGS + "'";

    const ToolRun first = run_program(
        SCRIPT, "start --state '" + state + "' --engine '" + CORVINET_ENGINE_PATH + "' --iterations " +
                    std::to_string(ITERATIONS) + " --nodes " + std::to_string(NODES) +
                    " --hash 8 --seed 11 --stop-after 1 --option Contempt=0" + common);
    ASSERT_EQ(first.exit_code, 0) << first.output << first.errors;
    const std::string text = first.output;
    EXPECT_NE(text.find("iteration 1/2: plus "), std::string::npos) << text;
    EXPECT_NE(text.find("1/2 done (50.0%)"), std::string::npos) << text;
    EXPECT_NE(text.find("left "), std::string::npos) << text;
    EXPECT_NE(text.find("values after 1 of 2 iterations:"), std::string::npos) << text;
    EXPECT_NE(text.find("resume with: "), std::string::npos) << text;
    EXPECT_EQ(text.find("iteration 2/2"), std::string::npos) << "stopped after one iteration";
    EXPECT_TRUE(std::regex_search(file_text(state), std::regex(R"("completed": \[\s*0\s*\])"))) << file_text(state);

    // The first iteration's record: one game pair, and every value moved by the first step.
    const std::vector<std::string> history = lines_of(file_text(state + ".history"));
    ASSERT_EQ(history.size(), 1u);
    const HistoryLine h = read_history_line(history[0]);
    ASSERT_EQ(h.iteration, 0) << history[0];
    EXPECT_EQ(h.wins + h.losses + h.draws, 2);
    const std::vector<const TunedParam*> values = spsa_values();
    ASSERT_EQ(h.theta.size(), values.size());
    ASSERT_EQ(h.directions.size(), values.size());
    const int result = h.wins - h.losses;
    for (size_t i = 0; i < values.size(); i++) {
        const TunedParam& p = *values[i];
        const double start = NET_PARAMS.*p.field;
        EXPECT_TRUE(h.directions[i] == 1 || h.directions[i] == -1) << p.name;
        EXPECT_NEAR(h.theta[i] - start, first_step(p, result) * h.directions[i], 1e-4) << p.name;
        // The iteration's line prints the values as they now stand.
        char shown[96];
        std::snprintf(shown, sizeof shown, " %s=%.2f", p.name, h.theta[i]);
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    }

    const ToolRun second = run_program(SCRIPT, "resume --state '" + state + "'");
    ASSERT_EQ(second.exit_code, 0) << second.output << second.errors;
    EXPECT_NE(second.output.find("resuming at 1/2 iterations"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("iteration 2/2: plus "), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("final set:"), std::string::npos) << second.output;
    for (const TunedParam* p : values)
        EXPECT_TRUE(std::regex_search(second.output, std::regex(std::string("\n") + p->name + ", int, -?\\d+, ")))
            << p->name;
    EXPECT_EQ(lines_of(file_text(state + ".history")).size(), 2u);
    EXPECT_TRUE(std::regex_search(file_text(state), std::regex(R"("completed": \[\s*0,\s*1\s*\])")));

    // The run's SPRT plays the final values against the start ones with the run's own options.
    const ToolRun sprt = run_program(SCRIPT, "sprt --state '" + state + "' --print-only" + common);
    ASSERT_EQ(sprt.exit_code, 0) << sprt.output << sprt.errors;
    EXPECT_NE(sprt.output.find("option.Contempt=0"), std::string::npos) << sprt.output;
    EXPECT_NE(sprt.output.find("-sprt elo0=0 elo1=3"), std::string::npos) << sprt.output;

    // A finished run has nothing left to play; a state file is never started twice.
    const ToolRun again = run_program(SCRIPT, "resume --state '" + state + "'");
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.output.find("iteration "), std::string::npos) << again.output;
    const ToolRun twice = run_program(SCRIPT, "start --state '" + state + "' --engine '" +
                                                  std::string(CORVINET_ENGINE_PATH) + "'" + common);
    EXPECT_NE(twice.exit_code, 0);
    EXPECT_NE(twice.errors.find("exists"), std::string::npos) << twice.errors;
}

TEST(SpsaScript, RefusesAnEngineWithoutTuningOptions) {
    if (std::system("python3 -c 'import sys' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    if (TUNING_IN_BUILD) GTEST_SKIP() << "this engine is a tuning build; the others are refused";
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string openings = scratch.path + "/openings.epd";
    std::ofstream(openings) << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n";
    const ToolRun run = run_program(SCRIPT, "start --state '" + scratch.path + "/s.json' --engine '" +
                                                CORVINET_ENGINE_PATH + "' --fastchess /bin/true --openings '" +
                                                openings + "'");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.errors.find("is not a tuning build (configure with -DCORVINET_TUNE=ON)"), std::string::npos)
        << run.errors;
    EXPECT_FALSE(std::filesystem::exists(scratch.path + "/s.json")) << "no state for a run that cannot start";
}

}  // namespace
