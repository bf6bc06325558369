// Search supervision: input polling through a pipe on descriptor 0 and the engine's own line
// buffer, the commands read during a search, the time limits of the node tick, and the
// progress lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "search/pool.h"
#include "search/tt.h"
#include "uci/input.h"
#include "search/supervise.h"
#include "uci/go.h"
#include "uci/search_input.h"
#include "uci/uci.h"
#include "util/clock.h"
#include "test_engine.h"

namespace {

// Standard input becomes the read end of a pipe that the test writes to.
class SuperviseTest : public ::testing::Test {
protected:
    // Duplicate of the real standard input, kept so that TearDown can put it back on descriptor 0.
    int saved_stdin = -1;
    // Write end of the current pipe, or -1 once it is closed, so that closing twice does no harm.
    int write_end = -1;

    void SetUp() override {
        // Must come before new_input, which replaces descriptor 0.
        saved_stdin = dup(0);
        new_input();
        tt_allocate(&test_engine().table(), 16);
        test_engine().control().limits = SearchLimits{};
        test_engine().control().results = SearchResults{};
        test_engine().control().results.node_stop = NO_NODE_LIMIT;
        // Set again for each test because a poll that meets the end of input may clear it, and the
        // engine object is shared between tests.
        test_engine().control().poll_input = [](SearchControl* c) { poll_input(test_session(), c); };
        test_engine().main_thread().control = &test_engine().control();
        test_engine().main_thread().nodes = 0;
        test_engine().main_thread().poll_count = 0;
        test_engine().main_thread().tb_hits = 0;
        test_engine().main_thread().poll_interval = POLL_INTERVAL;
        test_engine().control().status = THINKING;
        // Both times come from one clock reading, so no progress line is due when a test starts.
        test_engine().control().limits.start_time = test_engine().control().results.last_info_time = now_ms();
        // Stands for "no root move has a score yet"; the soft limit then compares the last two
        // iterations instead of the running one.
        test_engine().control().results.best_score = -SCORE_INF;
    }

    void TearDown() override {
        close_input();
        input_reset();
        // dup2 closes the pipe's read end while it restores descriptor 0; the duplicate is then no
        // longer needed.
        dup2(saved_stdin, 0);
        close(saved_stdin);
    }

