// Turns a course description into course points, collision data, timing values and driver
// tables.

#include "content/courses.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <stdexcept>

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPointSpacing = 150;   // world units between course points
constexpr float kFallbackMargin = 60;
constexpr double kWallPointAhead = 2;  // fallback ground beyond the walls, for corners pushed past them
constexpr int kSegmentsPerGroup = 8;
constexpr int kBankSmoothing = 4;      // points on each side averaged into the cross slope

// Driver-table assumptions about the machines, measured on their physics: the rate (rad/s) a
// computer car's path turns at when it steers hard, its top speed (m/s) and its braking (m/s2).
// A banked road adds kBankTurn x sin(bank) x speed to every car's turn. Below 100 km/h a computer
// car never brakes. Every computer car reads the brake list of the player's machine, and the
// player's machine picks the field: players of machines 0-10 meet machine 9 at worst, players of
// 11-14 the machines of grip scale 1.
struct MachineClass {
    double turnRate, topSpeed, braking;
};
constexpr MachineClass kFastMachines{0.45, 100, 18};  // 0-8 and 10
constexpr MachineClass kMachine9{0.2, 75, 11};
constexpr MachineClass kGripOneMachines{0.125, 73, 7};  // 11-14
constexpr double kBankTurn = 0.012;
constexpr double kLowestBrakingSpeed = 100 / 3.6;
constexpr double kHoldSpeed = 40;  // m/s
constexpr int kMaxBrakeGatesPerTurn = 24;

// The speed (m/s) at which a machine holds a path of this radius (units) on this bank (radians).
double SafeSpeed(const MachineClass& m, double radius, double bank) {
    const double needed = 10 / radius - kBankTurn * std::sin(bank);  // rad/s per m/s
    return needed <= 0 ? 1e9 : m.turnRate / needed;
}

// The laps of a player on the keys, on the slowest-turning machine open from the start (machine 9),
// in seconds: from the grid to the end of the first lap, and a good lap after it; measured in a
// race with tools/course_report (tests/race/key_driver.h drives). Measure again when a course
// changes.
struct KeyLaps {
    double first, lap;
};
constexpr KeyLaps kKeyLaps[12] = {{63.9, 55.8}, {63.9, 55.8}, {63.9, 55.8}, {62.3, 53.6}, {58.0, 50.4}, {63.3, 55.2},
                                  {63.6, 56.4}, {61.1, 53.2}, {60.8, 53.2}, {64.1, 55.8}, {61.6, 53.3}, {63.4, 56.1}};
// What the clock leaves such a player at each line pass, as a share of a lap.
constexpr double kSpareShare = 0.1;

// How far a gate reaches from its course point across the course (the race builds it so); walls
// must lie inside it. A margin on top finds gates that reach near another part of the course.
constexpr float kGateReach = 300;
constexpr float kReachMargin = 100;

// Ground polygons are grown by this much around their centre, so that neighbours overlap a
// little and rounding in the inside test never leaves a crack along a shared edge.
constexpr float kPolygonOverlap = 0.05f;

// The look-ahead base of the computer driver by course.
constexpr int kLookAhead[12] = {4, 4, 3, 3, 4, 3, 3, 4, 4, 3, 4, 4};

struct PathState {
    double x = 0, z = 0, heading = 0;  // heading: angle of the direction (cos, sin) in x/z
};

// Where the centre line is after t units into a piece that begins at `from`.
PathState Advance(const PathState& from, const CoursePiece& piece, double length, double t) {
    const double turn = double(piece.turnDegrees) * kPi / 180;
    if (turn == 0) return {from.x + std::cos(from.heading) * t, from.z + std::sin(from.heading) * t, from.heading};
    const double k = turn / length;  // signed curvature
    const double h = from.heading + k * t;
    return {from.x + (std::sin(h) - std::sin(from.heading)) / k, from.z + (-std::cos(h) + std::cos(from.heading)) / k, h};
}

struct Sample {
    PathState state;
    int piece;
    double along;  // units into the piece
};

