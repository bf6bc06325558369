// The three log files through the real engine: the "Log Files" option, and several engines
// writing to the files of one folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "source_tree_support.h"
#include "tool_run_support.h"

namespace {

constexpr int TIMEOUT_MS = 30000;
const char* const LOG_NAMES[] = {"logfile.txt", "errfile.txt", "dumpfile.txt"};
// The banner's first line names the engine's version (the file VERSION).
const std::string BANNER_TITLE = "Corvinet " + engine_version() + " by Brenwick & Tamsory";
const std::string BANNER = BANNER_TITLE + "\nUse Universal Chess Interface(UCI) commands\n";

// The log files the process has open, by name, sorted.
std::vector<std::string> open_log_files(pid_t pid) {
    std::vector<std::string> names;
    std::error_code error;
    // The links under /proc/<pid>/fd name the files a process has open, which ties this helper to
    // Linux. Only the last part of each path is compared, and a file open twice is listed twice.
    // If the process is gone, the error code leaves the loop empty, so an empty result alone does
    // not prove that a live engine closed its files.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code link_error;
        const std::string name = std::filesystem::read_symlink(entry.path(), link_error).filename().string();
        // A descriptor may be closed between the listing and the reading of its link.
        if (link_error) continue;
        for (const char* log : LOG_NAMES)
            if (name == log) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names and contents of every file in the folder.
std::map<std::string, std::string> folder_contents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        // An empty file inserts nothing here, yet str() still gives an empty string, so the file
        // keeps its entry in the map.
        text << in.rdbuf();
        contents[entry.path().filename().string()] = text.str();
    }
    return contents;
}

// Starts an engine (in folder when given) and reads its two banner lines.
void start(EngineProcess* engine, const char* folder = nullptr) {
    // A failed ASSERT returns only from the function it stands in, and that function must return
    // void; this holds for all the helpers here.
    ASSERT_TRUE(engine_start(engine, CORVINET_ENGINE_PATH, folder));
    // Taking the banner off the stream here means that what sync later collects holds only replies
    // to commands.
    std::string line;
    ASSERT_TRUE(engine_read_line(engine, &line, TIMEOUT_MS));
    ASSERT_TRUE(engine_read_line(engine, &line, TIMEOUT_MS));
}

// Sends "isready" and waits for "readyok"; every line before it goes to seen.
void sync(EngineProcess* engine, std::vector<std::string>* seen = nullptr) {
    // Commands are answered in order, so "readyok" shows that those sent earlier have been
    // handled. The line "readyok" itself also ends up in seen.
    ASSERT_TRUE(engine_send(engine, "isready"));
    ASSERT_TRUE(engine_read_until(engine, "readyok", TIMEOUT_MS, seen));
}

// Sends the command, then waits as sync does.
void send_and_sync(EngineProcess* engine, const std::string& command, std::vector<std::string>* seen = nullptr) {
    ASSERT_TRUE(engine_send(engine, command));
    sync(engine, seen);
}

void quit(EngineProcess* engine) {
    ASSERT_TRUE(engine_send(engine, "quit"));
    // Once the process has ended it can write nothing more, which is why the tests read the log
    // after this call.
    EXPECT_EQ(engine_wait(engine, TIMEOUT_MS), 0);
}

TEST(LogFiles, OffClosesTheFilesAndNothingMoreReachesTheDisk) {
    EngineProcess engine;
    start(&engine);
    send_and_sync(&engine, "ucinewgame");
    const std::vector<std::string> all(std::begin(LOG_NAMES), std::end(LOG_NAMES));
    std::vector<std::string> sorted_all = all;
    std::sort(sorted_all.begin(), sorted_all.end());
    EXPECT_EQ(open_log_files(engine.pid), sorted_all);

    send_and_sync(&engine, "setoption name Log Files value FALSE");  // check values in any case
    EXPECT_EQ(open_log_files(engine.pid), std::vector<std::string>{});
    const std::map<std::string, std::string> before = folder_contents(engine.workdir);
    // Commands, a refused FEN, an unknown command and a search: each would be logged.
    send_and_sync(&engine, "position fen 8/8/8/8/8/8/8/8 w - - 0 1");
    send_and_sync(&engine, "not a command");
    send_and_sync(&engine, "setoption name Log Files value false");
    ASSERT_TRUE(engine_send(&engine, "position startpos moves e2e4"));
    ASSERT_TRUE(engine_send(&engine, "go depth 4"));
    ASSERT_TRUE(engine_read_until(&engine, "bestmove ", TIMEOUT_MS, nullptr, 1));
    sync(&engine);
    EXPECT_EQ(folder_contents(engine.workdir), before);

    // On again: the run log goes on after what it held.
    send_and_sync(&engine, "setoption name log files value True");
    EXPECT_EQ(open_log_files(engine.pid), sorted_all);
    send_and_sync(&engine, "logged again");
    quit(&engine);
    const std::string log = engine_read_file(&engine, "logfile.txt");
    EXPECT_EQ(log.rfind(before.at("logfile.txt"), 0), 0u) << log;
    EXPECT_EQ(log.substr(before.at("logfile.txt").size()),
              "Command: isready\nreadyok\nCommand: logged again\ninfo string Unknown UCI command.\n"
              "Command: isready\nreadyok\nCommand: quit\n");
    engine_stop(&engine);
}