    void send(const char* text) {
        ssize_t n = write(write_end, text, std::strlen(text));
        // strlen leaves out the terminating null, so the engine receives just the text. The write
        // has to fit into the pipe, since nothing reads from it until send returns.
        ASSERT_EQ(n, ssize_t(std::strlen(text)));
    }
    void close_input() {
        if (write_end >= 0) close(write_end);
        write_end = -1;
    }
    // Standard input becomes a new pipe, the engine's buffer empty and no end of input met.
    void new_input() {
        // The fixture holds the sole write end, so closing it is what makes a reader of the old
        // pipe meet the end of input.
        close_input();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_GE(dup2(fds[0], 0), 0);
        // Descriptor 0 now refers to the read end, so the extra descriptor would merely leak.
        close(fds[0]);
        write_end = fds[1];
        // Characters read ahead from the previous pipe would otherwise appear in front of the new
        // input.
        input_reset();
    }
    // Ticks once with the poll counter at its last step, so this tick polls.
    void polling_tick() {
        // search_tick adds one to the counter, which then reaches the interval within a single
        // call.
        test_engine().main_thread().poll_count = test_engine().main_thread().poll_interval - 1;
        search_tick(&test_engine().main_thread());
    }
    // The same, returning what the tick printed; the once-a-second progress line is kept out.
    std::string polling_tick_output() {
        // A progress line appears at most once a second, so a fresh time leaves only the replies
        // to commands in the captured text.
        test_engine().control().results.last_info_time = now_ms();
        testing::internal::CaptureStdout();
        polling_tick();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(SuperviseTest, InputAvailableCountsWaitingCharacters) {
    EXPECT_EQ(input_available(), 0) << "an idle pipe holds nothing";
    send("stop\n");
    EXPECT_EQ(input_available(), 5);
    send("isready\n");
    // 5 characters of "stop" and 8 of "isready", line ends included.
    EXPECT_EQ(input_available(), 13);

    // Once the engine's buffer has read ahead, the rest counts although the pipe itself is
    // empty, and the next line comes from the buffer.
    char line[64];
    ASSERT_EQ(take_waiting_line(line, sizeof line), LINE_READ);
    EXPECT_STREQ(line, "stop");
    // The first read took all 13 characters into the buffer; 5 were handed out with "stop", and 8
    // remain.
    EXPECT_EQ(input_available(), 8);
    ASSERT_EQ(take_waiting_line(line, sizeof line), LINE_READ);
    EXPECT_STREQ(line, "isready");
    EXPECT_EQ(input_available(), 0);
    EXPECT_EQ(take_waiting_line(line, sizeof line), LINE_NOT_READY);

    // With the write end closed and the buffer empty, a read would return at once, so the count
    // must not be 0 or the end would go unnoticed.
    close_input();
    EXPECT_GT(input_available(), 0) << "end of input is reported, so the next read meets it";
    EXPECT_EQ(take_waiting_line(line, sizeof line), LINE_END_OF_INPUT);
}

// A line that has not arrived whole is left where it is: the search goes on, and the line is
// read once its end comes.
TEST_F(SuperviseTest, APartLineWaitsWithoutBlocking) {
    char line[64];
    send("isre");
    EXPECT_EQ(take_waiting_line(line, sizeof line), LINE_NOT_READY);
    EXPECT_EQ(polling_tick_output(), "");
    EXPECT_EQ(test_engine().control().status, THINKING);
    // Completes "isready" with a carriage return and line feed, both of which are dropped, and
    // leaves "st" as the start of the next line. The first poll answers; the second finds only
    // that part and changes nothing.
    send("ady\r\nst");
    EXPECT_EQ(polling_tick_output(), "readyok\n");
    EXPECT_EQ(polling_tick_output(), "");
    EXPECT_EQ(test_engine().control().status, THINKING);
    send("op\n");
    polling_tick();
    EXPECT_EQ(test_engine().control().status, ABORTED);
}

// The command loop reads "go" through the same buffer: a "stop" that came in the same read
// waits there for the search's first poll, although the pipe is empty by then.
TEST_F(SuperviseTest, AStopReadTogetherWithGoIsSeenByTheFirstPoll) {
    send("go infinite\nstop\n");
    char line[LINE_BUFFER_SIZE];
    ASSERT_EQ(read_command_line(line, sizeof line), LINE_READ);
    EXPECT_STREQ(line, "go infinite");
    // The search is not really started. Setting the status by hand is enough for a poll to treat
    // the session as searching.
    test_engine().control().status = ANALYSING;
    polling_tick();
    EXPECT_EQ(test_engine().control().status, ABORTED);
}

// A line longer than the buffer that arrives during a search is taken by its start; the rest
// of it is dropped and the next line is read as usual.
TEST_F(SuperviseTest, AnOverlongLineIsTakenByItsStart) {
    char line[64];
    // No line end is sent, so the buffer fills up before the line is complete. The caller gets 63
    // characters, as the last of its 64 bytes holds the terminating null.
    send(std::string(INPUT_BUFFER_SIZE + 900, 'x').c_str());
    EXPECT_EQ(take_waiting_line(line, sizeof line), LINE_TRUNCATED);
    EXPECT_EQ(std::string(line), std::string(63, 'x'));
    // "yyy" is still the tail of the long line and is dropped up to its line end. The same poll
    // then goes on to read "stop".
    send("yyy\nstop\n");
    polling_tick();
    EXPECT_EQ(test_engine().control().status, ABORTED);
    EXPECT_EQ(input_available(), 0);

    // The command loop drops the rest the same way before its next line.
    send((std::string(INPUT_BUFFER_SIZE, 'z') + "zz").c_str());
    EXPECT_EQ(take_waiting_line(line, sizeof line), LINE_TRUNCATED);
    // "zzz" ends the overlong line, so the first line handed to the command loop is "uci".
    send("zzz\nuci\n");
    char long_line[LINE_BUFFER_SIZE];
    ASSERT_EQ(read_command_line(long_line, sizeof long_line), LINE_READ);
    EXPECT_STREQ(long_line, "uci");
}

// A harness's own stream is read line by line in the same way.
TEST_F(SuperviseTest, AGivenStreamIsReadLikeStandardInput) {
    char text[] = "isready\nponderhit\nstop\n";
    // The size leaves out the terminating null, which would otherwise arrive as one more input
    // character after the last line.
    FILE* stream = fmemopen(text, sizeof text - 1, "r");
    ASSERT_NE(stream, nullptr);
    command_input = stream;
    test_engine().control().status = PONDERING;
    // At depth 3 with 20 root moves and the hard limit far away, "ponderhit" has no reason to end
    // the search, so it turns pondering into thinking.
    test_engine().control().results.iteration_depth = 3;
    test_engine().control().results.root_move_count = 20;
    test_engine().control().limits.abs_limit = now_ms() + 100000;
    EXPECT_EQ(polling_tick_output(), "readyok\n");
    polling_tick();
    EXPECT_EQ(test_engine().control().status, THINKING);
    polling_tick();
    EXPECT_EQ(test_engine().control().status, ABORTED);
    // The global must point back to stdin before the stream is closed, or later reads would use a
    // closed stream.
    command_input = stdin;
    std::fclose(stream);
}

TEST_F(SuperviseTest, CommandsReadDuringATick) {
    // One command line, the search state it meets, and the status and output expected after a
    // single polling tick.
    struct Case {
        const char* input;
        int status_before;
        int iteration_depth, root_move_count, mate_iterations;
        int status_after;
        const char* printed;
    };
    // The "ponderhit" rows probe when the move is already settled. A single root move ends the
    // search at depth 8 but not at depth 7, even with 5 mate iterations there. With 30 root moves
    // at depth 9, 3 mate iterations end it and 2 do not. "go", "position" and an empty line are
    // read and dropped without a change of status.
    const Case cases[] = {
        {"stop\n", THINKING, 5, 20, 0, ABORTED, ""},
        {"stop\n", PONDERING, 5, 20, 0, ABORTED, ""},
        {"stop\n", ANALYSING, 5, 20, 0, ABORTED, ""},
        {"isready\n", THINKING, 5, 20, 0, THINKING, "readyok\n"},
        {"isready\n", PONDERING, 5, 20, 0, PONDERING, "readyok\n"},
        {"isready\n", ANALYSING, 5, 20, 0, ANALYSING, "readyok\n"},
        {"ponderhit\n", PONDERING, 5, 1, 0, THINKING, ""},
        {"ponderhit\n", PONDERING, 7, 1, 5, THINKING, ""},
        {"ponderhit\n", PONDERING, 8, 1, 0, ABORTED, ""},
        {"ponderhit\n", PONDERING, 9, 30, 3, ABORTED, ""},
        {"ponderhit\n", PONDERING, 9, 30, 2, THINKING, ""},
        {"ponderhit\n", ANALYSING, 3, 30, 0, THINKING, ""},
        {"go depth 4\n", PONDERING, 5, 20, 0, PONDERING, ""},
        {"position startpos\n", THINKING, 5, 20, 0, THINKING, ""},
        {"\n", THINKING, 5, 20, 0, THINKING, ""},
    };
    for (const Case& c : cases) {
        test_engine().control().status = c.status_before;
        test_engine().control().results.iteration_depth = c.iteration_depth;
        test_engine().control().results.root_move_count = c.root_move_count;
        test_engine().control().results.mate_iterations = c.mate_iterations;
        // 100 seconds ahead, so that a "ponderhit" is not turned into a stop by the hard limit.
        test_engine().control().limits.abs_limit = now_ms() + 100000;
        send(c.input);
        EXPECT_EQ(polling_tick_output(), c.printed) << c.input;
        EXPECT_EQ(test_engine().control().status, c.status_after) << c.input;
        // Ignored commands must be taken out of the input too, or they would hold back a later
        // "stop".
        EXPECT_EQ(input_available(), 0) << "one line is read: " << c.input;
    }
}

TEST_F(SuperviseTest, PonderhitPastTheHardLimitStops) {
    test_engine().control().status = PONDERING;
    // Depth 2 with 20 root moves rules out the other reasons for stopping on "ponderhit", which
    // leaves the hard limit that passed 1 ms ago.
    test_engine().control().results.iteration_depth = 2;
    test_engine().control().results.root_move_count = 20;
    test_engine().control().limits.abs_limit = now_ms() - 1;
    send("ponderhit\n");
    polling_tick();
    EXPECT_EQ(test_engine().control().status, ABORTED);
}

// Input is looked at every INPUT_POLL_INTERVAL nodes; the clock and the limits only at the
// tick every POLL_INTERVAL nodes.
TEST_F(SuperviseTest, InputIsPolledEveryInputIntervalNodes) {
    send("stop\n");
    test_engine().main_thread().poll_count = 0;
    // One node short of the input interval: the whole line is waiting, yet nobody has looked at
    // it.
    for (int i = 0; i < INPUT_POLL_INTERVAL - 1; i++) search_tick(&test_engine().main_thread());
    EXPECT_EQ(test_engine().control().status, THINKING);
    EXPECT_EQ(input_available(), 5);
    search_tick(&test_engine().main_thread());
    EXPECT_EQ(test_engine().control().status, ABORTED);
    // An input poll leaves the counter running; it returns to 0 only when the full tick comes at
    // POLL_INTERVAL.
    EXPECT_EQ(test_engine().main_thread().poll_count, INPUT_POLL_INTERVAL) << "no tick yet";
    EXPECT_EQ(test_engine().main_thread().nodes, uint64_t(INPUT_POLL_INTERVAL));
    // Goes on from the count already reached, so the full tick falls on the last call of this
    // loop.
    for (int i = INPUT_POLL_INTERVAL; i < POLL_INTERVAL; i++) search_tick(&test_engine().main_thread());
    EXPECT_EQ(test_engine().main_thread().poll_count, 0) << "the tick came at POLL_INTERVAL nodes";
    EXPECT_EQ(test_engine().main_thread().nodes, uint64_t(POLL_INTERVAL));
}

// A search that never ticks (the bench, the search tests) never reads the input either.
TEST_F(SuperviseTest, ASearchWithoutTicksLeavesTheInputAlone) {
    send("stop\n");
    // The counter cannot reach this interval. Input polling is off as well, although the loop
    // passes many nodes at which it would otherwise take place.
    test_engine().main_thread().poll_interval = INT64_MAX;
    for (int i = 0; i < 2 * POLL_INTERVAL; i++) search_tick(&test_engine().main_thread());
    EXPECT_EQ(test_engine().control().status, THINKING);
    EXPECT_EQ(input_available(), 5);
}

TEST_F(SuperviseTest, TwoLinesWaitingAreReadOnePerPoll) {
    send("isready\nstop\n");
    // The first poll takes one line even though both are waiting, so the search is still thinking
    // until the next poll reads "stop".
    EXPECT_EQ(polling_tick_output(), "readyok\n");
    EXPECT_EQ(test_engine().control().status, THINKING);
    polling_tick();
    EXPECT_EQ(test_engine().control().status, ABORTED);
}

// "quit" aborts the search and asks the engine to end once the search has unwound; "go" then
// ends the process without a "bestmove" (go_protocol_test). The end of input asks no such thing:
// a thinking search with a depth, node or time limit goes on to it and reads the input no more,
// any other stops as on "stop"; either way "go" answers (end_of_input_search_test).
TEST_F(SuperviseTest, QuitAbortsAndAsksToEndWhileTheEndOfInputLetsTheSearchAnswer) {
    // How the input ends, the kind of search and its limits, then the expected status, whether
    // polling stays installed and whether the engine is asked to quit.
    struct Case {
        const char* name;
        bool end_of_input;  // else "quit"
        int status;
        bool depth_limited, nodes_limited, time_limited;
        int status_after;
        bool input_read_after;
        int quit_requested_after;
    };
    // An end of input lets the search run on only when it is thinking and has a limit of its own
    // to finish at. Pondering under the clock does not qualify, nor does analysing with a depth
    // set.
    const Case cases[] = {
        {"quit, thinking to a depth", false, THINKING, true, false, false, ABORTED, true, 1},
        {"quit, analysing", false, ANALYSING, true, false, false, ABORTED, true, 1},
        {"end, thinking to a depth", true, THINKING, true, false, false, THINKING, false, 0},
        {"end, thinking to a node count", true, THINKING, false, true, false, THINKING, false, 0},
        {"end, thinking under the clock", true, THINKING, false, false, true, THINKING, false, 0},
        {"end, thinking without a limit", true, THINKING, false, false, false, ABORTED, true, 0},
        {"end, analysing", true, ANALYSING, true, false, false, ABORTED, true, 0},
        {"end, pondering under the clock", true, PONDERING, false, false, true, ABORTED, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have closed the write end, so each case starts with its own open
        // pipe.
        new_input();
        if (c.end_of_input)
            close_input();
        else
            send("quit\n");
        // A case that runs on past the end of input clears this hook, so it has to be installed
        // again before the next one.
        test_engine().control().poll_input = [](SearchControl* c) { poll_input(test_session(), c); };
        test_engine().control().status = c.status;
        SearchLimits& limits = test_engine().control().limits;
        limits.depth_limited = c.depth_limited;
        limits.nodes_limited = c.nodes_limited;
        limits.time_limited = c.time_limited;
        limits.start_time = now_ms();
        // The deadlines lie 100 seconds ahead, so an abort in this tick comes from the input and
        // not from the clock.
        limits.time_per_move = 100000;
        limits.soft_limit = limits.abs_limit = limits.start_time + 100000;
        test_engine().control().results.time_limit = limits.abs_limit;
        test_session().quit_requested = false;
        polling_tick();
        EXPECT_EQ(test_engine().control().status, c.status_after);
        // A null hook is how the search stops looking at the input; otherwise it would meet the
        // same end of input at every poll.
        EXPECT_EQ(test_engine().control().poll_input != nullptr, c.input_read_after);
        EXPECT_EQ(test_session().quit_requested, c.quit_requested_after != 0);
        test_session().quit_requested = false;
    }
    // The engine outlives this test, so the hook and the limits are put back to their starting
    // state.
    test_engine().control().poll_input = [](SearchControl* c) { poll_input(test_session(), c); };
    test_engine().control().limits = SearchLimits{};
}

// The time limits, with nothing waiting on the input.
TEST_F(SuperviseTest, EasyMoveStopsAfterItsOwnDeadline) {
    // Milliseconds since the start of the search, the state the tick sees, and the status it
    // should leave.
    struct Case {
        int64_t elapsed;
        int status, time_limited, easy_state, researching;
        int status_after;
    };
    // The deadline is time_per_move / (2 * easy_state), so a higher state stops sooner. It counts
    // only for a timed, thinking search with no re-search running.
    const Case cases[] = {
        {600, THINKING, 1, 2, 0, ABORTED},    // 2000 / (2 * 2) = 500
        {400, THINKING, 1, 2, 0, THINKING},
        {1100, THINKING, 1, 1, 0, ABORTED},   // 2000 / 2 = 1000
        {900, THINKING, 1, 1, 0, THINKING},
        {600, PONDERING, 1, 2, 0, PONDERING},
        {600, THINKING, 0, 2, 0, THINKING},
        {600, THINKING, 1, 2, 1, THINKING},   // a re-search runs: the soft limit applies
    };
    for (const Case& c : cases) {
        int64_t now = now_ms();
        test_engine().control().status = c.status;
        test_engine().control().limits.time_limited = c.time_limited;
        test_engine().control().results.easy_state = c.easy_state;
        test_engine().control().results.researching = c.researching;
        test_engine().control().limits.time_per_move = 2000;
        test_engine().control().limits.start_time = now - c.elapsed;
        test_engine().control().results.last_info_time = now;
        // Soft and hard limits lie 100 and 200 seconds ahead, so that only the easy-move deadline
        // can stop the search here.
        test_engine().control().results.time_limit = now + 100000;
        test_engine().control().limits.abs_limit = now + 200000;
        polling_tick();
        EXPECT_EQ(test_engine().control().status, c.status_after) << c.elapsed << " " << c.easy_state;
    }
    // Even past the hard limit, a pending easy move only waits for its own deadline.
    test_engine().control().status = THINKING;
    test_engine().control().limits.time_limited = 1;
    test_engine().control().results.easy_state = 2;
    test_engine().control().results.researching = 0;
    // 100 ms have passed of the 500 ms that state 2 allows, while the soft and hard limits are
    // already 50 ms behind. That the search goes on shows that the easy-move check comes before
    // both.
    test_engine().control().limits.start_time = test_engine().control().results.last_info_time = now_ms() - 100;
    test_engine().control().results.time_limit = test_engine().control().limits.abs_limit = now_ms() - 50;
    polling_tick();
    EXPECT_EQ(test_engine().control().status, THINKING);
}

TEST_F(SuperviseTest, SoftLimitExtendsOrStops) {
    // Scores of the last iterations and of the running one, signs of an unsettled root, the room
    // left up to the hard limit, and the expected outcome.
    struct Case {
        const char* what;
        int score_before_last, last_score, best_score;
        int researching, best_move_changed;
        int64_t abs_after_soft;  // abs_limit - time_limit
        int status_after;
        int64_t extension;       // expected growth of time_limit
    };
    // With best_score at -SCORE_INF the drop is score_before_last - last_score, as in 30 - (-20) =
    // 50; otherwise it is last_score - best_score, as in 40 - (-35) = 75. A drop of 30 is enough
    // for more time and 29 is not. A changed best move or a running re-search earns 500 ms, half
    // of time_per_move, without such a drop. The last row asks for more than the 300 ms left and
    // gets just those.
    const Case cases[] = {
        {"drop of 50 before any root move", 30, -20, -SCORE_INF, 0, 0, 100000, THINKING, 1500},
        {"drop of 29 is not enough", 30, 1, -SCORE_INF, 0, 0, 100000, ABORTED, 0},
        {"drop of 75 in the running iteration", 0, 40, -35, 0, 0, 100000, THINKING, 2500},
        {"drop of 30 in the running iteration", 0, 40, 10, 0, 0, 100000, THINKING, 500},
        {"steady score, best move changed", 0, 40, 40, 0, 1, 100000, THINKING, 500},
        {"steady score, re-search", 0, 40, 39, 1, 0, 100000, THINKING, 500},
        {"steady score, nothing new", 0, 40, 45, 0, 0, 100000, ABORTED, 0},
        {"extension capped by the hard limit", 400, 0, -SCORE_INF, 0, 0, 300, THINKING, 300},
    };
    for (const Case& c : cases) {
        int64_t now = now_ms();
        test_engine().control().status = THINKING;
        test_engine().control().limits.time_limited = 1;
        // No easy move is pending; otherwise its deadline would be checked instead of the soft
        // limit.
        test_engine().control().results.easy_state = 0;
        test_engine().control().limits.time_per_move = 1000;
        test_engine().control().limits.start_time = test_engine().control().results.last_info_time = now - 50;
        // The soft limit passed 10 ms ago, so this tick has to decide between extending and
        // stopping.
        test_engine().control().results.time_limit = now - 10;
        test_engine().control().limits.abs_limit = test_engine().control().results.time_limit + c.abs_after_soft;
        test_engine().control().results.score_before_last = c.score_before_last;
        test_engine().control().results.last_score = c.last_score;
        test_engine().control().results.best_score = c.best_score;
        test_engine().control().results.researching = c.researching;
        test_engine().control().results.best_move_changed = c.best_move_changed;
        // Kept from before the tick, because an extension moves time_limit itself.
        int64_t soft = test_engine().control().results.time_limit;
        polling_tick();
        EXPECT_EQ(test_engine().control().status, c.status_after) << c.what;
        // An aborted search needs no new limit, so the growth is checked only where the search
        // goes on.
        if (c.status_after == THINKING) {
            EXPECT_EQ(test_engine().control().results.time_limit - soft, c.extension) << c.what;
        }
    }
}

TEST_F(SuperviseTest, LimitsApplyOnlyToATimedThinkingSearch) {
    struct Case {
        int status, time_limited;
        // Negative offsets put a limit in the past. The last three rows have both limits passed
        // and still go on, because the search is untimed, pondering or analysing.
        int64_t soft_offset, hard_offset;  // relative to now
        int status_after;
    };
    const Case cases[] = {
        {THINKING, 1, -100, -1, ABORTED},        // hard limit passed
        {THINKING, 1, 5000, 9000, THINKING},     // before the soft limit
        {THINKING, 0, -100, -1, THINKING},       // no time limit
        {PONDERING, 1, -100, -1, PONDERING},
        {ANALYSING, 1, -100, -1, ANALYSING},
    };
    for (const Case& c : cases) {
        int64_t now = now_ms();
        test_engine().control().status = c.status;
        test_engine().control().limits.time_limited = c.time_limited;
        // Keeps the easy-move deadline out of the way, so the result depends on the two limits
        // alone.
        test_engine().control().results.easy_state = 0;
        test_engine().control().results.time_limit = now + c.soft_offset;
        test_engine().control().limits.abs_limit = now + c.hard_offset;
        test_engine().control().results.last_info_time = now;
        polling_tick();
        EXPECT_EQ(test_engine().control().status, c.status_after);
    }
}

TEST_F(SuperviseTest, PlainProgressLineAtMostOnceASecond) {
    int64_t now = now_ms();
    test_engine().control().limits.start_time = now - 3000;
    // 900 ms is just under the one second that must lie between two progress lines.
    test_engine().control().results.last_info_time = now - 900;
    test_engine().main_thread().nodes = 3000000;
    testing::internal::CaptureStdout();
    polling_tick();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the last line is less than a second old";

    // 1200 ms have now gone by since the last line, so the next tick has to print one.
    test_engine().control().results.last_info_time = now_ms() - 1200;
    testing::internal::CaptureStdout();
    polling_tick();
    std::string out = testing::internal::GetCapturedStdout();
    std::smatch m;
    // regex_match must cover the whole output, so a second line or an extra field fails. The space
    // before the line end belongs to the format.
    ASSERT_TRUE(std::regex_match(out, m, std::regex("info time (\\d+) nodes (\\d+) hashfull (\\d+) nps (\\d+) \n")))
        << out;
    uint64_t time = std::stoull(m[1]), nodes = std::stoull(m[2]);
    EXPECT_GE(time, 3000u);
    // Each of the two polling ticks so far counted one node on top of the 3000000.
    EXPECT_EQ(nodes, 3000002u);
    EXPECT_EQ(std::stoull(m[3]), uint64_t(tt_hashfull(&test_engine().table())));
    // The speed is rounded down and worked out from the same node count and time that the line
    // shows, so it can be recomputed exactly.
    EXPECT_EQ(std::stoull(m[4]), nodes * 1000 / time);
    EXPECT_GE(test_engine().control().results.last_info_time, now);

    // The line just printed set last_info_time anew, so a tick right after it stays silent.
    testing::internal::CaptureStdout();
    polling_tick();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Captures the line that print_pv_info writes for the main thread. It calls the printer directly,
// so the once-a-second rule of the tick does not apply, and it leaves the line number at its
// default.
std::string pv_info(const PvLine& line, int depth, int alpha, int beta, int score) {
    testing::internal::CaptureStdout();
    print_pv_info(&test_engine().main_thread(), &line, depth, alpha, beta, score);
    return testing::internal::GetCapturedStdout();
}

TEST_F(SuperviseTest, ProgressLineScores) {
    // The search window, the score found in it, and the text that must follow the depth.
    struct Case {
        int alpha, beta, score;
        const char* text;
    };
    // Mate scores count plies down from 32500 and are shown in moves. A winning 32497 is 3 plies
    // away, rounded up to mate 2; a losing -32497 is rounded down to mate -1. The range ends at
    // 128 plies, 32372, shown as mate 64; 32371 is a plain centipawn score. Such a score equal to
    // beta already counts as a lower bound, and one equal to alpha as an upper bound.
    const Case cases[] = {
        {-100, 100, 32499, "score mate 1 "},
        {-100, 100, 32497, "score mate 2 "},
        {-100, 100, 32498, "score mate 1 "},
        {-100, 100, 32372, "score mate 64 "},
        {-100, 100, -32498, "score mate -1 "},
        {-100, 100, -32497, "score mate -1 "},
        {-100, 100, -32496, "score mate -2 "},
        {-100, 100, -32372, "score mate -64 "},
        {-100, 100, 32371, "score cp 32371 lowerbound "},
        {-100, 100, 100, "score cp 100 lowerbound "},
        {-100, 100, 99, "score cp 99 "},
        {-100, 100, -99, "score cp -99 "},
        {-100, 100, -100, "score cp -100 upperbound "},
        {-40000, 40000, -32371, "score cp -32371 "},
    };
    PvLine line{};
    for (const Case& c : cases) {
        std::string out = pv_info(line, 3, c.alpha, c.beta, c.score);
        EXPECT_EQ(out.substr(0, 13), "info depth 3 ");
        // Compares just the length of the expected text, since the time, node and hash fields that
        // follow vary.
        EXPECT_EQ(out.compare(13, std::strlen(c.text), c.text), 0) << out;
    }
}

TEST_F(SuperviseTest, ProgressLineFields) {
    PvLine line{};
    line.moves[0] = make_move_word(E2, E4, PAWN, 0, 0, MOVE_DOUBLE_PUSH);
    line.moves[1] = make_move_word(E7, E5, PAWN, 0, 0, MOVE_DOUBLE_PUSH);
    line.moves[2] = make_move_word(G1, F3, KNIGHT);
    line.length = 3;
    // A space follows every move, the last one included.
    std::string pv = std::string("pv ") + "e2e4 e7e5 g1f3 \n";

    // Within 10 ms of the start no speed is given.
    test_engine().main_thread().nodes = 1234;
    test_engine().control().limits.start_time = now_ms();
    // Set to 0 so that the check below can tell that printing a line stores the current time here.
    test_engine().control().results.last_info_time = 0;
    std::string out = pv_info(line, 7, -10, 10, 5);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out, m, std::regex("info depth 7 score cp 5 time (\\d+) nodes 1234 hashfull (\\d+) ([\\s\\S]*)")))
        << out;
    // On a slow machine more than 10 ms may pass before the line is printed, and a speed then
    // stands in front of the moves; the check is skipped in that case.
    if (std::stoull(m[1]) <= 10) {
        EXPECT_EQ(m[3].str(), pv);
    }
    EXPECT_GE(test_engine().control().results.last_info_time, test_engine().control().limits.start_time);

    test_engine().main_thread().nodes = 5000000;
    test_engine().control().limits.start_time = now_ms() - 2500;
    out = pv_info(line, 12, -10, 10, -30);
    ASSERT_TRUE(std::regex_match(out, m, std::regex(
        "info depth 12 score cp -30 upperbound time (\\d+) nodes 5000000 hashfull (\\d+) nps (\\d+) ([\\s\\S]*)")))
        << out;
    uint64_t time = std::stoull(m[1]);
    EXPECT_GE(time, 2500u);
    // 5000000 nodes times 1000 for milliseconds, divided by the printed time and rounded down. At
    // 2500 ms that is 2000000 nodes a second.
    EXPECT_EQ(std::stoull(m[3]), 5000000000ull / time);
    EXPECT_EQ(m[4].str(), pv);

    line.length = 0;
    out = pv_info(line, 1, -10, 10, 0);
    // An empty line still prints the "pv" keyword with its trailing space, which makes the last
    // five characters fixed.
    EXPECT_EQ(out.substr(out.size() - 5), " pv \n");

    // One of several lines carries its number right after the depth; number 0 shows none.
    line.length = 3;
    for (int multipv : {0, 1, 2, 256}) {
        testing::internal::CaptureStdout();
        print_pv_info(&test_engine().main_thread(), &line, 9, -10, 10, -30, multipv);
        out = testing::internal::GetCapturedStdout();
        // The expected start runs up to the word "time", so a number shown for multipv 0, or one
        // put in another place, would fail the comparison.
        std::string head = multipv > 0 ? "info depth 9 multipv " + std::to_string(multipv) + " score cp -30 upperbound time "
                                       : std::string("info depth 9 score cp -30 upperbound time ");
        EXPECT_EQ(out.compare(0, head.size(), head), 0) << out;
        // The moves must stay at the very end, whatever the line number in front.
        EXPECT_EQ(out.substr(out.size() - pv.size()), pv);
    }
}

}  // namespace