class Path {
public:
    explicit Path(const CourseDescription& d) : pieces_(d.pieces) {
        lengths_.reserve(pieces_.size());
        for (const CoursePiece& p : pieces_) lengths_.push_back(p.length);
        const double totalTurn = std::accumulate(pieces_.begin(), pieces_.end(), 0.0,
                                                 [](double s, const CoursePiece& p) { return s + p.turnDegrees; });
        if (std::fabs(std::fabs(totalTurn) - 360) > 1e-3) throw std::runtime_error(std::string(d.name) + ": turns do not add up to one loop");
        if (d.closeA >= 0) Close(d.closeA, d.closeB, d.name);
        starts_.push_back({});
        for (size_t i = 0; i < pieces_.size(); ++i) starts_.push_back(Advance(starts_.back(), pieces_[i], lengths_[i], lengths_[i]));
        total_ = std::accumulate(lengths_.begin(), lengths_.end(), 0.0);
        if (std::hypot(starts_.back().x, starts_.back().z) > 0.5) throw std::runtime_error(std::string(d.name) + ": the loop is not closed");
    }

    double Total() const { return total_; }
    size_t PieceCount() const { return pieces_.size(); }
    double PieceStart(size_t piece) const { return std::accumulate(lengths_.begin(), lengths_.begin() + long(piece), 0.0); }
    double PieceLength(size_t piece) const { return lengths_[piece]; }

    Sample At(double s) const {
        s = std::fmod(s, total_);
        if (s < 0) s += total_;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            if (s <= lengths_[i] || i + 1 == pieces_.size())
                return {Advance(starts_[i], pieces_[i], lengths_[i], std::min(s, lengths_[i])), int(i), s};
            s -= lengths_[i];
        }
        return {};
    }

private:
    // Lengthens two straights of different direction so that the loop ends where it began.
    void Close(int a, int b, const char* name) {
        PathState end;
        std::vector<double> headings;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            headings.push_back(end.heading);
            end = Advance(end, pieces_[i], lengths_[i], lengths_[i]);
        }
        const auto ia = size_t(a);
        if (b < 0) {
            // One straight, lengthened along itself: the rest of the loop must already meet it.
            if (pieces_.at(ia).turnDegrees != 0) throw std::runtime_error(std::string(name) + ": the closing piece must be a straight");
            const double ax = std::cos(headings[ia]), az = std::sin(headings[ia]);
            const double along = -(end.x * ax + end.z * az), across = -end.x * az + end.z * ax;
            lengths_[ia] += along;
            if (std::fabs(across) > 0.5 || lengths_[ia] < 300)
                throw std::runtime_error(std::string(name) + ": the loop cannot be closed along its straight");
            return;
        }
        const auto ib = size_t(b);
        if (pieces_.at(ia).turnDegrees != 0 || pieces_.at(ib).turnDegrees != 0)
            throw std::runtime_error(std::string(name) + ": closing pieces must be straights");
        const double ax = std::cos(headings[ia]), az = std::sin(headings[ia]);
        const double bx = std::cos(headings[ib]), bz = std::sin(headings[ib]);
        const double det = ax * bz - az * bx;
        if (std::fabs(det) < 0.1) throw std::runtime_error(std::string(name) + ": closing straights are parallel");
        const double gx = -end.x, gz = -end.z;
        const double da = (gx * bz - gz * bx) / det;
        const double db = (ax * gz - az * gx) / det;
        lengths_[ia] += da;
        lengths_[ib] += db;
        if (lengths_[ia] < 300 || lengths_[ib] < 300)
            throw std::runtime_error(std::string(name) + ": the loop cannot be closed (closing straights would change by " +
                                     std::to_string(da) + " and " + std::to_string(db) + ")");
    }

    std::vector<CoursePiece> pieces_;
    std::vector<double> lengths_;
    std::vector<PathState> starts_;
    double total_ = 0;
};

double Smoothstep(double t) { return t * t * (3 - 2 * t); }

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 CrossV(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Twice the signed area in x/z (positive when counter-clockwise with x right and z up).
double SignedArea(const std::vector<V3>& c) {
    double area = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const V3& p = c[i];
        const V3& q = c[(i + 1) % c.size()];
        area += double(p.x) * q.z - double(q.x) * p.z;
    }
    return area;
}

