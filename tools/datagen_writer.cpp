/*
 * Puts games that arrive in any order into one file in number order. add() parks a game's bytes in
 * a map keyed by number, then writes the unbroken run starting at next_. One mutex guards the map,
 * counter, tally and error, so a getter sees the state between two calls of add().
 */
#include "tools/datagen_writer.h"

#include <cerrno>
#include <cstring>

OrderedGameWriter::OrderedGameWriter(std::FILE* file, uint64_t first, const DatagenTally& tally)
    : file_(file), next_(first), tally_(tally) {}

bool OrderedGameWriter::add(uint64_t index, const GameRecord& game) {
    Finished finished{std::string(), game.plies.size(), game.result};
    // Done before the lock is taken, so threads serialize in parallel.
    serialize_game(game, &finished.bytes);
    std::lock_guard<std::mutex> hold(lock_);
    if (!error_.empty()) return false;
    waiting_[index] = std::move(finished);
    write_in_order();
    return error_.empty();
}

void OrderedGameWriter::write_in_order() {
    // With next_ at 3, games 4 and 5 just wait; when 3 comes, all three are written and next_
    // becomes 6.
    while (!waiting_.empty() && waiting_.begin()->first == next_) {
        const Finished& game = waiting_.begin()->second;
        if (std::fwrite(game.bytes.data(), 1, game.bytes.size(), file_) != game.bytes.size() ||
            std::fflush(file_) != 0) {
            error_ = std::strerror(errno);
            return;
        }
        // Reached only after the flush succeeded, so a game whose write failed is neither counted
        // nor passed by next_.
        tally_.add(game.positions, game.result);
        waiting_.erase(waiting_.begin());
        next_++;
    }
}

uint64_t OrderedGameWriter::next() const {
    std::lock_guard<std::mutex> hold(lock_);
    return next_;
}

size_t OrderedGameWriter::waiting() const {
    std::lock_guard<std::mutex> hold(lock_);
    return waiting_.size();
}

bool OrderedGameWriter::failed() const {
    std::lock_guard<std::mutex> hold(lock_);
    return !error_.empty();
}

std::string OrderedGameWriter::error() const {
    std::lock_guard<std::mutex> hold(lock_);
    return error_;
}

DatagenTally OrderedGameWriter::tally() const {
    std::lock_guard<std::mutex> hold(lock_);
    return tally_;
}
