#pragma once
// Race positions: each car considered gets a score from its finish, its laps and its course
// point; a car's place is the number of considered cars ahead of it.

#include <array>
#include <cstdint>

struct CRaceStanding {
    bool considered = false;
    bool finished = false;       // finished in an earlier step: its place is kept
    int32_t finishPlace = 0;     // the place it finished in
    bool started = false;        // the lap-progress flag
    int32_t laps = 0;            // line passes
    int32_t point = -1;          // current course point; -1 before the first gate
    float distanceToNext = 0;    // to the next gate's midpoint: the tie-break
};

// The score: (8 - finish place) x 102400 once finished, + 1024 once started, + laps x 1024 +
// the course point.
int64_t RaceScore(const CRaceStanding& car);

// Places of the considered cars: the count of considered cars with a higher score, or an equal
// score and a smaller distance to their next gate (nearer to it is further on), or both equal
// and a lower slot. False (places untouched) when a considered car has no course point yet.
bool ComputeRacePlaces(const std::array<CRaceStanding, 8>& cars, std::array<int32_t, 8>& places);
