// The millisecond clock every time limit and timestamp is measured with.
#pragma once

#include <cstdint>

// Milliseconds of a clock that only moves forward (a change of the system time never aborts or
// stretches a search); only differences between two readings have a meaning.
int64_t now_ms();
