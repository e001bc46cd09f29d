/*
 * Checks the matrix and vector functions against points worked by hand: rotations, product order,
 * inverse and determinant, right- and left-handed projections, look-at, viewport projection and
 * the 2D transformation. Points are row vectors multiplied on the left, so in A * B the transform
 * A acts first. Near compares with a tolerance and prints both values on failure. Apply transforms
 * a point as a coordinate, dividing by w, which the projection tests depend on.
 */
#include "core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A quarter turn, π/2 radians.
constexpr float kQuarter = std::numbers::pi_v<float> / 2;

testing::AssertionResult Near(const Vec3& got, const Vec3& want, float eps = 1e-4f) {
    if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps && std::fabs(got.z - want.z) <= eps)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected (" << want.x << ", " << want.y << ", " << want.z << "), got ("
                                       << got.x << ", " << got.y << ", " << got.z << ")";
}

// Compares all 16 elements and names the first one outside the tolerance.
testing::AssertionResult Near(const Matrix& got, const Matrix& want, float eps = 1e-4f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(got.m[i][j] - want.m[i][j]) > eps)
                return testing::AssertionFailure() << "element [" << i << "][" << j << "]: expected " << want.m[i][j]
                                                   << ", got " << got.m[i][j];
    return testing::AssertionSuccess();
}

Vec3 Apply(const Matrix& m, const Vec3& p) { return Vec3TransformCoord(p, m); }