GroundPolygonOut MakePolygon(std::vector<V3> corners) {
    if (SignedArea(corners) > 0) std::reverse(corners.begin(), corners.end());
    V3 n = CrossV(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]));
    if (n.y < 0) n = {-n.x, -n.y, -n.z};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / length, n.y / length, n.z / length};
    const float d = -(n.x * corners[0].x + n.y * corners[0].y + n.z * corners[0].z);
    V3 centre{};
    for (const V3& v : corners) centre = {centre.x + v.x / float(corners.size()), 0, centre.z + v.z / float(corners.size())};
    for (V3& v : corners) {
        const float dx = v.x - centre.x, dz = v.z - centre.z, length = std::sqrt(dx * dx + dz * dz);
        v.x += dx / length * kPolygonOverlap;
        v.z += dz / length * kPolygonOverlap;
        v.y = -(n.x * v.x + n.z * v.z + d) / n.y;
    }
    return {std::move(corners), n.x, n.y, n.z, d, n};
}

bool IsConvexQuad(const std::vector<V3>& c) {
    int sign = 0;
    for (size_t i = 0; i < 4; ++i) {
        const V3 e1 = Sub(c[(i + 1) % 4], c[i]), e2 = Sub(c[(i + 2) % 4], c[(i + 1) % 4]);
        const double cross = double(e1.x) * e2.z - double(e1.z) * e2.x;
        const int s = cross > 1e-3 ? 1 : cross < -1e-3 ? -1 : 0;
        if (s == 0) return false;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

// A ribbon cell a0-a1-b1-b0 as one planar convex quad, or as two triangles.
void AddCell(std::vector<GroundPolygonOut>& out, V3 a0, V3 a1, V3 b1, V3 b0) {
    const std::vector<V3> quad = {a0, a1, b1, b0};
    if (IsConvexQuad(quad)) {
        GroundPolygonOut p = MakePolygon(quad);
        const bool planar = std::all_of(quad.begin(), quad.end(), [&](const V3& v) {
            return std::fabs(p.a * v.x + p.b * v.y + p.c * v.z + p.d) < 0.01f;
        });
        if (planar) {
            out.push_back(std::move(p));
            return;
        }
    }
    out.push_back(MakePolygon({a0, a1, b1}));
    out.push_back(MakePolygon({a0, b1, b0}));
}

std::vector<GroundGroupOut> Group(const std::vector<std::vector<GroundPolygonOut>>& cells) {
    std::vector<GroundGroupOut> groups;
    for (size_t first = 0; first < cells.size(); first += kSegmentsPerGroup) {
        GroundGroupOut g{{}, 1e30f, 1e30f, -1e30f, -1e30f};
        for (size_t i = first; i < std::min(cells.size(), first + kSegmentsPerGroup); ++i)
            for (const GroundPolygonOut& p : cells[i]) {
                for (const V3& v : p.corners) {
                    g.minX = std::min(g.minX, v.x);
                    g.minZ = std::min(g.minZ, v.z);
                    g.maxX = std::max(g.maxX, v.x);
                    g.maxZ = std::max(g.maxZ, v.z);
                }
                g.polygons.push_back(p);
            }
        groups.push_back(std::move(g));
    }
    return groups;
}

// Gates before each turn at which a computer car brakes, from the turn's tightest radius and the
// bank there: enough of them to bring every machine of the field from its top speed down to the
// speed it holds that turn at. A turn that some machine must take near the lowest braking speed
// is braked through, so its cars hold about 100 km/h instead of gaining speed they cannot turn
// with.
std::vector<int> BrakeGates(const std::vector<double>& radius, const std::vector<double>& bank,
                            std::initializer_list<MachineClass> field, std::vector<std::pair<double, int>>* turns) {
    const size_t n = radius.size();
    std::vector<bool> brake(n, false);
    for (size_t i = 0; i < n; ++i) {
        const size_t prev = (i + n - 1) % n;
        const bool turnStarts = radius[i] < 1e8 && !(radius[prev] < 1e8 && radius[prev] <= radius[i] * 1.01);
        if (!turnStarts) continue;
        size_t tightest = i;
        for (size_t j = i; radius[j % n] < 1e8 && j < i + n; ++j)
            if (radius[j % n] < radius[tightest % n]) tightest = j;
        double distance = 0;  // world units
        bool hold = false;
        for (const MachineClass& m : field) {
            const double safe = std::max(kLowestBrakingSpeed, SafeSpeed(m, radius[tightest % n], bank[tightest % n]));
            if (safe < m.topSpeed) distance = std::max(distance, (m.topSpeed * m.topSpeed - safe * safe) / (2 * m.braking) * 10);
            hold = hold || safe < kHoldSpeed;
        }
        if (distance <= 0) continue;
        const int count = std::min(kMaxBrakeGatesPerTurn, int(std::ceil(distance / kPointSpacing)));
        const int firstGate = int((i + n - size_t(count)) % n);
        for (int k = 0; k < count; ++k) brake[(i + n - size_t(count) + size_t(k)) % n] = true;
        if (hold)
            for (size_t j = i; radius[j % n] < 1e8 && j < i + n; ++j) brake[j % n] = true;
        if (turns) turns->push_back({radius[tightest % n], firstGate});
    }
    std::vector<int> gates;
    for (size_t i = 1; i < n; ++i)  // never at the start line
        if (brake[i]) gates.push_back(int(i));
    return gates;
}

}  // namespace

BuiltCourse BuildCourse(int index, const CourseDescription& desc) {
    const Path path(desc);
    const double total = path.Total();
    const int n = int(std::lround(total / kPointSpacing));
    const double spacing = total / n;
    if (desc.startDistance < spacing || desc.startDistance + spacing > path.PieceLength(0))
        throw std::runtime_error(std::string(desc.name) + ": the start line must lie inside the first straight");

    BuiltCourse out{};
    out.length = float(total);
    out.courseFlag = desc.courseFlag;
    out.lateralOffset = desc.lateralOffset;

    // Samples, heights and cross slopes.
    std::vector<Sample> samples;
    std::vector<double> heights, banks, radius;
    for (int i = 0; i < n; ++i) {
        const Sample s = path.At(desc.startDistance + spacing * i);
        const CoursePiece& piece = desc.pieces[size_t(s.piece)];
        const double from = s.piece == 0 ? 0 : desc.pieces[size_t(s.piece) - 1].endHeight;
        const double t = path.PieceLength(size_t(s.piece)) > 0 ? s.along / path.PieceLength(size_t(s.piece)) : 1;
        heights.push_back(from + (piece.endHeight - from) * Smoothstep(std::clamp(t, 0.0, 1.0)));
        const double sign = piece.turnDegrees > 0 ? 1 : piece.turnDegrees < 0 ? -1 : 0;
        banks.push_back(sign * piece.bankDegrees * kPi / 180);
        radius.push_back(piece.turnDegrees == 0 ? 1e9 : path.PieceLength(size_t(s.piece)) / std::fabs(piece.turnDegrees * kPi / 180));
        samples.push_back(s);
    }
    if (desc.pieces.back().endHeight != 0) throw std::runtime_error(std::string(desc.name) + ": must end at height 0");
    const double turn = desc.orientation * kPi / 180;
    for (Sample& s : samples) {
        const double x = s.state.x, z = s.state.z;
        s.state = {x * std::cos(turn) - z * std::sin(turn), x * std::sin(turn) + z * std::cos(turn), s.state.heading + turn};
    }
    // The course lies centred on the world origin, where the course map turns about and the
    // passing objects of the sky are placed.
    double minX = 1e30, maxX = -1e30, minZ = 1e30, maxZ = -1e30;
    for (const Sample& s : samples) {
        minX = std::min(minX, s.state.x);
        maxX = std::max(maxX, s.state.x);
        minZ = std::min(minZ, s.state.z);
        maxZ = std::max(maxZ, s.state.z);
    }
    for (Sample& s : samples) {
        s.state.x -= std::round((minX + maxX) / 2);
        s.state.z -= std::round((minZ + maxZ) / 2);
    }
    std::vector<double> smoothBanks(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int k = -kBankSmoothing; k <= kBankSmoothing; ++k) sum += banks[size_t((i + k + n) % n)];
        smoothBanks[size_t(i)] = sum / (2 * kBankSmoothing + 1);
    }
    // The bank as it helps the turn at each point (negative where it leans the wrong way).
    std::vector<double> turnBanks(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const float turn = desc.pieces[size_t(samples[size_t(i)].piece)].turnDegrees;
        turnBanks[size_t(i)] = turn > 0 ? smoothBanks[size_t(i)] : turn < 0 ? -smoothBanks[size_t(i)] : 0;
    }

    // Course points: the start line at 0, the checkpoint about halfway round, clear of the gates
    // where the backwards test is skipped.
    for (int i = 0; i < n; ++i) {
        const Sample& s = samples[size_t(i)];
        const float marker = i == 0 ? 0.1f : desc.pieces[size_t(s.piece)].marker;
        out.points.push_back({float(s.state.x), float(heights[size_t(i)]), float(s.state.z), marker});
    }
    out.backwardsExceptions = BackwardsTestExceptions(out.points);
    int checkpoint = n / 2;
    for (const auto& [first, last] : out.backwardsExceptions)
        if (checkpoint >= first - 1 && checkpoint <= last + 1) checkpoint = last + 2;
    if (checkpoint >= n - 1) throw std::runtime_error(std::string(desc.name) + ": no place for the checkpoint");
    out.checkpoint = checkpoint;
    out.points[size_t(checkpoint)].marker = 0.5f;

    // Cross sections: the road's height at a lateral offset u (positive to the left) is
    // y - u * tan(bank); beyond the road edge the ground stays level. The half width follows the
    // pieces' width scales, blended like the banks.
    std::vector<V3> leftOuter, rightOuter;
    for (int i = 0; i < n; ++i) {
        double scale = 0;
        for (int k = -kBankSmoothing; k <= kBankSmoothing; ++k)
            scale += desc.pieces[size_t(samples[size_t((i + k + n) % n)].piece)].widthScale;
        const float hw = desc.halfWidth * float(scale / (2 * kBankSmoothing + 1));
        const float wallOffset = hw + desc.runOff, outer = wallOffset + kFallbackMargin;
        if (wallOffset >= kGateReach) throw std::runtime_error(std::string(desc.name) + ": the walls lie beyond the gates' reach");
        const Sample& s = samples[size_t(i)];
        const double nx = -std::sin(s.state.heading), nz = std::cos(s.state.heading);
        const double y = heights[size_t(i)], slope = std::tan(smoothBanks[size_t(i)]);
        // along: units ahead of the point.
        const auto at = [&](double u, double height, double along = 0) {
            return V3{float(s.state.x + nx * u + nz * along), float(height), float(s.state.z + nz * u - nx * along)};
        };
        const double yl = y - hw * slope, yr = y + hw * slope;
        out.leftEdge.push_back(at(hw, yl));
        out.rightEdge.push_back(at(-hw, yr));
        // A wall point lies a little ahead of its course point: the point's gate, square across a
        // straight, would otherwise meet the wall exactly at the point between two edges, where
        // rounding can miss both.
        out.leftWall.push_back(at(wallOffset, yl, kWallPointAhead));
        out.rightWall.push_back(at(-wallOffset, yr, kWallPointAhead));
        leftOuter.push_back(at(outer, yl));
        rightOuter.push_back(at(-outer, yr));
        out.halfWidths.push_back(hw);
    }

    std::vector<std::vector<GroundPolygonOut>> roadCells(static_cast<size_t>(n)), runOffCells(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const size_t a = size_t(i), b = size_t((i + 1) % n);
        AddCell(roadCells[a], out.leftEdge[a], out.leftEdge[b], out.rightEdge[b], out.rightEdge[a]);
        AddCell(runOffCells[a], leftOuter[a], leftOuter[b], out.leftEdge[b], out.leftEdge[a]);
        AddCell(runOffCells[a], out.rightEdge[a], out.rightEdge[b], rightOuter[b], rightOuter[a]);
    }
    out.ground = Group(roadCells);
    out.fallback = Group(runOffCells);

    // Walls: the left one's edges turned a quarter to the right point back onto the road, the
    // right one's turned to the left.
    for (const auto& [points, turn] : {std::pair{&out.leftWall, 1.0f}, std::pair{&out.rightWall, -1.0f}}) {
        WallOut wall{{}, {}, turn};
        for (const V3& p : *points) {
            wall.points.push_back({p.x, p.y + desc.wallHeight, p.z});
            wall.bases.push_back(p.y);
        }
        out.walls.push_back(std::move(wall));
    }

    // The clock, from the key player's laps on the slowest-turning open machine: the time limit
    // covers the run from the grid and the first lap with a tenth of a lap to spare, and every
    // later lap earns a good lap, so that spare stays; a slower driver runs out within a few laps,
    // and a faster machine's spare grows by what it gains a lap. A lap that misses the checkpoint
    // earns half a lap. All within the ranges the race expects.
    const KeyLaps& key = kKeyLaps[index];
    const auto seconds = [](double s, int lowest, int highest) { return std::clamp(int(std::lround(s)), lowest, highest) * 60; };
    out.timeLimit = seconds(key.first + kSpareShare * key.lap, 60, 90);
    out.lapBonus = seconds(key.lap, 30, 60);
    out.checkpointBonus = seconds(key.lap / 2, 20, 45);

    // Driver tables.
    std::vector<std::pair<double, int>> turns;
    out.brakeGatesFast = BrakeGates(radius, turnBanks, {kFastMachines, kMachine9}, nullptr);
    out.brakeGatesSlow = BrakeGates(radius, turnBanks, {kFastMachines, kMachine9, kGripOneMachines}, nullptr);
    BrakeGates(radius, turnBanks, {kFastMachines}, &turns);
    std::sort(turns.begin(), turns.end());
    for (size_t i = 0; i < turns.size() && i < 8; ++i) out.fastBrakeGates.push_back(turns[i].second);
    const auto gateOfPiece = [&](int piece) {
        if (piece < 0) return 999;
        for (int i = 0; i < n; ++i)
            if (samples[size_t(i)].piece == piece && samples[size_t((i + n - 1) % n)].piece != piece) return i;
        return 999;
    };
    out.boostGate = gateOfPiece(desc.boostPiece);
    out.secondBoostGate = gateOfPiece(desc.secondBoostPiece);
    out.lookAhead.assign(15, kLookAhead[index]);
    return out;
}

