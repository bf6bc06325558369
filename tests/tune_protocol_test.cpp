// The tuning build's options through the built engine: in a tuning build (-DCORVINET_TUNE=ON) the
// net's parameter set is announced as spin options, "setoption" changes it (and only it: the
// hand-tuned search stays as it was) and "spsa" prints its SPSA input lines; any other build
// announces none of it and does not know the command.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"
#include "search/param_set.h"
#include "search/tuned_params.h"
#include "tool_run_support.h"

namespace {

constexpr int TIMEOUT_MS = 30000;

// What a fresh engine prints for the commands, one after another, up to its "readyok" after them
// (or, with a search among them, its "bestmove").
struct EngineReply {
    std::vector<std::string> lines;
    std::string text() const {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }
};
EngineReply engine_reply(const std::vector<std::string>& commands, bool searches = false) {
    EngineReply reply;
    EngineProcess engine;
    if (!engine_start(&engine, CORVINET_ENGINE_PATH)) {
        ADD_FAILURE() << "the engine did not start";
        return reply;
    }
    for (const std::string& command : commands) EXPECT_TRUE(engine_send(&engine, command)) << command;
    if (searches) {
        EXPECT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, &reply.lines, 1));
    } else {
        EXPECT_TRUE(engine_send(&engine, "isready"));
        EXPECT_TRUE(engine_read_until(&engine, "readyok", TIMEOUT_MS, &reply.lines));
    }
    engine_send(&engine, "quit");
    engine_wait(&engine, TIMEOUT_MS);
    engine_stop(&engine);
    return reply;
}

bool has_line(const EngineReply& reply, const std::string& line) {
    for (const std::string& l : reply.lines)
        if (l == line) return true;
    return false;
}

// The nodes of the last progress line of a search to depth 9 from the start, after the set-up commands.
unsigned long long depth_nine_nodes(std::vector<std::string> setup) {
    setup.push_back("position startpos");
    setup.push_back("go depth 9");
    const EngineReply reply = engine_reply(setup, true);
    static const std::regex nodes(R"(^info depth 9 .* nodes (\d+) )");
    unsigned long long last = 0;
    for (const std::string& line : reply.lines) {
        std::smatch m;
        if (std::regex_search(line, m, nodes)) last = std::stoull(m[1].str());
    }
    return last;
}

// The "uci" reply's option names.
std::vector<std::string> option_names(const EngineReply& reply) {
    static const std::regex option(R"(^option name (.+) type )");
    std::vector<std::string> names;
    for (const std::string& line : reply.lines) {
        std::smatch m;
        if (std::regex_search(line, m, option)) names.push_back(m[1].str());
    }
    return names;
}

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(TuningOptions, OnlyATuningBuildAnnouncesTheNetsSet) {
    const EngineReply reply = engine_reply({"uci"});
    for (size_t i = 0; i < TUNED_PARAM_COUNT; i++) {
        const TunedParam& p = TUNED_PARAMS[i];
        const std::string line = "option name " + std::string(p.name) + " type spin min " + std::to_string(p.min) +
                                 " max " + std::to_string(p.max) + " default " +
                                 std::to_string(NET_PARAMS.*p.field);
        EXPECT_EQ(has_line(reply, line), TUNING_IN_BUILD) << line;
    }
    // A regular option is found by the start of the name: none may begin a tuning option's.
    const std::vector<std::string> names = option_names(reply);
    ASSERT_FALSE(names.empty()) << reply.text();
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            if (a != b) {
                EXPECT_NE(lowered(b).rfind(lowered(a), 0), 0u) << a << " begins " << b;
            }
        }
    }
}

TEST(TuningOptions, SpsaPrintsTheLinesOfTheValuesTunedInATuningBuildOnly) {
    const EngineReply reply = engine_reply({"setoption name SingularMargin value 31", "spsa"});
    if (!TUNING_IN_BUILD) {
        EXPECT_TRUE(has_line(reply, "info string Unknown UCI command.")) << reply.text();
        // Nor is it a command of the command line.
        const ToolRun arguments = run_program(CORVINET_ENGINE_PATH, "spsa");
        EXPECT_NE(arguments.exit_code, 0);
        return;
    }
    SearchParams values = NET_PARAMS;
    values.singular_margin = 31;
    int lines = 0;
    for (size_t i = 0; i < TUNED_PARAM_COUNT; i++) {
        const TunedParam& p = TUNED_PARAMS[i];
        EXPECT_EQ(has_line(reply, spsa_line(p, values)), p.spsa) << p.name;
        lines += p.spsa;
    }
    static const std::regex spsa(R"(^\w+, int, -?\d+, -?\d+, -?\d+, [\d.]+, [\d.]+$)");
    int printed = 0;
    for (const std::string& line : reply.lines) printed += std::regex_match(line, spsa);
    EXPECT_EQ(printed, lines) << reply.text();
}

TEST(TuningOptions, SetoptionRefusesValuesOutsideTheRange) {
    if (!TUNING_IN_BUILD) GTEST_SKIP() << "not a tuning build (configure with -DCORVINET_TUNE=ON)";
    const struct {
        const char* command;
        const char* reply;  // null: none
        int value;          // SingularMargin afterwards
    } cases[] = {
        {"setoption name SingularMargin value 81", "info string SingularMargin must be 2 to 80: it stays 20", 20},
        {"setoption name SingularMargin value 1", "info string SingularMargin must be 2 to 80: it stays 20", 20},
        {"setoption name SingularMargin value ten", "info string SingularMargin must be 2 to 80: it stays 20", 20},
        {"setoption name SingularMargin value 30x", "info string SingularMargin must be 2 to 80: it stays 20", 20},
        {"setoption name SingularMargin", nullptr, 20},
        {"setoption name singularmargin value 80", nullptr, 80},
        {"setoption name SingularMargin value  2 ", nullptr, 2},
    };
    for (const auto& c : cases) {
        const EngineReply reply = engine_reply({c.command, "spsa"});
        if (c.reply) {
            EXPECT_TRUE(has_line(reply, c.reply)) << c.command << "\n" << reply.text();
        }
        SearchParams values = NET_PARAMS;
        values.singular_margin = c.value;
        EXPECT_TRUE(has_line(reply, spsa_line(*find_tuned_param("SingularMargin"), values))) << c.command;
    }
}

TEST(TuningOptions, ChangeTheNetsSearchAndNotTheHandTunedOne) {
    if (!TUNING_IN_BUILD) GTEST_SKIP() << "not a tuning build (configure with -DCORVINET_TUNE=ON)";
    const std::vector<std::string> changed = {"setoption name LmrZwDivisor value 250",
                                              "setoption name NullDepthDivisor value 3"};
    const std::string net = "setoption name Use NNUE value true";
    const unsigned long long hand = depth_nine_nodes({});
    ASSERT_GT(hand, 0u);
    EXPECT_EQ(depth_nine_nodes(changed), hand);
    const unsigned long long net_nodes = depth_nine_nodes({net});
    ASSERT_GT(net_nodes, 0u);
    EXPECT_EQ(depth_nine_nodes({net}), net_nodes) << "the same search twice";
    EXPECT_NE(depth_nine_nodes({net, changed[0], changed[1]}), net_nodes);
    EXPECT_NE(depth_nine_nodes({changed[0], changed[1], net}), net_nodes) << "set before the net is turned on";
}

}  // namespace
