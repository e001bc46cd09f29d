// How the courses drive: for each course, eight computer cars run three laps as a race runs them,
// and the report tells, per car, its lap times, the steps it spent in wall contact (and how many of
// those below 10 m/s), and its longest single wall contact; then the remaining-time clock at each
// line pass of the player's grid slot, driven once by the autopilot and once by a player on the
// keys (tests/race/key_driver.h). A figure tool, not a test: run it by hand.
//
//     build/course_report            every course
//     build/course_report 4 7        courses 4 and 7

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/game_random.h"
#include "core/input.h"
#include "tests/race/key_driver.h"
#include "tests/race/racer_field.h"

namespace {

constexpr int kLaps = 3;
constexpr int kMaxSteps = 20 * 60 * 60;
constexpr double kSlowSpeed = 10;  // m/s
// Wall hits closer together than this belong to one contact: a car held against a wall is pushed
// off it and hits it again a few steps later.
constexpr int kContactGap = 30;
// With -v, where each contact longer than this began.
constexpr int kLongContact = 120;
bool g_verbose = false;

// One car's figures over the race.
struct CarFigures {
    int machine = 0;
    int steps = 0;  // until it finished, or the whole run
    int contactSteps = 0, slowContactSteps = 0, longestContact = 0;
    std::vector<int> passes;      // step of each line pass
    std::vector<int> clock;       // remaining frames at each line pass, before its bonus
    bool finished = false, timeOver = false;

    // Contact being followed.
    int contactStart = -1, lastHit = -1, pendingSteps = 0, pendingSlow = 0;
    int remaining = 0;
    int contactGate = -1;
    bool reported = false;
    float contactX = 0, contactZ = 0;
    double contactSpeed = 0;

    void Step(const CCar& car, int step, const CCourseData& course) {
        if (finished) return;
        steps = step + 1;
        const bool hit = std::any_of(car.wallHit.begin(), car.wallHit.end(), [](int32_t h) { return h != 0; });
        const bool slow = car.speed < kSlowSpeed;
        if (hit) {
            if (contactStart >= 0 && step - lastHit <= kContactGap) {
                contactSteps += pendingSteps + 1;
                slowContactSteps += pendingSlow + (slow ? 1 : 0);
            } else {
                contactStart = step;
                reported = false;
                contactSteps += 1;
                slowContactSteps += slow ? 1 : 0;
            }
            if (step - contactStart >= kLongContact && !reported && g_verbose && (reported = true))
                std::printf("    long contact: machine %d from gate %d (%.0f, %.0f) at %.1f m/s, now gate %d at %.1f m/s\n",
                            machine, contactGate, contactX, contactZ, contactSpeed, car.progress.currentGate, car.speed);
            if (step == contactStart) {
                contactGate = car.progress.currentGate;
                contactX = car.position.x;
                contactZ = car.position.z;
                contactSpeed = car.speed;
            }
            lastHit = step;
            pendingSteps = pendingSlow = 0;
            longestContact = std::max(longestContact, step - contactStart + 1);
        } else if (contactStart >= 0) {
            if (step - lastHit > kContactGap) {
                contactStart = -1;
                pendingSteps = pendingSlow = 0;
            } else {
                ++pendingSteps;
                pendingSlow += slow ? 1 : 0;
            }
        }
        // The clock as the player's would run: the time limit, a lap bonus at every pass but the
        // last.
        if (step == 0) remaining = course.timeLimit;
        --remaining;
        if (remaining == 0 && !timeOver && passes.size() < size_t(kLaps + 1)) timeOver = true;
        if (car.progress.validLap) {
            passes.push_back(step);
            clock.push_back(remaining);
            if (passes.size() < size_t(kLaps + 1)) remaining += course.lapBonus;
        }
        if (car.progress.finished) finished = true;
    }

