// How the courses drive. For each course: eight computer cars run three laps as a race runs them,
// once for each field a player's machine brings (players of machines 1, 9 and 11 between them put
// every machine on the course, under both brake lists), and the report tells, per car, its lap
// times, the steps it spent in wall contact (and how many of those below 10 m/s) and its longest
// single wall contact. Then the player's grid slot is driven by the autopilot and by a player on
// the keys (tests/race/key_driver.h) on each of the fifteen machines, with the remaining-time clock at
// each line pass as the race runs it. A figure tool, not a test: run it by hand.
//
//     build/course_report              every course
//     build/course_report 4 7          courses 4 and 7
//     build/course_report -v 4         and where each long wall contact began
//     build/course_report keys 4       only the key player's laps and clock
//     build/course_report turns        each machine's turn at the keys' lock, by speed

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/game_random.h"
#include "core/input.h"
#include "tests/race/key_driver.h"
#include "tests/race/lock_turn.h"
#include "tests/race/racer_field.h"
#include "tests/race/wall_contact.h"

namespace {

constexpr int kLaps = 3;
constexpr int kMaxSteps = 20 * 60 * 60;
// With -v, where each contact longer than this began.
constexpr int kLongContact = 120;
bool g_verbose = false;

// Players whose fields put every machine on the course: 1 and 9 under the brake list of machines
// 0-10, 11 under that of 11-14.
constexpr int kFieldPlayers[] = {1, 9, 11};
// The machine whose key laps set the clock (kKeyLaps in content/courses.cpp): the slowest-turning
// open from the start. Machines 11-14 turn slower still; the report shows where they run out.
constexpr int kClockMachine = 9;
constexpr int kOpenMachines = 11;  // 0-10, open from the start

// One car's figures over the race.
struct CarFigures {
    int machine = 0;
    race_test::WallContacts walls;  // until it finished, or the whole run
    std::vector<int> passes;  // step of each line pass
    std::vector<int> clock;   // remaining frames at each line pass, before its bonus
    bool finished = false, timeOver = false;
    int remaining = 0;

    // Where the contact being followed began, for -v.
    int contactStart = -1, contactGate = -1;
    bool reported = false;
    float contactX = 0, contactZ = 0;
    double contactSpeed = 0;

    void Step(const CCar& car, int step, const CCourseData& course) {
        if (finished) return;
        walls.Step(car, step);
        if (walls.start != contactStart) {
            contactStart = walls.start;
            reported = false;
            contactGate = car.progress.currentGate;
            contactX = car.position.x;
            contactZ = car.position.z;
            contactSpeed = car.speed;
        }
        if (contactStart >= 0 && step - contactStart >= kLongContact && !reported && g_verbose && (reported = true))
            std::printf("    long contact: machine %d from gate %d (%.0f, %.0f) at %.1f m/s, now gate %d at %.1f m/s\n",
                        machine, contactGate, contactX, contactZ, contactSpeed, car.progress.currentGate, car.speed);
        // The clock as the player's runs: the time limit covers the run from the grid and the
        // first lap; every later pass adds the lap bonus. The car drives on after a time-over, so
        // its laps are known; its clock then runs below zero.
        if (step == 0) remaining = course.timeLimit;
        --remaining;
        if (remaining == 0 && !timeOver) timeOver = true;
        if (car.progress.validLap) {
            passes.push_back(step);
            clock.push_back(remaining);
            if (passes.size() > 1) remaining += course.lapBonus;
        }
        if (car.progress.finished) finished = true;
    }

