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
    bool drivenHere = true;      // this machine steps it; false for a remote player's car
};

// The score: (8 - finish place) x 102400 once finished, + 1024 once started, + laps x 1024 +
// the course point.
int64_t RaceScore(const CRaceStanding& car);

// Places of the considered cars: the count of considered cars with a higher score, or an equal
// score and a smaller distance to their next gate (nearer to it is further on), or both equal
// and a lower slot. False (places untouched) when a car driven here has no course point yet. A
// remote car without a course point (none sent yet, or what its machine sent named no point of
// this course or was dropped) cannot hold the others up: it ranks behind every car that has one.
bool ComputeRacePlaces(const std::array<CRaceStanding, 8>& cars, std::array<int32_t, 8>& places);
