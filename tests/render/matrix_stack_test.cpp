/*
 * These tests exercise a global matrix stack: its depth bounds on push and pop, reset to identity,
 * loading and storing the top, and how each new transform composes with the top. They also cover
 * 16-bit-angle rotations of a free matrix and vector normalising. The stack is shared state, so
 * the fixture resets it before and after each test.
 */
#include "render/matrix_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The check passes when every component is within eps, and on failure it prints both vectors.
testing::AssertionResult Near(const Vec3& got, const Vec3& want, float eps = 1e-4f) {
    if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps && std::fabs(got.z - want.z) <= eps)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected (" << want.x << ", " << want.y << ", " << want.z << "), got ("
                                       << got.x << ", " << got.y << ", " << got.z << ")";
}

// This wraps the out-parameter call so a transformed point can be used in an expression.
Vec3 ThroughTop(const Vec3& p) {
    Vec3 out;
    TransformPointByTop(out, p);
    return out;
}

class MatrixStack : public testing::Test {
protected:
    void SetUp() override { ResetMatrixStack(); }
    void TearDown() override { ResetMatrixStack(); }
};

// Fifteen pushes fill the stack. The sixteenth keeps the same top and depth, and a pop then
// reports the new depth of 14.
TEST_F(MatrixStack, SixteenthPushChangesNothing) {
    // Each level adds 1 to x, so the top's x translation tells its depth.
    for (int i = 0; i < 15; ++i) {
        PushMatrix();
        TranslateTop(1, 0, 0);
    }
    const Matrix* fifteenth = GetTopMatrix();
    PushMatrix();
    EXPECT_EQ(GetTopMatrix(), fifteenth);
    EXPECT_FLOAT_EQ(GetTopMatrix()->m[3][0], 15.0f);
    EXPECT_EQ(PopMatrix(), 14);
    EXPECT_FLOAT_EQ(GetTopMatrix()->m[3][0], 14.0f);
}

TEST_F(MatrixStack, PopAtBaseReturnsZeroAndKeepsTheBase) {
    TranslateTop(3, 0, 0);
    PushMatrix();
    TranslateTop(5, 0, 0);
    // The first pop drops the pushed level and its extra 5. The second, at the base, returns 0 and
    // leaves the base translation of 3.
    EXPECT_EQ(PopMatrix(), 0);
    EXPECT_EQ(PopMatrix(), 0);
    EXPECT_TRUE(Near(ThroughTop({0, 0, 0}), {3, 0, 0}));
}

TEST_F(MatrixStack, ResetEmptiesTheStackToIdentity) {
    TranslateTop(1, 2, 3);
    PushMatrix();
    PushMatrix();
    ResetMatrixStack();
    EXPECT_EQ(PopMatrix(), 0);
    EXPECT_TRUE(Near(ThroughTop({4, 5, 6}), {4, 5, 6}));
}

TEST_F(MatrixStack, LoadStoreAndIdentityReplaceTheTop) {
    const Matrix m = MatrixRotationX(0.5f) * MatrixTranslation(1, 2, 3);
    LoadTopMatrix(m);
    Matrix out;
    StoreTopMatrix(out);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(out.m[i][j], m.m[i][j]) << "element [" << i << "][" << j << "]";
    LoadIdentityMatrix();
    EXPECT_TRUE(Near(ThroughTop({4, 5, 6}), {4, 5, 6}));
}

TEST_F(MatrixStack, NewTransformsApplyInLocalSpace) {
    // top = op x T(1, 2, 3): the operation acts on the point before the translation.
    struct Case {
        const char* name;
        std::function<void()> op;
        Vec3 point, expected;
    };
    // For example, a quarter turn about y maps (1, 0, 0) to (0, 0, -1), and then T(1, 2, 3) gives
    // (1, 2, 2). Scaling by -1 in x sends (1, 1, 1) to (-1, 1, 1), which becomes (0, 3, 4).
    const Case cases[] = {
        {"RotateTopY", [] { RotateTopY(std::acos(-1.0f) / 2); }, {1, 0, 0}, {1, 2, 2}},
        {"RotateTopX", [] { RotateTopX(std::acos(-1.0f) / 2); }, {0, 1, 0}, {1, 2, 4}},
        {"RotateTopZ", [] { RotateTopZ(std::acos(-1.0f) / 2); }, {1, 0, 0}, {1, 3, 3}},
        {"ScaleTop", [] { ScaleTop(2, 3, 4); }, {1, 1, 1}, {3, 5, 7}},
        {"ScaleTopUniform", [] { ScaleTopUniform(2); }, {1, 1, 1}, {3, 4, 5}},
        {"TranslateTop", [] { TranslateTop(1, 1, 1); }, {1, 1, 1}, {3, 4, 5}},
        {"TranslateTopByVector", [] { TranslateTopByVector({1, 1, 1}); }, {1, 1, 1}, {3, 4, 5}},
        {"MultiplyTopMatrix", [] { MultiplyTopMatrix(MatrixScaling(-1, 1, 1)); }, {1, 1, 1}, {0, 3, 4}},
    };
    for (const Case& c : cases) {
        LoadTopMatrix(MatrixTranslation(1, 2, 3));
        c.op();
        EXPECT_TRUE(Near(ThroughTop(c.point), c.expected)) << c.name;
    }
}

