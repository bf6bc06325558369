// Ctrl-C (SIGINT) and SIGTERM stop datagen, train and match alike: each keeps what is safe, prints
// the summary of what it did and how to go on, names the signal, and exits with code 130. A
// stopped datagen run resumes into the very file an unbroken run writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tool_run_support.h"

namespace {

constexpr int EXIT_STOPPED = 130;
constexpr int WAIT_LOOPS = 1200;  // of 0.05 s: a minute for the run to reach the point it is stopped at

// The text in single quotes, as the shell takes a word.
std::string quoted(const std::string& text) {
    std::string word = "'";
    word += text;
    word += "'";
    return word;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a run stopped by a signal left.
struct StoppedRun {
    int exit_code = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

class ToolStop : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string path(const std::string& name) const { return folder.path + "/" + name; }
    std::string tools() const { return std::string("'") + CORVINET_TOOLS_PATH + "'"; }

    // Runs the tool's arguments in the background, sends the signal once a line matching the
    // pattern is on its standard error (or, with a file given, once that file is not empty), and
    // waits for the tool to end.
    StoppedRun stop_when(const std::string& arguments, const std::string& pattern, const char* signal,
                         const std::string& file = "") {
        const std::string out = path("stop.out"), err = path("stop.err"), code = path("stop.code");
        std::ostringstream script;
        // The output of an earlier run must not satisfy the wait before this run has started.
        script << "cd '" << folder.path << "'\n"
               << "rm -f '" << out << "' '" << err << "' '" << code << "'\n"
               << tools() << " " << arguments << " >'" << out << "' 2>'" << err << "' &\n"
               << "runner=$!\nloops=0\n";
        if (file.empty())
            script << "until grep -q '" << pattern << "' '" << err << "'; do\n";
        else
            script << "until [ -s '" << file << "' ]; do\n";
        script << "  loops=$((loops + 1))\n  [ $loops -gt " << WAIT_LOOPS << " ] && break\n  sleep 0.05\ndone\n"
               << "kill -" << signal << " $runner\nwait $runner\necho $? >'" << code << "'\n";
        const std::string script_file = path("stop.sh");
        std::ofstream(script_file) << script.str();
        run_program("/bin/sh", quoted(script_file));
        StoppedRun run;
        run.exit_code = std::atoi(file_text(code).c_str());
        run.output = file_text(out);
        run.errors = file_text(err);
        return run;
    }
    ToolRun datagen(const std::string& file, const std::string& rest) {
        return run_tools("datagen --out '" + file + "' --nodes 300 --seed 5 " + rest);
    }
};

// Stopped after its first games, datagen keeps the whole games it has, and the same command
// resumes the run: the file is then the one an unbroken run writes.
TEST_F(ToolStop, DatagenKeepsTheWholeGamesAndResumes) {
    for (const char* signal : {"INT", "TERM"}) {
        SCOPED_TRACE(signal);
        const std::string name = signal;
        const std::string file = path("stopped-" + name + ".cvd");
        const StoppedRun run =
            stop_when("datagen --out '" + file + "' --nodes 300 --seed 5 --concurrency 2 --games 100000",
                      "games [1-9]", signal);
        EXPECT_EQ(run.exit_code, EXIT_STOPPED) << run.errors;
        const std::string stopped_by = name == "INT" ? "datagen: stopped by Ctrl-C" : "datagen: stopped by SIGTERM";
        EXPECT_NE(run.errors.find(stopped_by), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("the same command resumes the run"), std::string::npos) << run.errors;
        EXPECT_NE(run.output.find("this run: "), std::string::npos) << "the summary: " << run.output;

        const ToolRun count = run_tools("data validate '" + file + "'");
        ASSERT_EQ(count.exit_code, 0) << count.output << count.errors;
        const size_t games_at = count.output.find(" games");
        ASSERT_NE(games_at, std::string::npos) << count.output;
        const size_t number_at = count.output.rfind(' ', games_at - 1) + 1;
        const int games = std::atoi(count.output.substr(number_at, games_at - number_at).c_str());
        EXPECT_GE(games, 1) << count.output;

        const std::string target = "--games " + std::to_string(games + 2);
        ASSERT_EQ(datagen(file, target + " --concurrency 2").exit_code, 0);
        const std::string whole = path("whole-" + name + ".cvd");
        ASSERT_EQ(datagen(whole, target).exit_code, 0);
        EXPECT_EQ(file_text(file), file_text(whole)) << "the resumed run differs from an unbroken one";
    }
}

// Stopped in an epoch, train saves its state, prints the epochs it finished and says how to go on.
TEST_F(ToolStop, TrainSavesItsStateAndSaysHowToResume) {
    const std::string data = path("games.cvd");
    ASSERT_EQ(datagen(data, "--games 6 --concurrency 2").exit_code, 0);
    const std::string net = path("net.nnue");
    const StoppedRun run = stop_when("train --data '" + data + "' --out '" + net +
                                         "' --epochs 100000 --batch 64 --threads 1 --skip-plies 0",
                                     "epoch 1/100000 done", "TERM");
    EXPECT_EQ(run.exit_code, EXIT_STOPPED) << run.errors;
    EXPECT_NE(run.errors.find("train: stopped by SIGTERM"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("--resume continues"), std::string::npos) << run.errors;
    EXPECT_NE(run.output.find("trained "), std::string::npos) << "the summary: " << run.output;
    struct stat saved;
    EXPECT_EQ(stat((net + ".checkpoint").c_str(), &saved), 0) << "no checkpoint";
    EXPECT_NE(stat(net.c_str(), &saved), 0) << "a stopped run writes no net";
}

// Stopped in a game, match kills the engines and prints the summary of the finished games.
TEST_F(ToolStop, MatchPrintsTheFinishedGamesAndEndsItsEngines) {
    std::ofstream(path("openings.epd")) << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n";
    std::ofstream(path("silent.sh")) << "#!/bin/sh\necho $$ > silent.pid\nexec sleep 60\n";
    chmod(path("silent.sh").c_str(), 0755);
    const StoppedRun run = stop_when(std::string("match --engine '") + CORVINET_ENGINE_PATH + "' --engine '" +
                                         path("silent.sh") + "' --openings '" + path("openings.epd") + "' --games 2",
                                     "", "INT", path("silent.pid"));
    EXPECT_EQ(run.exit_code, EXIT_STOPPED) << run.errors;
    EXPECT_NE(run.output.find("match: corvinet vs silent.sh: no games"), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("match: stopped by Ctrl-C: the summary counts the 0 finished games of 2"),
              std::string::npos)
        << run.errors;
}

}  // namespace
