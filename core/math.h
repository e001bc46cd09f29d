#pragma once
// Vector and matrix math in the Direct3D convention the game is written in.
//
// Row vectors: a point p is transformed as p x M, so in A x B the transform A applies first.
// Matrices are stored row-major as m[row][column]; the translation sits in row 3. Rotations are
// left-handed (a positive angle turns clockwise when looking from the positive axis towards the
// origin). Projections map the visible depth range to 0..1.

#include <cmath>
#include <numbers>

inline constexpr float kPiF = std::numbers::pi_v<float>;

// An angle brought into -pi..pi.
inline float WrapAngle(float a) { return std::remainder(a, 2 * kPiF); }

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Matrix {
    float m[4][4] = {};
};

// The rectangle of the render target a projection lands in, and its depth range.
struct Viewport {
    float x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

constexpr Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator*(float s, const Vec3& a) { return a * s; }

constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vec3& v);
// v scaled to length 1; a zero vector stays zero.
Vec3 Normalized(const Vec3& v);

constexpr Matrix MatrixIdentity() {
    Matrix r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

// a x b: the transform a first, then b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
inline Matrix operator*(const Matrix& a, const Matrix& b) { return MatrixMultiply(a, b); }

Matrix MatrixTranspose(const Matrix& m);

// The inverse of m. The determinant of m goes to *determinant when given. A singular matrix
// (determinant 0, or not finite) has no inverse: the result is then the identity.
Matrix MatrixInverse(const Matrix& m, float* determinant = nullptr);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);

// Angles in radians.
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);

// Right-handed perspective: the camera looks down -z; fovY is the vertical field of view in radians,
// aspect is width / height. Depth 0 at the near plane, 1 at the far plane.
Matrix MatrixPerspectiveFovRH(float fovY, float aspect, float zNear, float zFar);

// Right-handed view matrix: the eye at the origin looking down -z with up along +y.
Matrix MatrixLookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up);

// Orthographic projections of a width x height box centred on the view axis (LH looks down +z,
// RH down -z), and of an explicit box. Depth 0 at the near plane, 1 at the far plane.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);
Matrix MatrixOrthoRH(float width, float height, float zNear, float zFar);
Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix MatrixOrthoOffCenterRH(float left, float right, float bottom, float top, float zNear, float zFar);

// A 2D transform in the x-y plane: scaling by `scaling` along axes turned by `scalingRotation`
// about `scalingCentre`, then rotation by `rotation` about `rotationCentre`, then translation.
// Zero centres, scaling (1, 1) and zero angles leave the corresponding step out.
Matrix MatrixTransformation2D(const Vec2& scalingCentre, float scalingRotation, const Vec2& scaling,
                              const Vec2& rotationCentre, float rotation, const Vec2& translation);

// (x, y, z, 1) x m, without the division by w.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m);
// (x, y, z, 1) x m divided by its w.
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// (x, y, z, 0) x m: a direction, untouched by the translation.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);

// The window position of a point: world x view x projection, divided by w, then mapped to the
// viewport (x to the right, y downwards, z into minZ..maxZ).
Vec3 Vec3Project(const Vec3& v, const Viewport& viewport, const Matrix& projection, const Matrix& view,
                 const Matrix& world);
