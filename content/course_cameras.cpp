// The replay director's cameras, designed from a built course. The lap is cut into zones where
// the course line turns, runs straight or enters a tunnel; each zone gets a few cameras of
// different kinds placed by its walls, above its highest road and clear of every other stretch
// of road, framed for the distances at which they film the car. Record 0 films the grid during
// the countdown and the start line on every lap (the first few points after the line are in no
// zone).

#include "content/course_cameras.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "race/course_cameras.h"
#include "race/course_data.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A car films at about this speed (world units a step, about 300 km/h); zone times and pans
// are estimated with it.
constexpr double kUnitsPerStep = 14;
// The director cuts to a car shot for this many steps whenever the car enters a new zone, so the
// zone's camera is taken about this far into the zone.
constexpr double kInterludeSteps = 62;
constexpr int kStartGapPoints = 6;  // after the start line, filmed by record 0
constexpr int kMinZonePoints = 14;
constexpr int kMaxZonePoints = 28;
constexpr double kTurnDegreesPerPoint = 1.0;  // smoothed turn above which a point is in a turn
constexpr int kMaxRecords = 70;

// A following camera drifts fully from this distance to the car's path on, less nearer.
constexpr double kFullDriftDistance = 800;
constexpr double kMinDriftWeight = 0.2;
// Screen heights in world units that the cameras frame at their typical distance.
constexpr double kFrameTracked = 300;
// The roadside scenery stands clear of the course's widest wall offset plus this margin (the
// fallback ground's), up to this height above the road; sight lines stay inside that strip or
// above it. Grid cells of the strip, in world units.
constexpr double kFallbackMargin = 60;
constexpr double kTallestScenery = 1000;
constexpr double kCorridorCell = 50;
// Cameras beyond a wall stand this far from it: the roadside scenery keeps clear of a strip about
// twice as wide.
constexpr double kBeyondWall = 60;
constexpr double kMaxFixedFov = 60;  // a wider fixed camera shows the car too small
constexpr double kMinFixedFov = 15;
constexpr double kNearCar = 300;     // a fixed camera may lose the car as it passes this near
constexpr double kFrameMargin = 1.15;
// The cars run at about these multiples of the estimated speed (slow machines in tight turns to
// fast ones on the straights).
constexpr double kSlowest = 0.5, kFastest = 1.4;
constexpr double kAspect = 4.0 / 3.0;
constexpr double kCraneDrop = 0.3;   // share of its height a crane comes down over its pan
// A following camera may lose the car behind walls for at most this share of what it films;
// otherwise it is raised, and dropped when that does not help.
constexpr double kMaxHiddenShare = 0.05;
constexpr double kRaiseStep = 40;
constexpr int kRaiseTries = 5;

enum class Kind { Straight, Left, Right, Tunnel };

struct Run {
    int first, last;
    Kind kind;
    int Length() const { return last - first + 1; }
};

struct D3 {
    double x = 0, y = 0, z = 0;
};