// A left-handed quarter turn takes +y to +z about X, +x to -z about Y, and +x to +y about Z. The
// element checks pin the layout: for Y, -sin sits in row 0 column 2 and sin sits in row 2 column
// 0.
TEST(Math, RotationsTurnKnownPointsLeftHanded) {
    struct Case {
        const char* name;
        Matrix (*rotation)(float);
        Vec3 point, expected;
    };
    const Case cases[] = {
        {"X", MatrixRotationX, {0, 1, 0}, {0, 0, 1}},  {"X", MatrixRotationX, {0, 0, 1}, {0, -1, 0}},
        {"Y", MatrixRotationY, {1, 0, 0}, {0, 0, -1}}, {"Y", MatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {"Z", MatrixRotationZ, {1, 0, 0}, {0, 1, 0}},  {"Z", MatrixRotationZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(Apply(c.rotation(kQuarter), c.point), c.expected)) << "rotation " << c.name;

    const float a = 0.3f;
    const Matrix y = MatrixRotationY(a);
    EXPECT_FLOAT_EQ(y.m[0][0], std::cos(a));
    EXPECT_FLOAT_EQ(y.m[0][2], -std::sin(a));
    EXPECT_FLOAT_EQ(y.m[2][0], std::sin(a));
}

// move * turn: (1,0,0) first moves to (1,0,5), and the Y quarter turn then gives (5,0,-1). turn *
// move: the turn gives (0,0,-1), and the move then gives (0,0,4). Scaling (1,1,1) gives (2,3,4),
// and translating gives (3,4,5).
TEST(Math, ProductAppliesLeftTransformFirst) {
    const Matrix move = MatrixTranslation(0, 0, 5);
    const Matrix turn = MatrixRotationY(kQuarter);
    EXPECT_TRUE(Near(Apply(move * turn, {1, 0, 0}), {5, 0, -1}));
    EXPECT_TRUE(Near(Apply(turn * move, {1, 0, 0}), {0, 0, 4}));
    EXPECT_TRUE(Near(Apply(MatrixScaling(2, 3, 4) * MatrixTranslation(1, 1, 1), {1, 1, 1}), {3, 4, 5}));
}

// Rotations and translation have determinant 1, so the determinant is the scaling product 2 × 3 ×
// 0.5 = 3. For a pure rotation, the inverse equals the transpose.
TEST(Math, InverseUndoesTheTransformAndReportsTheDeterminant) {
    const Matrix m = MatrixScaling(2, 3, 0.5f) * MatrixRotationX(0.4f) * MatrixRotationY(-1.1f) *
                     MatrixTranslation(100, -20, 400);
    float det = 0;
    const Matrix inverse = MatrixInverse(m, &det);
    EXPECT_NEAR(det, 3.0f, 1e-4f);
    EXPECT_TRUE(Near(m * inverse, MatrixIdentity()));
    EXPECT_TRUE(Near(Apply(inverse, Apply(m, {7, -8, 9})), {7, -8, 9}, 1e-3f));

    const Matrix turn = MatrixRotationZ(0.7f) * MatrixRotationX(0.2f);
    EXPECT_TRUE(Near(MatrixInverse(turn), MatrixTranspose(turn)));
}

// det starts at 5 so the test proves MatrixInverse writes 0. A zero scale or the all-zero matrix
// gives the identity instead of an inverse.
TEST(Math, InverseOfSingularMatrixIsIdentityWithDeterminantZero) {
    float det = 5;
    EXPECT_TRUE(Near(MatrixInverse(MatrixScaling(1, 0, 1), &det), MatrixIdentity()));
    EXPECT_EQ(det, 0.0f);
    EXPECT_TRUE(Near(MatrixInverse(Matrix{}), MatrixIdentity()));
}

// The constant converts 45 degrees to radians. Right-handed view space looks down -z, so z = -5
// (near) maps to depth 0 and z = -45000 (far) to 1. A point on the field-of-view edge at distance
// 100 maps to x = y = 1, and the raw w equals that distance.
TEST(Math, PerspectiveRHMapsNearToZeroFarToOneAndFovToEdges) {
    const float fov = 45 * 0.017453292f;
    const Matrix p = MatrixPerspectiveFovRH(fov, 4.0f / 3.0f, 5, 45000);
    EXPECT_NEAR(Apply(p, {0, 0, -5}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(Apply(p, {0, 0, -45000}).z, 1.0f, 1e-5f);
    const float edge = 100 * std::tan(fov / 2);
    EXPECT_TRUE(Near(Apply(p, {edge * 4 / 3, edge, -100}), {1, 1, Apply(p, {0, 0, -100}).z}));
    EXPECT_FLOAT_EQ(Vec3Transform({0, 0, -100}, p).w, 100.0f);
}

// The eye maps to the origin and the direction toward the target becomes -z, so a target 10 away
// lands at (0,0,-10). Looking down -x from (10,0,0), a step to -z is to the viewer's right, so it
// becomes +x.
TEST(Math, LookAtRHPutsEyeAtOriginLookingDownNegativeZ) {
    struct Case {
        Vec3 eye, at, world, view;
    };
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, -7}, {1, 2, -7}, {0, 0, -10}},
        {{1, 2, 3}, {1, 2, -7}, {2, 2, 3}, {1, 0, 0}},
        {{1, 2, 3}, {1, 2, -7}, {1, 3, 3}, {0, 1, 0}},
        {{10, 0, 0}, {0, 0, 0}, {10, 0, -1}, {1, 0, 0}},  // looking down -x, right is -z
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, -10}},
    };
    for (const Case& c : cases) {
        const Matrix view = MatrixLookAtRH(c.eye, c.at, {0, 1, 0});
        EXPECT_TRUE(Near(Apply(view, c.eye), {0, 0, 0}));
        EXPECT_TRUE(Near(Apply(view, c.world), c.view)) << "eye (" << c.eye.x << ", " << c.eye.y << ", " << c.eye.z << ")";
    }
}

// A width of 1.94 puts the half-width 0.97 at ±1. The off-centre pixel box has top 0 and bottom
// 480, so y flips: pixel (0,0) maps to (-1,1). In the right-handed variant, z = -1 maps to depth
// 1.
TEST(Math, OrthographicProjectionsMapTheBoxToClipSpace) {
    const Matrix rh = MatrixOrthoRH(1.94f, 1.94f, 5, 45000);
    EXPECT_TRUE(Near(Apply(rh, {0.97f, -0.97f, -5}), {1, -1, 0}));
    EXPECT_NEAR(Apply(rh, {0, 0, -45000}).z, 1.0f, 1e-5f);

    const Matrix lh = MatrixOrthoLH(4, 2, 1, 11);
    EXPECT_TRUE(Near(Apply(lh, {2, 1, 1}), {1, 1, 0}));
    EXPECT_TRUE(Near(Apply(lh, {0, 0, 11}), {0, 0, 1}));

    const Matrix pixels = MatrixOrthoOffCenterLH(0, 640, 480, 0, 0, 1);
    EXPECT_TRUE(Near(Apply(pixels, {0, 0, 0}), {-1, 1, 0}));
    EXPECT_TRUE(Near(Apply(pixels, {640, 480, 1}), {1, -1, 1}));
    EXPECT_TRUE(Near(Apply(MatrixOrthoOffCenterRH(0, 640, 480, 0, 0, 1), {320, 240, -1}), {0, 0, 1}));
}