std::vector<std::pair<int, int>> BackwardsTestExceptions(const std::vector<CoursePointOut>& points) {
    const int n = int(points.size());
    // A gate reaches this far from its point (the start line's farther); it is compared with every
    // stretch of the centre line at least this many points away.
    constexpr float kStartReach = 500;
    constexpr int kNeighbours = 4;
    std::vector<bool> reaches(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const CoursePointOut& p = points[size_t(i)];
        const CoursePointOut& q = points[size_t((i + 1) % n)];
        const double dx = q.x - p.x, dz = q.z - p.z, len = std::hypot(dx, dz);
        const double reach = (i == 0 ? kStartReach : kGateReach) + kReachMargin;
        const double ax = p.x - dz / len * reach, az = p.z + dx / len * reach;
        const double bx = p.x + dz / len * reach, bz = p.z - dx / len * reach;
        for (int j = 0; j < n && !reaches[size_t(i)]; ++j) {
            const int apart = std::min(std::abs(i - j), n - std::abs(i - j));
            if (apart <= kNeighbours) continue;
            const CoursePointOut& u = points[size_t(j)];
            const CoursePointOut& v = points[size_t((j + 1) % n)];
            // The gate segment a-b against the centre-line segment u-v.
            const double d1 = (bx - ax) * (u.z - az) - (bz - az) * (u.x - ax);
            const double d2 = (bx - ax) * (v.z - az) - (bz - az) * (v.x - ax);
            const double d3 = (v.x - u.x) * (az - u.z) - (v.z - u.z) * (ax - u.x);
            const double d4 = (v.x - u.x) * (bz - u.z) - (v.z - u.z) * (bx - u.x);
            reaches[size_t(i)] = d1 * d2 <= 0 && d3 * d4 <= 0;
        }
    }
    std::vector<std::pair<int, int>> ranges;
    for (int i = 0; i < n; ++i) {
        if (!reaches[size_t(i)]) continue;
        if (!ranges.empty() && ranges.back().second == i - 1)
            ranges.back().second = i;
        else
            ranges.push_back({i, i});
    }
    return ranges;
}

const std::vector<BuiltCourse>& BuiltCourses() {
    static const std::vector<BuiltCourse> courses = [] {
        std::vector<BuiltCourse> built;
        const auto& descriptions = CourseDescriptions();
        for (size_t i = 0; i < descriptions.size(); ++i) built.push_back(BuildCourse(int(i), descriptions[i]));
        return built;
    }();
    return courses;
}

}  // namespace content