    std::vector<double> LapSeconds() const {
        std::vector<double> laps;
        for (size_t i = 1; i < passes.size(); ++i) laps.push_back((passes[i] - passes[i - 1]) / 60.0);
        return laps;
    }
};

enum class Slot0 { Computer, Autopilot, Keys };

// One race on the course, the player's machine in slot 0 driven as asked; the figures of all
// eight cars.
std::array<CarFigures, kRacerCount> Race(int course, int player, Slot0 slot0) {
    GameSrand(1234u + unsigned(course));
    auto field = std::make_unique<race_test::RacerField>();
    std::array<CarFigures, kRacerCount> figures;
    if (!field->SetUp(course, 1, kLaps, player)) return figures;
    const CCourseData& data = GetCourseData(course);
    CRacer& first = field->racers[0];
    if (slot0 == Slot0::Autopilot) first.SetAutopilot(true);
    if (slot0 == Slot0::Keys) first.GetCar().controlKind = kControlLocal;
    race_test::KeyDriver keys(first.MachineType());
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
    return Seconds(values) + (f.timeOver ? " TIME OVER" : f.finished ? "" : " (did not finish)");
}

// Each machine's steady turn at the keys' lock, by speed.
void PrintLockTurns() {
    constexpr double kSpeeds[] = {30, 50, 60, 80, 100, 140, 180, 250};  // km/h
    std::printf("turn at the keys' lock: rate of the path (rad/s) / its radius (units), by speed (km/h)\n");
    std::printf("machine");
    for (double kmh : kSpeeds) std::printf(" %11.0f", kmh);
    std::printf("   braking (m/s2)\n");
    for (int machine = 0; machine < kMachineCount; ++machine) {
        std::printf("%7d", machine);
        for (double kmh : kSpeeds) {
            const race_test::LockTurn t = race_test::MeasureLockTurn(machine, kmh / 3.6);
            std::printf("  %4.2f/%4.0f%s", t.rate, t.radius, t.speed < kmh / 3.6 - 2 ? "*" : " ");
        }
        std::printf("   %.0f\n", race_test::MeasureBraking(machine));
    }
    std::printf("(* the car does not hold the speed at the lock)\n");
    std::printf("a road leaning across the way turns every machine at %.4f rad/s per m/s and per unit of the lean's sine\n",
                race_test::MeasureBankTurn());
}

struct CourseSummary {
    double worstShare = 0, longest = 0;
    int finished = 0, cars = 0;
    std::string autopilot;
    // The key player on every machine: each machine's run from the grid to the end of its first
    // lap, and its good lap (the mean of its laps after the first).
    std::array<double, kMachineCount> keyFirst{}, keyLap{};
    int keyTimeOvers = 0, slowTimeOvers = 0;  // of machines 0-10, of 11-14
    double highestClock = 0;  // shown after the bonus of a pass before the last, over the machines
    std::string clock0, clock9, clock11;  // at the passes on machines 0, 9 and 11
};

void ComputerFields(int course, CourseSummary& sum) {
    std::printf("  field of  slot machine  steps  contact  slow-contact (%%)  longest (s)  laps (s)\n");
    for (int player : kFieldPlayers) {
        const auto field = Race(course, player, Slot0::Computer);
        for (int s = 0; s < kRacerCount; ++s) {
            const CarFigures& f = field[size_t(s)];
            std::printf("  %8d %5d %7d %6d %8d %8d (%5.2f) %10.2f   %s%s\n", player, s, f.machine,
                        f.walls.steps, f.walls.contactSteps, f.walls.slowSteps, f.walls.SlowShare(), f.walls.longest / 60.0,
                        Seconds(f.LapSeconds()).c_str(), f.finished ? "" : "  (did not finish)");
            sum.worstShare = std::max(sum.worstShare, f.walls.SlowShare());
            sum.longest = std::max(sum.longest, f.walls.longest / 60.0);
            sum.finished += f.finished ? 1 : 0;
            ++sum.cars;
        }
    }
    const CarFigures autopilot = Race(course, race_test::RacerField::PlayerMachineFor(course), Slot0::Autopilot)[0];
    std::printf("  slot 0 on the autopilot (machine %d): laps %s, clock at the passes %s\n", autopilot.machine,
                Seconds(autopilot.LapSeconds()).c_str(), Clock(autopilot).c_str());
    sum.autopilot = Seconds(autopilot.LapSeconds());
}

void KeyPlayers(int course, CourseSummary& sum) {
    const CCourseData& data = GetCourseData(course);
    for (int machine = 0; machine < kMachineCount; ++machine) {
        const CarFigures keys = Race(course, machine, Slot0::Keys)[0];
        const std::vector<double> laps = keys.LapSeconds();
        std::printf("  keys, machine %2d: laps %-16s clock at the passes %-32s wall contact %.2f %%, slow %.2f %%, longest %.2f s\n",
                    machine, Seconds(laps).c_str(), Clock(keys).c_str(), 100.0 * keys.walls.contactSteps / std::max(1, keys.walls.steps),
                    keys.walls.SlowShare(), keys.walls.longest / 60.0);
        if (keys.timeOver || !keys.finished) ++(machine < kOpenMachines ? sum.keyTimeOvers : sum.slowTimeOvers);
        sum.keyFirst[size_t(machine)] = keys.passes.size() > 1 ? keys.passes[1] / 60.0 : 999;
        sum.keyLap[size_t(machine)] =
            laps.size() > 1 ? std::accumulate(laps.begin() + 1, laps.end(), 0.0) / double(laps.size() - 1) : 999;
        for (size_t pass = 1; pass + 1 < keys.clock.size(); ++pass)
            sum.highestClock = std::max(sum.highestClock, (keys.clock[pass] + data.lapBonus) / 60.0);
        if (machine == 0) sum.clock0 = Clock(keys);
        if (machine == kClockMachine) sum.clock9 = Clock(keys);
        if (machine == 11) sum.clock11 = Clock(keys);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> courses;
    bool keysOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-v")
            g_verbose = true;
        else if (arg == "keys")
            keysOnly = true;
        else if (arg == "turns")
            return PrintLockTurns(), 0;
        else
            courses.push_back(std::atoi(argv[i]));
    }
    if (courses.empty())
        for (int c = 0; c < kCourseCount; ++c) courses.push_back(c);

    std::string summary =
        "course  limit/lap/cp (s)  computers: slow-contact %  longest (s)  finished  autopilot laps (s)  "
        "keys: good lap of machines 0-14 (s)                                                  machine 9 {grid to lap 1, lap}  "
        "time overs 0-10/11-14  highest clock  clock at the passes of machine 0 / 9 / 11 (s)\n";
    for (int course : courses) {
        if (course < 0 || course >= kCourseCount) continue;
        const CCourseData& data = GetCourseData(course);
        std::printf("course %d: %zu points, time limit %.0f s, lap bonus %.0f s, checkpoint bonus %.0f s\n", course,
                    data.points.size(), data.timeLimit / 60.0, data.lapBonus / 60.0, data.checkpointBonus / 60.0);
        CourseSummary sum;
        if (!keysOnly) ComputerFields(course, sum);
        KeyPlayers(course, sum);
        char line[1024];
        std::string laps;
        for (double lap : sum.keyLap) {
            char text[8];
            std::snprintf(text, sizeof text, " %4.1f", lap);
            laps += text;
        }
        std::snprintf(line, sizeof line,
                      "%6d  %5.0f %3.0f %3.0f  %24.2f  %11.2f  %5d/%-2d  %-18s %s  {%.1f, %.1f}  %19d/%-2d  %13.1f  %s / %s / %s\n", course,
                      data.timeLimit / 60.0, data.lapBonus / 60.0, data.checkpointBonus / 60.0, sum.worstShare, sum.longest,
                      sum.finished, sum.cars, sum.autopilot.c_str(), laps.c_str(), sum.keyFirst[kClockMachine], sum.keyLap[kClockMachine], sum.keyTimeOvers, sum.slowTimeOvers,
                      sum.highestClock, sum.clock0.c_str(), sum.clock9.c_str(), sum.clock11.c_str());
        summary += line;
        std::fflush(stdout);
    }
    std::printf("\n%s", summary.c_str());
    return 0;
}