TEST(LogFiles, AValueOtherThanTrueOrFalseIsReportedAndChangesNothing) {
    EngineProcess engine;
    start(&engine);
    for (const char* value : {"maybe", "fals", "", "true false", "t"}) {
        std::vector<std::string> seen;
        send_and_sync(&engine, std::string("setoption name Log Files value ") + value, &seen);
        EXPECT_EQ(seen, (std::vector<std::string>{"info string Log Files takes true or false, not \"" +
                                                  std::string(value) + "\"",
                                                  "readyok"}));
    }
    send_and_sync(&engine, "setoption name Log Files");  // no value: ignored
    quit(&engine);
    EXPECT_NE(engine_read_file(&engine, "logfile.txt").find("Command: setoption name Log Files\nCommand: isready\n"),
              std::string::npos);
    engine_stop(&engine);
}

TEST(LogFiles, AnEngineStartingAloneBeginsTheRunLogAfresh) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the engine starts.
    std::ofstream(folder.path + "/logfile.txt") << "a line of an earlier run\n";
    std::ofstream(folder.path + "/errfile.txt") << "an earlier error\n";
    EngineProcess engine;
    start(&engine, folder.path.c_str());
    send_and_sync(&engine, "ucinewgame");
    quit(&engine);
    EXPECT_EQ(engine_read_file(&engine, "logfile.txt"),
              std::string(BANNER) + "Command: ucinewgame\nCommand: isready\nreadyok\nCommand: quit\n");
    // Only the run log is begun again; earlier errors stay.
    EXPECT_EQ(engine_read_file(&engine, "errfile.txt"), "an earlier error\n");
    engine_stop(&engine);
}

// Two engines write long lines into one folder at the same time. Every line either wrote
// must be in the run log once and whole, and the second engine must not have emptied the
// lines of the first.
TEST(LogFiles, EnginesSharingAFolderKeepEveryLineWhole) {
#ifdef CORVINET_SANITIZED
    constexpr int LINES = 100;
#else
    constexpr int LINES = 400;
#endif
    constexpr size_t PADDING = 1500;
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    EngineProcess engines[2];
    const char* const names[2] = {"first", "second"};
    for (EngineProcess& e : engines) start(&e, folder.path.c_str());
    for (EngineProcess& e : engines) send_and_sync(&e, "ucinewgame");

    auto note = [&](int engine, int i) {
        return std::string("note ") + names[engine] + " " + std::to_string(i) + " " +
               std::string(PADDING, char('a' + (i + engine) % 26));
    };
    for (int i = 0; i < LINES; i++)
        for (int e = 0; e < 2; e++) ASSERT_TRUE(engine_send(&engines[e], note(e, i)));
    for (int e = 0; e < 2; e++) {
        std::vector<std::string> seen;
        sync(&engines[e], &seen);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "info string Unknown UCI command."), LINES);
    }
    for (EngineProcess& e : engines) quit(&e);

    const std::string log = engine_read_file(&engines[0], "logfile.txt");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    std::map<std::string, int> count;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) count[line]++;

    std::map<std::string, int> expected = {
        {BANNER_TITLE, 2},
        {"Use Universal Chess Interface(UCI) commands", 2},
        {"Command: ucinewgame", 2},
        {"Command: isready", 4},
        {"readyok", 4},
        {"info string Unknown UCI command.", 2 * LINES},
        {"Command: quit", 2},
    };
    for (int e = 0; e < 2; e++)
        for (int i = 0; i < LINES; i++) expected["Command: " + note(e, i)] = 1;
    EXPECT_EQ(count.size(), expected.size());
    int wrong = 0;
    for (const auto& [line, n] : count)
        if (expected.count(line) == 0 || expected[line] != n) {
            if (++wrong <= 5) ADD_FAILURE() << n << " times: " << line.substr(0, 80);
        }
    EXPECT_EQ(wrong, 0);
    for (EngineProcess& e : engines) engine_stop(&e);
}

}  // namespace