D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length(D3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 Unit(D3 a) { return a * (1 / std::max(Length(a), 1e-9)); }
V3 ToV3(D3 a) { return {float(a.x), float(a.y), float(a.z)}; }

double Degrees(double radians) { return radians * 180 / kPi; }

// The vertical field of view that shows `frame` units at distance d.
double FovFor(double frame, double d) { return Degrees(2 * std::atan(frame / 2 / std::max(d, 1.0))); }

class Designer {
public:
    explicit Designer(const BuiltCourse& c) : c_(c), n_(int(c.points.size())) {
        if (n_ < 4 * kMinZonePoints) throw std::runtime_error("course too short for director zones");
        spacing_ = c.length / n_;
        for (int i = 0; i < n_; ++i) {
            const D3 prev = Point(i - 1), next = Point(i + 1);
            D3 t{next.x - prev.x, 0, next.z - prev.z};
            t = t * (1 / Length(t));
            tangent_.push_back(t);
            const D3 p = Point(i);
            wallLeft_.push_back(std::hypot(c.leftWall[size_t(i)].x - p.x, c.leftWall[size_t(i)].z - p.z));
            wallRight_.push_back(std::hypot(c.rightWall[size_t(i)].x - p.x, c.rightWall[size_t(i)].z - p.z));
            double top = 0;
            for (const WallOut& w : c.walls)
                if (size_t(i) < w.points.size()) top = std::max(top, double(w.points[size_t(i)].y) - p.y);
            wallTop_.push_back(top);
        }
        BuildCorridor();
    }

    CourseCamerasOut Design() {
        CourseCamerasOut out;
        out.records.push_back(StartCamera());
        const std::vector<Run> zones = Zones();
        for (size_t z = 0; z < zones.size(); ++z) {
            const Run& zone = zones[z];
            CameraZoneOut row{zone.first, z + 1 == zones.size() ? 999 : zone.last, {}};
            for (const CameraRecordOut& camera : CamerasFor(zone, SideFor(zones, z))) {
                row.entries.push_back(int(out.records.size()));
                out.records.push_back(camera);
            }
            if (row.entries.empty() || row.entries.size() > size_t(kMaxZoneEntries))
                throw std::runtime_error("a director zone needs 1 to 8 cameras");
            out.zones.push_back(std::move(row));
        }
        if (out.records.size() > size_t(kMaxRecords)) throw std::runtime_error("too many director cameras");
        return out;
    }

private:
    int Wrap(int i) const { return ((i % n_) + n_) % n_; }
    D3 Point(int i) const {
        const CoursePointOut& p = c_.points[size_t(Wrap(i))];
        return {p.x, p.y, p.z};
    }
    D3 Left(int i) const {
        const D3& t = tangent_[size_t(Wrap(i))];
        return {-t.z, 0, t.x};
    }
    double WallOffset(int i, int side) const { return side > 0 ? wallLeft_[size_t(Wrap(i))] : wallRight_[size_t(Wrap(i))]; }
    // The ground height at the foot of the wall on that side (a banked road is higher outside).
    double WallBase(int i, int side) const { return (side > 0 ? c_.leftWall : c_.rightWall)[size_t(Wrap(i))].y; }
    bool Tunnel(int i) const { return c_.points[size_t(Wrap(i))].marker == kMarkerTunnel; }

    // Signed turn at point i in degrees per point (positive to the left), averaged over five points.
    double Turn(int i) const {
        double sum = 0;
        for (int k = i - 2; k <= i + 2; ++k) {
            const D3 a = Point(k) - Point(k - 1), b = Point(k + 1) - Point(k);
            sum += std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z);
        }
        return Degrees(sum / 5);
    }

    Kind KindAt(int i) const {
        if (Tunnel(i)) return Kind::Tunnel;
        const double turn = Turn(i);
        return turn > kTurnDegreesPerPoint ? Kind::Left : turn < -kTurnDegreesPerPoint ? Kind::Right : Kind::Straight;
    }

    // Runs of one kind from the end of the start gap to the last point; short runs merge into
    // their shorter neighbour (a tunnel wins, otherwise the longer part's kind), long ones split.
    std::vector<Run> Zones() const {
        std::vector<Run> runs;
        for (int i = kStartGapPoints; i < n_; ++i) {
            const Kind kind = KindAt(i);
            if (!runs.empty() && runs.back().kind == kind) runs.back().last = i;
            else runs.push_back({i, i, kind});
        }
        while (runs.size() > 1) {
            const auto shortest = std::min_element(runs.begin(), runs.end(),
                                                   [](const Run& a, const Run& b) { return a.Length() < b.Length(); });
            if (shortest->Length() >= kMinZonePoints) break;
            const size_t i = size_t(shortest - runs.begin());
            size_t j;
            if (i == 0) j = 1;
            else if (i + 1 == runs.size()) j = i - 1;
            else j = runs[i - 1].Length() <= runs[i + 1].Length() ? i - 1 : i + 1;
            const size_t lo = std::min(i, j), hi = std::max(i, j);
            Run merged{runs[lo].first, runs[hi].last, runs[i].Length() > runs[j].Length() ? runs[i].kind : runs[j].kind};
            if (runs[i].kind == Kind::Tunnel || runs[j].kind == Kind::Tunnel) merged.kind = Kind::Tunnel;
            runs[lo] = merged;
            runs.erase(runs.begin() + long(hi));
        }
        std::vector<Run> zones;
        for (const Run& r : runs) {
            const int parts = (r.Length() + kMaxZonePoints - 1) / kMaxZonePoints;
            for (int k = 0; k < parts; ++k)
                zones.push_back({r.first + r.Length() * k / parts, r.first + r.Length() * (k + 1) / parts - 1, r.kind});
        }
        return zones;
    }

    // The side (+1 left, -1 right) a zone's main cameras stand on: the outside of a turn; on a
    // straight, the outside of the next turn, where the cars run wide into it.
    int SideFor(const std::vector<Run>& zones, size_t z) const {
        for (size_t k = z; k < zones.size() + z; ++k) {
            const Kind kind = zones[k % zones.size()].kind;
            if (kind == Kind::Left) return -1;
            if (kind == Kind::Right) return 1;
        }
        return z % 2 ? 1 : -1;
    }

    // Where a camera stands: beside course point i, `lateral` from the centre line towards `side`,
    // `height` above `base`.
    D3 Beside(int i, int side, double lateral, double base, double height) const {
        D3 p = Point(i) + Left(i) * (side * lateral);
        p.y = base + height;
        return p;
    }

    // True when x/z lies outside every wall by `margin` (not above any stretch of the course).
    bool ClearOfCourse(const D3& e, double margin) const {
        for (int i = 0; i < n_; ++i)
            if (SegmentDistance(e, Point(i), Point(i + 1)) < std::max(wallLeft_[size_t(i)], wallRight_[size_t(i)]) + margin)
                return false;
        return true;
    }


    // The strip along the course that the roadside scenery leaves free: within the widest wall
    // offset plus the fallback margin of the centre line, on a grid of kCorridorCell.
    void BuildCorridor() {
        corridor_ = *std::max_element(wallLeft_.begin(), wallLeft_.end());
        corridor_ = std::max(corridor_, *std::max_element(wallRight_.begin(), wallRight_.end())) + kFallbackMargin;
        double minX = 1e30, minZ = 1e30, maxX = -1e30, maxZ = -1e30;
        for (int i = 0; i < n_; ++i) {
            minX = std::min(minX, Point(i).x);
            maxX = std::max(maxX, Point(i).x);
            minZ = std::min(minZ, Point(i).z);
            maxZ = std::max(maxZ, Point(i).z);
        }
        gridX_ = minX - corridor_ - kCorridorCell;
        gridZ_ = minZ - corridor_ - kCorridorCell;
        columns_ = int((maxX - gridX_ + corridor_) / kCorridorCell) + 2;
        rows_ = int((maxZ - gridZ_ + corridor_) / kCorridorCell) + 2;
        free_.assign(size_t(columns_) * size_t(rows_), 0);
        for (int i = 0; i < n_; ++i) {
            const D3 a = Point(i), b = Point(i + 1);
            const int c0 = int((std::min(a.x, b.x) - corridor_ - gridX_) / kCorridorCell);
            const int c1 = int((std::max(a.x, b.x) + corridor_ - gridX_) / kCorridorCell) + 1;
            const int r0 = int((std::min(a.z, b.z) - corridor_ - gridZ_) / kCorridorCell);
            const int r1 = int((std::max(a.z, b.z) + corridor_ - gridZ_) / kCorridorCell) + 1;
            for (int r = std::max(0, r0); r <= std::min(rows_ - 1, r1); ++r)
                for (int c = std::max(0, c0); c <= std::min(columns_ - 1, c1); ++c) {
                    const D3 centre{gridX_ + (c + 0.5) * kCorridorCell, 0, gridZ_ + (r + 0.5) * kCorridorCell};
                    if (SegmentDistance(centre, a, b) <= corridor_) free_[size_t(r) * size_t(columns_) + size_t(c)] = 1;
                }
        }
    }

    static double SegmentDistance(const D3& e, const D3& a, const D3& b) {
        const double vx = b.x - a.x, vz = b.z - a.z, length2 = vx * vx + vz * vz;
        const double t = length2 > 0 ? std::clamp(((e.x - a.x) * vx + (e.z - a.z) * vz) / length2, 0.0, 1.0) : 0;
        return std::hypot(e.x - (a.x + t * vx), e.z - (a.z + t * vz));
    }

    bool InCorridor(double x, double z) const {
        const int c = int(std::floor((x - gridX_) / kCorridorCell)), r = int(std::floor((z - gridZ_) / kCorridorCell));
        return c >= 0 && r >= 0 && c < columns_ && r < rows_ && free_[size_t(r) * size_t(columns_) + size_t(c)];
    }

    // True when the sight line from the eye to the car at point i leaves the free strip along the
    // course low enough to meet the roadside scenery, passes below the top of a wall it crosses,
    // or reaches a tunnel point from outside the tunnel's walls.
    bool Hidden(const D3& eye, int i) const {
        const D3 car = Point(i) + D3{0, 8, 0};
        const double dx = car.x - eye.x, dz = car.z - eye.z;
        const int samples = int(std::hypot(dx, dz) / (kCorridorCell / 2)) + 1;
        for (int k = 0; k <= samples; ++k) {
            const D3 at = eye + (car - eye) * (double(k) / samples);
            if (!InCorridor(at.x, at.z) && at.y < car.y + kTallestScenery) return true;
        }
        for (const WallOut& w : c_.walls) {
            const size_t n = w.points.size();
            for (size_t k = 0; k < n; ++k) {
                const V3& a = w.points[k];
                const V3& b = w.points[(k + 1) % n];
                const double ex = b.x - a.x, ez = b.z - a.z;
                const double den = ex * dz - ez * dx;
                if (std::fabs(den) < 1e-9) continue;
                const double t = (ex * (a.z - eye.z) - ez * (a.x - eye.x)) / den;  // along the sight line
                const double u = (dx * (a.z - eye.z) - dz * (a.x - eye.x)) / den;  // along the wall edge
                if (t < 0 || t > 1 || u < 0 || u > 1) continue;
                if (Tunnel(i)) return true;
                if (eye.y + (car.y - eye.y) * t < a.y + (b.y - a.y) * u) return true;
            }
        }
        return false;
    }

    double HiddenShare(const D3& eye, int first, int last) const {
        int hidden = 0;
        for (int i = first; i <= last; ++i) hidden += Hidden(eye, i);
        return double(hidden) / (last - first + 1);
    }

    // Raises a following camera until it sees the car over the walls; false when it never does.
    bool SeesTheCar(CameraRecordOut& r, int first, int last) const {
        for (int t = 0; t <= kRaiseTries; ++t) {
            const D3 start{r.eyeStart.x, r.eyeStart.y, r.eyeStart.z}, end{r.eyeEnd.x, r.eyeEnd.y, r.eyeEnd.z};
            if (std::max(HiddenShare(start, first, last), HiddenShare(end, first, last)) <= kMaxHiddenShare) return true;
            if (Tunnel(first) || Tunnel(last)) return false;
            r.eyeStart.y += float(kRaiseStep);
            r.eyeEnd.y += float(kRaiseStep);
        }
        return false;
    }

    double HighestRoad(int first, int last) const {
        double y = -1e30;
        for (int i = first; i <= last; ++i) y = std::max({y, Point(i).y, WallBase(i, 1), WallBase(i, -1)});
        return y;
    }

    // The car's course points while the zone's camera films (after the interlude).
    int FilmedFrom(const Run& zone) const {
        const int skip = int(std::ceil(kInterludeSteps * kUnitsPerStep / spacing_));
        return std::min(zone.first + skip, zone.last - 2);
    }
    int StepsOver(int first, int last) const { return std::max(30, int(std::lround((last - first) * spacing_ / kUnitsPerStep))); }

    // The median distance from an eye to the car's path over points first..last.
    double MedianDistance(const D3& eye, int first, int last) const {
        std::vector<double> d;
        for (int i = first; i <= last; ++i) d.push_back(Length(Point(i) + D3{0, 5, 0} - eye));
        std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
        return d[d.size() / 2];
    }

    CameraRecordOut Tracking(int shot, const D3& eyeStart, const D3& eyeEnd, int first, int last) const {
        const D3 mid = (eyeStart + eyeEnd) * 0.5;
        const double d = MedianDistance(mid, first, last);
        double fov = FovFor(kFrameTracked, d);
        if (shot == kShotPlacedZoom) fov /= PlacedZoomFactor(float(d));
        const D3 look = Point((first + last) / 2);
        const int pan = Length(eyeEnd - eyeStart) < 1 ? 0 : StepsOver(first, last);
        // The drift moves the look-at point by up to about 30 units: calm it where the car comes near.
        double nearest = 1e30;
        for (int i = first; i <= last; ++i) nearest = std::min(nearest, Length(Point(i) - mid));
        const double drift = std::clamp(nearest / kFullDriftDistance, kMinDriftWeight, 1.0);
        return {ToV3(eyeStart), ToV3(eyeEnd), ToV3(look), ToV3(look), pan, float(std::clamp(fov, 8.0, 70.0)), float(drift), shot};
    }

    // tan of the half vertical field of view that shows the car at point i, anywhere across the
    // road, in a 4:3 picture seen from eye towards look; places within kNearCar of the eye, where
    // the car may pass out of the picture, do not count; huge when one is behind the eye.
    double Need(const D3& eye, const D3& look, int i) const {
        const D3 f = Unit(look - eye);
        const D3 r = Unit(Cross(f, {0, 1, 0})), u = Cross(r, f);
        double need = 0;
        const V3& left = c_.leftEdge[size_t(Wrap(i))];
        const V3& right = c_.rightEdge[size_t(Wrap(i))];
        for (const D3& at : {Point(i), D3{left.x, left.y, left.z}, D3{right.x, right.y, right.z}}) {
            const D3 d = at + D3{0, 5, 0} - eye;
            if (Length(d) < kNearCar) continue;
            const double z = Dot(d, f);
            if (z < 1) return 1e9;
            need = std::max({need, std::fabs(Dot(d, u)) / z, std::fabs(Dot(d, r)) / z / kAspect});
        }
        return need;
    }

    // The look-at point in the middle of what a camera at eye sees of the car's points.
    D3 AimAt(const D3& eye, int first, int last) const {
        D3 sum;
        std::vector<double> distances;
        for (int i = first; i <= last; ++i) {
            const D3 d = Point(i) + D3{0, 5, 0} - eye;
            sum = sum + Unit(d);
            distances.push_back(Length(d));
        }
        std::nth_element(distances.begin(), distances.begin() + long(distances.size() / 2), distances.end());
        return eye + Unit(sum) * distances[distances.size() / 2];
    }

    // The share of a pan of `steps` at which a car that entered the zone at `zoneFirst` (an
    // interlude before the camera is taken) reaches point i at `speed` times the estimated speed.
    double PanShareAt(int zoneFirst, int i, double speed, int steps) const {
        return ((i - zoneFirst) * spacing_ / (kUnitsPerStep * speed) - kInterludeSteps) / steps;
    }

    // The vertical field of view (degrees) that keeps the car in the picture of a camera panning
    // eye and look over `steps`, whenever the car is at a point of the zone after the camera was
    // taken, at any speed from kSlowest to kFastest times the estimate.
    double FovPanned(const D3& e0, const D3& e1, const D3& l0, const D3& l1, int zoneFirst, int last, int steps) const {
        double need = 0;
        for (int i = zoneFirst; i <= last; ++i) {
            const double early = PanShareAt(zoneFirst, i, kFastest, steps), late = PanShareAt(zoneFirst, i, kSlowest, steps);
            if (late < 0) continue;  // passed during the interlude
            for (int k = 0; k <= 4; ++k) {
                const double x = std::clamp(early + (late - early) * k / 4, 0.0, 1.0);
                need = std::max(need, Need(e0 + (e1 - e0) * x, l0 + (l1 - l0) * x, i));
            }
        }
        return Degrees(2 * std::atan(need * kFrameMargin));
    }

    // A camera that does not follow the car: a crane coming down while its look-at point pans along
    // the zone (or holds its middle), placed and aimed where the narrowest picture keeps the car in
    // it at any speed the cars come. Nothing where no place does in kMaxFixedFov.
    bool FixedCamera(int zoneFirst, int from, int last, double high, double wall, CameraRecordOut& out) const {
        const int steps = StepsOver(from, last);
        const int third = std::max(1, (last - from) / 3);
        double best = kMaxFixedFov;
        bool found = false;
        for (int at : {zoneFirst - 3, zoneFirst, (zoneFirst + last) / 2, last, last + 3})
            for (int side : {1, -1})
                for (double height : {2 * wall + 100, 350.0, 600.0}) {
                        D3 start;
                        if (!Outside(at, side, high, height, start)) continue;
                        const D3 end = start - D3{0, height * kCraneDrop, 0};
                        const D3 middle = (start + end) * 0.5;
                        if (std::max(HiddenShare(start, from, last), HiddenShare(end, from, last)) > kMaxHiddenShare) continue;
                        const D3 held = AimAt(middle, zoneFirst, last);
                        const D3 early = AimAt(start, from, from + third), late = AimAt(end, last - third, last);
                        for (const auto& [l0, l1] : {std::pair{held, held}, std::pair{early, late}}) {
                            const double fov = FovPanned(start, end, l0, l1, zoneFirst, last, steps);
                            if (fov >= best) continue;
                            best = fov;
                            found = true;
                            out = {ToV3(start), ToV3(end), ToV3(l0), ToV3(l1), steps, float(std::max(fov, kMinFixedFov)), 0.0f,
                                   kShotPlacedFixed};
                        }
                    }
        return found;
    }

    // Low by the road, just inside the wall, under a tunnel roof.
    D3 Trackside(int i, int side, double height) const {
        const double h = Tunnel(i) ? std::min(height, wallTop_[size_t(Wrap(i))] - 10) : height;
        return Beside(i, side, WallOffset(i, side) - 12, WallBase(i, side), h);
    }

    // Just beyond the wall, in the strip that the roadside scenery leaves free, `height` above
    // `base`; nothing where that strip lies over another stretch of the course.
    bool Outside(int i, int side, double base, double height, D3& eye) const {
        eye = Beside(i, side, WallOffset(i, side) + kBeyondWall, base, height);
        return ClearOfCourse(eye, kBeyondWall - 20);
    }

    std::vector<CameraRecordOut> CamerasFor(const Run& zone, int side) const {
        const int from = FilmedFrom(zone), to = zone.last;
        const double high = HighestRoad(zone.first, zone.last);
        const double wall = *std::max_element(wallTop_.begin(), wallTop_.end());
        std::vector<CameraRecordOut> cameras;
        D3 a, b;
        switch (zone.kind) {
        case Kind::Tunnel:
            // At the far end looking back up the tunnel; and beside the road on the other side.
            cameras.push_back(Tracking(kShotPlacedZoom, Trackside(to - 1, side, 18), Trackside(to - 1, side, 18), from, to));
            a = Trackside(from + (to - from) / 3, -side, 14);
            cameras.push_back(Tracking(kShotPlaced, a, a, from, to));
            break;
        case Kind::Straight:
            // At the end of the straight looking back at the car coming, rising a little.
            cameras.push_back(Tracking(kShotPlacedZoom, Trackside(to - 1, side, 20), Trackside(to - 1, side, 40), from, to));
            // Alongside: the eye travels with the car beyond the far wall.
            if (Outside(from, -side, high, 2 * wall + 70, a) && Outside(to - 2, -side, high, 2 * wall + 70, b))
                cameras.push_back(Tracking(kShotPlaced, a, b + (a - b) * 0.3, from, to));
            break;
        case Kind::Left:
        case Kind::Right: {
            const int outside = zone.kind == Kind::Left ? -1 : 1;
            const int mid = (from + to) / 2;
            // On the outside at the apex, by the wall.
            cameras.push_back(Tracking(kShotPlaced, Trackside(mid - 1, outside, 20), Trackside(mid + 1, outside, 20), from, to));
            // High on the inside of the turn, zooming with the distance.
            if (Outside(mid, -outside, high, 2 * wall + 100, a)) cameras.push_back(Tracking(kShotPlacedZoom, a, a, from, to));
            break;
        }
        }
        CameraRecordOut fixed;
        if (zone.kind != Kind::Tunnel && FixedCamera(zone.first, from, to, high, wall, fixed)) cameras.push_back(fixed);
        std::vector<CameraRecordOut> seen;
        for (CameraRecordOut& r : cameras)
            if (r.shotType == kShotPlacedFixed || SeesTheCar(r, from, to)) seen.push_back(r);
        if (seen.empty()) throw std::runtime_error("no director camera sees the car at course points " + std::to_string(from) +
                                                   "-" + std::to_string(to));
        return seen;
    }

    // Record 0: over the grid during the countdown, coming down to beside the start line, where it
    // films the cars crossing the line on every lap.
    CameraRecordOut StartCamera() const {
        const int gridMiddle = -int(std::lround(1900 / spacing_));
        D3 start, end;
        for (int side : {1, -1})
            if (Outside(gridMiddle, side, Point(gridMiddle).y, 320, start) && Outside(3, side, Point(3).y, 70, end)) {
                const D3 look = Point(0) + D3{0, 5, 0};
                return {ToV3(start), ToV3(end), ToV3(look), ToV3(look), 300, 30.0f, 0.5f, kShotPlaced};
            }
        throw std::runtime_error("no place for the start camera");
    }

    const BuiltCourse& c_;
    int n_;
    double corridor_ = 0, gridX_ = 0, gridZ_ = 0;
    int columns_ = 0, rows_ = 0;
    std::vector<uint8_t> free_;  // grid cells within the corridor
    double spacing_ = 0;
    std::vector<D3> tangent_;
    std::vector<double> wallLeft_, wallRight_, wallTop_;
};

}  // namespace

