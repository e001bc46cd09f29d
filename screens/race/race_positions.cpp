/*
 * Ranks up to eight cars: each considered car gets a score from RaceScore, then its place is the
 * count of considered cars that the ahead comparison puts in front of it.
 */
#include "screens/race/race_positions.h"

#include <cstddef>

int64_t RaceScore(const CRaceStanding& car) {
    int64_t score = 0;
    // A car that finished in place 1 gets (8 - 1) x 102400 = 716800, far above the 1024 per lap
    // and the course point of an unfinished car.
    if (car.finished) score += int64_t(8 - car.finishPlace) * 102400;
    if (car.started) score += 1024;
    return score + int64_t(car.laps) * 1024 + car.point;
}

bool ComputeRacePlaces(const std::array<CRaceStanding, 8>& cars, std::array<int32_t, 8>& places) {
    std::array<int64_t, 8> score{};
    std::array<bool, 8> placed{};  // has a course point
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (!cars[i].considered) continue;
        placed[i] = cars[i].point >= 0;
        if (!placed[i] && cars[i].drivenHere) return false;
        score[i] = RaceScore(cars[i]);
    }
    // Whether car o is ahead of car i.
    const auto ahead = [&](std::size_t o, std::size_t i) {
        if (placed[o] != placed[i]) return placed[o];
        if (score[o] != score[i]) return score[o] > score[i];
        if (cars[o].distanceToNext != cars[i].distanceToNext) return cars[o].distanceToNext < cars[i].distanceToNext;
        // Slot order settles full ties, so the lower slot takes the better place.
        return o < i;
    };
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (!cars[i].considered) continue;
        int32_t place = 0;
        for (std::size_t o = 0; o < cars.size(); ++o)
            if (o != i && cars[o].considered && ahead(o, i)) ++place;
        places[i] = place;
    }
    return true;
}
