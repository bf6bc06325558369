// The threads of a datagen run: each plays games on an engine of its own (engine/engine.h), one
// search thread each, taking the next game number from a shared count and handing every finished
// game to the writer, which puts the games in order. A game depends only on the settings and its
// number, so which thread plays it changes nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/options.h"
#include "nnue/active_net.h"
#include "selfplay/selfplay.h"
#include "tools/datagen_writer.h"

class DatagenWorkers {
public:
    // Starts count threads playing the games first, first + 1, ... (below end, unless end is 0)
    // of the run the settings describe, each on an engine of the options and the net (which they
    // share, read-only), until the games run out
    // or stop is raised; a game in progress then is given up (it is played again on resume). A
    // worker that fails (a write, or no memory for its engine) raises stop itself.
    DatagenWorkers(int count, const EngineOptions& options, const ActiveNet& net, const SelfPlaySettings& settings,
                   uint64_t first, uint64_t end, OrderedGameWriter* writer, std::atomic<bool>* stop);
    // Raises stop and waits for every thread.
    ~DatagenWorkers();
    DatagenWorkers(const DatagenWorkers&) = delete;
    DatagenWorkers& operator=(const DatagenWorkers&) = delete;

    // Waits up to timeout_ms for every thread to end; true when they all have.
    bool wait(int64_t timeout_ms);
    // Why a worker failed, "" when none did.
    std::string failure() const;

private:
    void work();
    // Records a worker's failure and stops the run.
    void fail(const std::string& why);

    EngineOptions options_;
    ActiveNet net_;
    SelfPlaySettings settings_;
    uint64_t end_;
    OrderedGameWriter* writer_;
    std::atomic<bool>* stop_;
    std::atomic<uint64_t> next_game_;
    mutable std::mutex lock_;
    std::condition_variable ended_;  // a thread has ended
    int running_ = 0;
    std::string failure_;
    std::vector<std::thread> threads_;
};