    std::vector<double> LapSeconds() const {
        std::vector<double> laps;
        for (size_t i = 1; i < passes.size(); ++i) laps.push_back((passes[i] - passes[i - 1]) / 60.0);
        return laps;
    }
    double SlowShare() const { return steps ? 100.0 * slowContactSteps / steps : 0; }
};

enum class Slot0 { Computer, Autopilot, Keys };

// One race on the course with slot 0 driven as asked; the figures of all eight cars.
std::array<CarFigures, kRacerCount> Race(int course, Slot0 slot0) {
    GameSrand(1234u + unsigned(course));
    auto field = std::make_unique<race_test::RacerField>();
    std::array<CarFigures, kRacerCount> figures;
    if (!field->SetUp(course, 1, kLaps)) return figures;
    const CCourseData& data = GetCourseData(course);
    CRacer& first = field->racers[0];
    if (slot0 == Slot0::Autopilot) first.SetAutopilot(true);
    if (slot0 == Slot0::Keys) first.GetCar().controlKind = kControlLocal;
    race_test::KeyDriver keys;
    for (int s = 0; s < kRacerCount; ++s) figures[size_t(s)].machine = field->racers[s].MachineType();
    for (int step = 0; step < kMaxSteps; ++step) {
        if (slot0 == Slot0::Keys) keys.Drive(first.GetCar(), data, ControlState());
        field->Step();
        for (int s = 0; s < kRacerCount; ++s) figures[size_t(s)].Step(field->racers[s].GetCar(), step, data);
        if (std::all_of(figures.begin(), figures.end(), [](const CarFigures& f) { return f.finished; })) break;
        if (slot0 != Slot0::Computer && figures[0].finished) break;
    }
    return figures;
}

std::string Seconds(const std::vector<double>& values) {
    std::string out;
    char text[16];
    for (double v : values) {
        std::snprintf(text, sizeof text, "%s%.1f", out.empty() ? "" : " ", v);
        out += text;
    }
    return out.empty() ? "-" : out;
}

std::string Clock(const CarFigures& f) {
    std::vector<double> values;
    for (int frames : f.clock) values.push_back(frames / 60.0);
    return Seconds(values) + (f.finished ? "" : " (did not finish)") + (f.timeOver ? " TIME OVER" : "");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> courses;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-v")
            g_verbose = true;
        else
            courses.push_back(std::atoi(argv[i]));
    }
    if (courses.empty())
        for (int c = 0; c < kCourseCount; ++c) courses.push_back(c);

    std::string summary =
        "course  time/lap/cp bonus (s)  worst slow-contact %  longest contact (s)  laps (s) min-max  finished  "
        "autopilot clock at passes (s)  keys clock at passes (s)\n";
    for (int course : courses) {
        if (course < 0 || course >= kCourseCount) continue;
        const CCourseData& data = GetCourseData(course);
        std::printf("course %d: %zu points, time limit %.0f s, lap bonus %.0f s, checkpoint bonus %.0f s\n", course,
                    data.points.size(), data.timeLimit / 60.0, data.lapBonus / 60.0, data.checkpointBonus / 60.0);
        std::printf("  slot machine  steps  contact  slow-contact (%%)  longest (s)  laps (s)\n");
        const auto field = Race(course, Slot0::Computer);
        double worstShare = 0, longest = 0, fastest = 1e9, slowest = 0;
        int finished = 0;
        for (int s = 0; s < kRacerCount; ++s) {
            const CarFigures& f = field[size_t(s)];
            std::printf("  %4d %7d %6d %8d %8d (%5.2f) %10.2f   %s%s\n", s, f.machine, f.steps, f.contactSteps,
                        f.slowContactSteps, f.SlowShare(), f.longestContact / 60.0, Seconds(f.LapSeconds()).c_str(),
                        f.finished ? "" : "  (did not finish)");
            worstShare = std::max(worstShare, f.SlowShare());
            longest = std::max(longest, f.longestContact / 60.0);
            for (double lap : f.LapSeconds()) {
                fastest = std::min(fastest, lap);
                slowest = std::max(slowest, lap);
            }
            finished += f.finished ? 1 : 0;
        }
        const CarFigures autopilot = Race(course, Slot0::Autopilot)[0];
        const CarFigures keys = Race(course, Slot0::Keys)[0];
        std::printf("  slot 0 on the autopilot: laps %s, clock at the passes %s\n", Seconds(autopilot.LapSeconds()).c_str(),
                    Clock(autopilot).c_str());
        std::printf("  slot 0 on the keys:      laps %s, clock at the passes %s, slow contact %.2f %%, longest %.2f s\n",
                    Seconds(keys.LapSeconds()).c_str(), Clock(keys).c_str(), keys.SlowShare(), keys.longestContact / 60.0);
        char line[512];
        std::snprintf(line, sizeof line, "%6d  %4.0f %4.0f %4.0f  %20.2f  %19.2f  %6.1f-%-6.1f  %6d/8  %-29s  %s\n", course,
                      data.timeLimit / 60.0, data.lapBonus / 60.0, data.checkpointBonus / 60.0, worstShare, longest,
                      fastest, slowest, finished, Clock(autopilot).c_str(), Clock(keys).c_str());
        summary += line;
        std::fflush(stdout);
    }
    std::printf("\n%s", summary.c_str());
    return 0;
}
