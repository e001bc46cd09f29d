#pragma once
// The twelve courses. Each is described once as a closed centre line of straights and arcs with
// elevation, banking and surface markers; from that one description the builder makes the
// collision data (ground polygons, fallback ground, walls), the course points, timing values and
// driver tables compiled into the game, and the course's visual and map meshes, so they can never
// disagree.

#include <string>
#include <vector>

#include "content/content.h"
#include "content/image.h"
#include "content/mesh_builder.h"

namespace content {

// One piece of the centre line. A straight has turn 0; an arc turns by `turnDegrees` (positive to
// the left) over `length` world units. Elevation moves smoothly to `endHeight` over the piece.
struct CoursePiece {
    float length = 0;
    float turnDegrees = 0;
    float endHeight = 0;
    float bankDegrees = 0;  // road cross slope, raised on the outside of a turn
    float marker = 0;       // course point marker / surface value of the piece's points
    float widthScale = 1;   // the road's half width over the course's own, blended between pieces
};

struct CourseDescription {
    const char* name;
    float halfWidth;      // road, from the centre line to its edge (times each piece's width scale)
    float runOff;         // fallback ground between the road edge and the wall
    float wallHeight;
    // Pieces in driving order, starting at the origin heading +x. The first piece is the start
    // straight. The two pieces named below are lengthened (or shortened) so the loop closes exactly;
    // with closeB -1 only closeA, along itself; with closeA -1 the pieces close as written.
    std::vector<CoursePiece> pieces;
    int closeA, closeB;
    float startDistance;  // of the start line from the beginning of the first piece
    int boostPiece;       // the computer driver boosts at the start of this piece (-1 none)
    int secondBoostPiece;
    float lateralOffset;  // computer cars' spread across the course
    int courseFlag;
    uint32_t roadColour, runOffColour, wallColour, groundColour;
    // Degrees the whole course is turned about the origin (positive from +x towards +z), so that
    // its course map, drawn at world scale beside the road, stays inside the screen.
    float orientation;
};

// The twelve descriptions, by course index (courses_designs.cpp).
const std::vector<CourseDescription>& CourseDescriptions();

struct CoursePointOut {
    float x, y, z, marker;
};

struct GroundPolygonOut {
    std::vector<V3> corners;  // clockwise seen from above, x right and z up; y on the plane
    float a, b, c, d;
    V3 normal;
};

struct GroundGroupOut {
    std::vector<GroundPolygonOut> polygons;
    float minX, minZ, maxX, maxZ;
};

struct WallOut {
    std::vector<V3> points;  // y = the wall's top
    std::vector<float> bases;  // ground height at each point
    float turnFactor;
};

// Everything made from one description.
struct BuiltCourse {
    std::vector<CoursePointOut> points;  // point 0 is the start line
    std::vector<float> halfWidths;       // road half width at each point
    std::vector<V3> leftEdge, rightEdge, leftWall, rightWall;  // per point, at ground height
    std::vector<GroundGroupOut> ground, fallback;
    std::vector<WallOut> walls;
    int checkpoint;                      // the index of the one checkpoint
    int timeLimit, lapBonus, checkpointBonus, courseFlag;
    std::vector<int> brakeGatesFast, brakeGatesSlow;  // for players of machines 0-10, and of 11-14
    std::vector<int> fastBrakeGates;                  // up to 8
    int boostGate, secondBoostGate;
    float lateralOffset;
    std::vector<int> lookAhead;  // per machine type
    float length;                // of the centre line
    // Gate ranges (first, last) where the course progress skips its moving-backwards test.
    std::vector<std::pair<int, int>> backwardsExceptions;
};

// The gates of course points whose line across the course reaches another part of the course:
// a car there may cross a gate of that other part, and its progress would look like a move
// backwards. As ranges of consecutive gates (first, last); none where every gate stays clear.
std::vector<std::pair<int, int>> BackwardsTestExceptions(const std::vector<CoursePointOut>& points);

BuiltCourse BuildCourse(int index, const CourseDescription& description);
const std::vector<BuiltCourse>& BuiltCourses();

// The C++ source of the course tables (course_tables.cpp).
std::string CourseTablesSource(const std::vector<BuiltCourse>& courses);

// Visual and map model ids of the courses; -1 where a course has none.
int CourseVisualModel(int course);
int CourseMapModel(int course);
// The course whose visual (or map) model this is, or -1.
int CourseOfVisualModel(int modelId);
int CourseOfMapModel(int modelId);
PartAsset CourseVisualPart(int course);
PartAsset CourseMapPart(int course);

// A picture of the course seen from above: fallback and road ground, walls, tunnels (dark), start
// line (white) and checkpoint (yellow).
Image CourseMapImage(const BuiltCourse& course, int size);

}  // namespace content
