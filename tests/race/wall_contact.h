#pragma once
// A car's wall contacts over a race, step by step: the steps it spent touching a wall, those of
// them below 10 m/s, and its longest single contact. A car held against a wall is pushed off it
// and hits it again a few steps later, so hits closer together than half a second belong to one
// contact, and the steps between them count as contact.

#include <algorithm>
#include <cstdint>

#include "race/car.h"

namespace race_test {

struct WallContacts {
    static constexpr double kSlowSpeed = 10;  // m/s
    static constexpr int kGap = 30;           // steps

    int steps = 0, contactSteps = 0, slowSteps = 0, longest = 0;
    int start = -1;  // step the contact being followed began, -1 when none

    // Step `step` of the race (counted from 0) has just been run.
    void Step(const CCar& car, int step) {
        steps = step + 1;
        const bool hit = std::any_of(car.wallHit.begin(), car.wallHit.end(), [](int32_t h) { return h != 0; });
        const bool slow = car.speed < kSlowSpeed;
        if (hit) {
            if (start >= 0 && step - lastHit_ <= kGap) {
                contactSteps += pendingSteps_ + 1;
                slowSteps += pendingSlow_ + (slow ? 1 : 0);
            } else {
                start = step;
                contactSteps += 1;
                slowSteps += slow ? 1 : 0;
            }
            lastHit_ = step;
            pendingSteps_ = pendingSlow_ = 0;
            longest = std::max(longest, step - start + 1);
        } else if (start >= 0) {
            if (step - lastHit_ > kGap) {
                start = -1;
                pendingSteps_ = pendingSlow_ = 0;
            } else {
                ++pendingSteps_;
                pendingSlow_ += slow ? 1 : 0;
            }
        }
    }

    double SlowShare() const { return steps ? 100.0 * slowSteps / steps : 0; }

private:
    int lastHit_ = -1, pendingSteps_ = 0, pendingSlow_ = 0;
};

}  // namespace race_test
