#include "util/clock.h"

#include <chrono>

// The library's steady clock: CLOCK_MONOTONIC on Linux, the performance counter on Windows.
int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
