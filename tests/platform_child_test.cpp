// Programs started through the platform layer (PlatformChild): spoken to through pipes, waited
// for with a timeout, and killed with everything they started. (The Windows side is run under
// Wine by scripts/windows_tools_check.sh, through the match runner.)
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "util/clock.h"
#include "util/platform.h"

namespace {

constexpr int READ_TIMEOUT_MS = 10000;  // far longer than any answer takes, even on a loaded machine

// True when the process runs: it exists and is not a zombie.
bool process_runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the state follows the command name in brackets
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// Reads from the child until text holds a line end or its output ends; false when it does not
// come in time.
bool read_line(PlatformChild* child, std::string* text) {
    const int64_t deadline = now_ms() + READ_TIMEOUT_MS;
    while (text->find('\n') == std::string::npos) {
        const int64_t left = deadline - now_ms();
        if (left <= 0) return false;
        char buffer[256];
        const int got = child->read(buffer, sizeof buffer, int(left));
        if (got == PLATFORM_INPUT_ENDED) return false;
        if (got > 0) text->append(buffer, size_t(got));
    }
    return true;
}

TEST(PlatformChild, LinesGoThroughThePipesBothWays) {
    PlatformChild child;
    ASSERT_TRUE(child.start("read line; echo \"got $line\"; read again; echo \"and $again\""));
    EXPECT_TRUE(child.started());
    char buffer[16];
    EXPECT_EQ(child.read(buffer, sizeof buffer, 0), 0) << "nothing written yet";
    ASSERT_TRUE(child.write("first\n", 6));
    std::string text;
    ASSERT_TRUE(read_line(&child, &text));
    EXPECT_EQ(text, "got first\n");
    ASSERT_TRUE(child.write("second\n", 7));
    text.clear();
    ASSERT_TRUE(read_line(&child, &text));
    EXPECT_EQ(text, "and second\n");
    // The program ends: its output ends, and its exit is seen.
    EXPECT_EQ(child.read(buffer, sizeof buffer, READ_TIMEOUT_MS), PLATFORM_INPUT_ENDED);
    EXPECT_TRUE(child.wait_exit(READ_TIMEOUT_MS));
    child.kill();
    EXPECT_FALSE(child.started());
}

TEST(PlatformChild, AProgramThatRunsOnIsKilledWithWhatItStarted) {
    PlatformChild child;
    // The shell starts a program of its own and reports its process number.
    ASSERT_TRUE(child.start("sleep 60 & echo $!; wait"));
    std::string text;
    ASSERT_TRUE(read_line(&child, &text));
    const pid_t sleeper = pid_t(std::atoi(text.c_str()));
    ASSERT_GT(sleeper, 0) << text;
    EXPECT_FALSE(child.wait_exit(50)) << "it runs on";
    child.kill();
    EXPECT_FALSE(child.started());
    // The program it started is gone too (or a zombie left to its new parent).
    const int64_t deadline = now_ms() + READ_TIMEOUT_MS;
    while (process_runs(sleeper) && now_ms() < deadline) usleep(20000);
    EXPECT_FALSE(process_runs(sleeper)) << "the program the shell started still runs";
    EXPECT_FALSE(child.write("x\n", 2)) << "no input once killed";
}

TEST(PlatformChild, ACommandThatCannotRunEndsAtOnce) {
    PlatformChild child;
    // The shell starts, finds no such program and ends: its output ends without a line.
    ASSERT_TRUE(child.start("/no/such/program 2>/dev/null"));
    char buffer[64];
    int got = 0;
    const int64_t deadline = now_ms() + READ_TIMEOUT_MS;
    while ((got = child.read(buffer, sizeof buffer, 100)) == 0 && now_ms() < deadline) {
    }
    EXPECT_EQ(got, PLATFORM_INPUT_ENDED);
    EXPECT_TRUE(child.wait_exit(READ_TIMEOUT_MS));
}

}  // namespace
