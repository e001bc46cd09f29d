#pragma once
// A monotonic microsecond clock. 64 bits: it does not wrap in the lifetime of a process.

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMicroseconds() = 0;
};

// The real clock: CLOCK_MONOTONIC.
Clock& MonotonicClock();

}  // namespace platform