CourseCamerasOut DesignCourseCameras(const BuiltCourse& course) {
    if (course.courseFlag == 1) return {};
    return Designer(course).Design();
}

namespace {

// The shortest float literal that reads back to the same float.
std::string FloatLiteral(float v) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v);
    std::string s(text, error == std::errc() ? end : text);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

std::string VectorLiteral(const V3& v) {
    return "{" + FloatLiteral(v.x) + ", " + FloatLiteral(v.y) + ", " + FloatLiteral(v.z) + "}";
}

}  // namespace

std::string CourseCamerasSource(const std::vector<BuiltCourse>& courses) {
    std::string out =
        "// Generated by content_builder from content/course_cameras*: do not edit.\n#include \"race/course_cameras.h\"\n"
        "#include \"race/course_data.h\"\n\nnamespace {\n\n";
    std::string rows;
    for (size_t c = 0; c < courses.size(); ++c) {
        const CourseCamerasOut cameras = DesignCourseCameras(courses[c]);
        if (cameras.records.empty()) {
            rows += "    {},\n";
            continue;
        }
        const std::string k = "kC" + std::to_string(c);
        out += "constexpr CCameraRecord " + k + "Cameras[] = {\n";
        for (const CameraRecordOut& r : cameras.records)
            out += "    {" + VectorLiteral(r.eyeStart) + ", " + VectorLiteral(r.eyeEnd) + ", " + VectorLiteral(r.lookStart) + ", " +
                   VectorLiteral(r.lookEnd) + ", " + std::to_string(r.panLength) + ", " + FloatLiteral(r.fieldOfView) + ", " +
                   FloatLiteral(r.driftWeight) + ", " + std::to_string(r.shotType) + "},\n";
        out += "};\nconstexpr CCameraZone " + k + "Zones[] = {\n";
        for (const CameraZoneOut& z : cameras.zones) {
            out += "    {" + std::to_string(z.from) + ", " + std::to_string(z.to) + ", {{";
            for (int i = 0; i < kMaxZoneEntries; ++i)
                out += (i ? ", " : "") + std::to_string(i < int(z.entries.size()) ? z.entries[size_t(i)] : 0);
            out += "}}, " + std::to_string(z.entries.size()) + "},\n";
        }
        out += "};\n\n";
        rows += "    {" + k + "Cameras, " + k + "Zones},\n";
    }
    out += "// records (eye start, eye end, look start, look end, pan, field of view, drift weight, shot) and\n"
           "// zones (from, to, entries, entry count) of each course\n"
           "constexpr CCourseCameras kCameras[kCourseCount] = {\n" + rows + "};\n\n";
    out += "}  // namespace\n\n"
           "const CCourseCameras& GetCourseCameras(int course) { return kCameras[size_t(ValidCourse(course))]; }\n";
    return out;
}

}  // namespace content
