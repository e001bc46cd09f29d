/*
 * Reads CLOCK_MONOTONIC and converts seconds plus nanoseconds to microseconds; one static instance
 * serves every caller of MonotonicClock.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {
namespace {

class MonotonicClockImpl final : public Clock {
public:
    int64_t NowMicroseconds() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1'000;
    }
};

}  // namespace

Clock& MonotonicClock() {
    static MonotonicClockImpl clock;
    return clock;
}

}  // namespace platform