TEST_F(MatrixStack, CombinedRotationsComposeInTheirOrder) {
    const float x = 0.3f, y = 0.5f, z = 0.7f;
    const Matrix base = MatrixTranslation(5, 6, 7);
    const Vec3 p{1, 2, 3};
    const Matrix rx = MatrixRotationX(x), ry = MatrixRotationY(y), rz = MatrixRotationZ(z);

    LoadTopMatrix(base);
    RotateTopZYX(x, y, z);
    // With row vectors, the leftmost factor acts first. RotateTopZYX turns about x, then y, then
    // z, before the existing top.
    EXPECT_TRUE(Near(ThroughTop(p), Vec3TransformCoord(p, rx * ry * rz * base))) << "RotateTopZYX";

    LoadTopMatrix(base);
    RotateTopYXZ(x, y, z);
    EXPECT_TRUE(Near(ThroughTop(p), Vec3TransformCoord(p, rz * rx * ry * base))) << "RotateTopYXZ";
}

TEST_F(MatrixStack, TransformPointByTopDropsWWithoutDividing) {
    Matrix m = MatrixIdentity();
    m.m[3][3] = 4;
    LoadTopMatrix(m);
    // A w of 4 would give a quarter of each coordinate if divided, but the point comes back
    // unchanged.
    EXPECT_TRUE(Near(ThroughTop({1, 2, 3}), {1, 2, 3}));
}

TEST(MatrixRotation16, SixteenBitAnglesTurnByTheirFractionOfATurn) {
    struct Case {
        void (*rotate)(Matrix&, int16_t);
        int16_t angle;
        Vec3 point, expected;
    };
    // 16384 is a quarter of 65536, -32768 a half turn and 8192 an eighth, which sends (1, 0, 0) to
    // (0.707, 0, -0.707).
    const Case cases[] = {
        {RotateMatrixX16, 16384, {0, 1, 0}, {0, 0, 1}},   {RotateMatrixX16, -32768, {0, 1, 0}, {0, -1, 0}},
        {RotateMatrixX16, -16384, {0, 1, 0}, {0, 0, -1}}, {RotateMatrixY16, 16384, {1, 0, 0}, {0, 0, -1}},
        {RotateMatrixY16, -32768, {0, 0, 1}, {0, 0, -1}}, {RotateMatrixY16, 8192, {1, 0, 0}, {0.70710678f, 0, -0.70710678f}},
    };
    for (const Case& c : cases) {
        Matrix m = MatrixIdentity();
        c.rotate(m, c.angle);
        EXPECT_TRUE(Near(Vec3TransformCoord(c.point, m), c.expected)) << "angle " << c.angle;
    }

    // The rotation is appended: it acts after what m already holds.
    Matrix moved = MatrixTranslation(5, 0, 0);
    RotateMatrixY16(moved, 16384);
    // The translation first gives (6, 0, 0), and a quarter turn about y then gives (0, 0, -6).
    EXPECT_TRUE(Near(Vec3TransformCoord({1, 0, 0}, moved), {0, 0, -6}));
}

TEST(Vec3Helpers, NormalizeReturnsLengthAndZeroesTinyVectors) {
    struct Case {
        Vec3 v, normalised;
        float length;
    };
    // Vectors of length 0.001 or less are zeroed and report a length of 0, while 0.002 still
    // normalises.
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}, 5},
        {{0, -0.002f, 0}, {0, -1, 0}, 0.002f},
        {{0.0005f, 0, 0}, {0, 0, 0}, 0},
        {{0.001f, 0, 0}, {0, 0, 0}, 0},
        {{0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Vec3 v = c.v;
        EXPECT_FLOAT_EQ(Vec3Normalize(v), c.length) << "v.x " << c.v.x << " v.y " << c.v.y;
        EXPECT_TRUE(Near(v, c.normalised, 1e-6f));
    }
    EXPECT_FLOAT_EQ(Vec3Length({2, 3, 6}), 7.0f);
}

}  // namespace