TEST(Math, VectorTransformsTreatWAsTheirKindNeeds) {
    Matrix m = MatrixTranslation(1, 2, 3);
    // The input w of 1 makes the raw w = 1 + 1 = 2, so the translated (3,6,4) divides to (1.5,3,2)
    // in Vec3TransformCoord.
    m.m[2][3] = 1;  // w = z + 1
    const Vec4 raw = Vec3Transform({2, 4, 1}, m);
    EXPECT_TRUE(Near(Vec3{raw.x, raw.y, raw.z}, {3, 6, 4}));
    EXPECT_FLOAT_EQ(raw.w, 2.0f);
    EXPECT_TRUE(Near(Vec3TransformCoord({2, 4, 1}, m), {1.5f, 3, 2}));
    // Vec3TransformNormal ignores the translation row, leaving only the quarter turn.
    EXPECT_TRUE(Near(Vec3TransformNormal({1, 0, 0}, MatrixRotationZ(kQuarter) * MatrixTranslation(9, 9, 9)), {0, 1, 0}));
}

// The world move puts (0,0,95) at view z = -5, the near plane. Its depth therefore maps to MinZ
// 0.5, and the centre maps to the viewport centre (10+320, 20+240). With tan(π/4) = 1, the corner
// at distance 100 lands at the right edge 650 and the top 20.
TEST(Math, ProjectLandsInTheViewport) {
    const Viewport viewport{10, 20, 640, 480, 0.5f, 1};
    const Matrix projection = MatrixPerspectiveFovRH(kQuarter, 640.0f / 480.0f, 5, 45000);
    const Matrix view = MatrixLookAtRH({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    const Matrix world = MatrixTranslation(0, 0, -100);
    EXPECT_TRUE(Near(Vec3Project({0, 0, 95}, viewport, projection, view, world), {330, 260, 0.5f}));
    // The top-right corner of the view at distance 100.
    const Vec3 corner = Vec3Project({100 * 640.0f / 480.0f, 100, 0}, viewport, projection, view, world);
    EXPECT_NEAR(corner.x, 650, 1e-2f);
    EXPECT_NEAR(corner.y, 20, 1e-2f);
}

// Point (1,1) scales to (2,3). It then turns a quarter about (1,0): the offset (1,3) becomes
// (-3,1), giving (-2,1). Translating by (100,50) gives (98,51).
TEST(Math, Transformation2DScalesThenRotatesAboutItsCentreThenTranslates) {
    const Matrix m = MatrixTransformation2D({0, 0}, 0, {2, 3}, {1, 0}, kQuarter, {100, 50});
    EXPECT_TRUE(Near(Apply(m, {1, 1, 0}), {98, 51, 0}));

    // Scaling along the turned axes about its own centre: a quarter turn makes x-scaling act on y.
    const Matrix turnedScale = MatrixTransformation2D({1, 1}, kQuarter, {2, 1}, {0, 0}, 0, {0, 0});
    // Offset (0,1) from the scaling centre lies on the turned x axis, so its scale of 2 gives
    // (1,3). Offset (1,0) lies on the turned y axis, whose scale is 1, so the point stays put.
    EXPECT_TRUE(Near(Apply(turnedScale, {1, 2, 0}), {1, 3, 0}));
    EXPECT_TRUE(Near(Apply(turnedScale, {2, 1, 0}), {2, 1, 0}));

    EXPECT_TRUE(Near(MatrixTransformation2D({0, 0}, 0, {1, 1}, {0, 0}, 0, {0, 0}), MatrixIdentity()));
}

TEST(Math, VectorHelpers) {
    EXPECT_TRUE(Near(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}));
    EXPECT_FLOAT_EQ(Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_FLOAT_EQ(Length({3, 0, 4}), 5.0f);
    EXPECT_TRUE(Near(Normalized({3, 0, 4}), {0.6f, 0, 0.8f}));
    // Normalizing a zero vector gives zero rather than dividing by zero.
    EXPECT_TRUE(Near(Normalized({0, 0, 0}), {0, 0, 0}));
}

}  // namespace
