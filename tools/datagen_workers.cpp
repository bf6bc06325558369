/*
 * Plays self-play games on several threads, which share a game counter, a writer and a stop flag.
 * Each loops in work() until the numbers run out, stop is raised or something fails, then reports
 * its end through running_, which wait() watches.
 */
#include "tools/datagen_workers.h"

#include <chrono>
#include <exception>
#include <memory>

#include "engine/engine.h"
#include "util/log.h"

DatagenWorkers::DatagenWorkers(int count, const EngineOptions& options, const ActiveNet& net,
                               const SelfPlaySettings& settings, uint64_t first, uint64_t end,
                               OrderedGameWriter* writer, std::atomic<bool>* stop)
    : options_(options), net_(net), settings_(settings), end_(end), writer_(writer), stop_(stop), next_game_(first) {
    // Set before any thread starts, since a worker may finish and decrement it at once.
    running_ = count;
    for (int i = 0; i < count; i++) threads_.emplace_back(&DatagenWorkers::work, this);
}

DatagenWorkers::~DatagenWorkers() {
    stop_->store(true);
    for (std::thread& thread : threads_) thread.join();
}

void DatagenWorkers::work() {
    log_quiet_thread();  // the searches print nothing
    try {
        // Built inside the try because an exception leaving a thread's function would terminate
        // the process.
        const auto engine = std::make_unique<Engine>(options_, net_);
        GameRecord game;
        while (!stop_->load()) {
            const uint64_t index = next_game_.fetch_add(1);
            if (end_ != 0 && index >= end_) break;
            if (!play_selfplay_game(*engine, settings_, index, *stop_, &game)) break;  // stopped
            if (!writer_->add(index, game)) {
                fail("cannot write the data file: " + writer_->error());
                break;
            }
        }
    } catch (const std::exception& e) {
        fail(std::string("a worker failed: ") + e.what());
    }
    // Reached on failure too, so wait() can still see zero.
    std::lock_guard<std::mutex> hold(lock_);
    running_--;
    ended_.notify_all();
}

void DatagenWorkers::fail(const std::string& why) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Keeps the first reason; later failures don't replace it.
        if (failure_.empty()) failure_ = why;
    }
    stop_->store(true);
}

bool DatagenWorkers::wait(int64_t timeout_ms) {
    std::unique_lock<std::mutex> hold(lock_);
    return ended_.wait_for(hold, std::chrono::milliseconds(timeout_ms), [this] { return running_ == 0; });
}

std::string DatagenWorkers::failure() const {
    std::lock_guard<std::mutex> hold(lock_);
    return failure_;
}
