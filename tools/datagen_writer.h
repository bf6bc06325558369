// Writing a datagen run's games to its data file in the order of their numbers, whatever order
// the workers finish them in, so that a run is the same file whatever its concurrency, and a file
// cut at any moment holds the games 0..n-1 of its run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "learn/game_record.h"
#include "tools/datagen_report.h"

class OrderedGameWriter {
public:
    // Appends to file (open for writing at its end), whose games are the run's numbers below
    // first; counts what it writes in a tally that starts as given.
    OrderedGameWriter(std::FILE* file, uint64_t first, const DatagenTally& tally);
    OrderedGameWriter(const OrderedGameWriter&) = delete;
    OrderedGameWriter& operator=(const OrderedGameWriter&) = delete;

    // Takes the finished game number index, from any thread: writes it, and the waiting games
    // that follow it, once every game before it is written (each flushed whole). False once a
    // write has failed (nothing more is written then; error() says why).
    bool add(uint64_t index, const GameRecord& game);

    // The number of the next game to write: every game before it is in the file.
    uint64_t next() const;
    // Games finished but waiting for an earlier one: not in the file.
    size_t waiting() const;
    bool failed() const;
    std::string error() const;
    DatagenTally tally() const;

private:
    // Writes the waiting games from next_ on while they follow each other (the lock held).
    void write_in_order();

    mutable std::mutex lock_;
    std::FILE* file_;
    uint64_t next_;
    // A finished game: its bytes in the file's format, and what the tally counts of it.
    struct Finished {
        std::string bytes;
        size_t positions;
        int result;
    };
    std::map<uint64_t, Finished> waiting_;  // by number
    DatagenTally tally_;
    std::string error_;
};
