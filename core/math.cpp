/*
 * Implements the row-vector matrix and vector math declared in the header: products, transpose,
 * inverse, the translation, scaling, rotation, view and projection builders, and the transforms of
 * points into clip and window space. Most builders start from MatrixIdentity and overwrite only
 * the cells they need, while the perspective and look-at builders fill a zero matrix. Vec3Project
 * chains world, view and projection through MatrixMultiply, then divides by w in
 * Vec3TransformCoord.
 */
#include "core/math.h"

#include <cmath>

float Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }

Vec3 Normalized(const Vec3& v) {
    const float length = Length(v);
    // A zero vector would divide by zero and give NaNs, so it returns {}, which stays zero.
    if (length == 0) return {};
    return {v.x / length, v.y / length, v.z / length};
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of a times column j of b. With row vectors this makes p x (a x b) equal to (p
            // x a) x b, so a applies first.
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

Matrix MatrixInverse(const Matrix& m, float* determinant) {
    // Cofactors through the 2x2 minors of the top two rows (s) and the bottom two rows (c),
    // computed in double so that badly scaled view matrices keep their precision.
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a[i][j] = m.m[i][j];

    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // Laplace expansion in complementary minors: each 2x2 minor of rows 0-1 times the minor of
    // rows 2-3 on the other two columns, e.g. s0 (columns 0, 1) with c5 (columns 2, 3).
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Written before the singularity check, so a caller still sees the 0 or non-finite value that
    // turned the result into the identity.
    if (determinant) *determinant = float(det);
    if (det == 0 || !std::isfinite(det)) return MatrixIdentity();

    // Each r[i][j] is the cofactor of m[j][i] (the adjugate) times 1/det. For example, r[0][1]
    // expands the minor without row 1 and column 0 along row 0, with sign minus. The values are
    // rounded to float only when copied out.
    const double k = 1.0 / det;
    const double r[4][4] = {
        {(a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k, (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k,
         (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k, (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k},
        {(-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k, (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k,
         (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k, (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k},
        {(a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k, (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k,
         (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k, (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k},
        {(-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k, (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k,
         (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k, (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k},
    };
    Matrix out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = float(r[i][j]);
    return out;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix r = MatrixIdentity();
    // A row vector's implicit w of 1 multiplies row 3, so (x, y, z, 1) x M adds (x, y, z).
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix r = MatrixIdentity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

Matrix MatrixRotationX(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    // y' = y c - z s and z' = y s + z c, so angle pi/2 takes (0, 1, 0) to (0, 0, 1).
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    // x' = x c + z s and z' = z c - x s, so angle pi/2 takes (0, 0, 1) to (1, 0, 0).
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationZ(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    // x' = x c - y s and y' = x s + y c, so angle pi/2 takes (1, 0, 0) to (0, 1, 0).
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix MatrixPerspectiveFovRH(float fovY, float aspect, float zNear, float zFar) {
    // yScale is cot(fovY / 2), so a field of pi/2 gives 1.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    Matrix r;
    r.m[0][0] = yScale / aspect;
    r.m[1][1] = yScale;
    // m[2][3] = -1 puts -z into w. Then z = -near gives depth 0 and z = -far gives 1. For example,
    // with near 1 and far 10, z = -1 gives z' = 10/9 - 10/9 = 0.
    r.m[2][2] = zFar / (zNear - zFar);
    r.m[2][3] = -1;
    r.m[3][2] = zNear * zFar / (zNear - zFar);
    return r;
}

Matrix MatrixLookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    // zAxis points from the target to the eye. If eye equals at, or up is parallel to the view
    // direction, Normalized leaves the axes zero.
    const Vec3 zAxis = Normalized(eye - at);
    const Vec3 xAxis = Normalized(Cross(up, zAxis));
    const Vec3 yAxis = Cross(zAxis, xAxis);
    Matrix r;
    const Vec3 axes[3] = {xAxis, yAxis, zAxis};
    // The axes fill the columns, transposing the camera's orientation. Row 3 holds minus each axis
    // dotted with the eye, so the eye maps to the origin.
    for (int c = 0; c < 3; ++c) {
        r.m[0][c] = axes[c].x;
        r.m[1][c] = axes[c].y;
        r.m[2][c] = axes[c].z;
        r.m[3][c] = -Dot(axes[c], eye);
    }
    r.m[3][3] = 1;
    return r;
}

Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix r = MatrixIdentity();
    // x' = 2x/(r - l) + (l + r)/(l - r). With left 0 and right 640, x = 320 gives 1 - 1 = 0, and
    // the ends give -1 and 1. Depth z = near gives 0 and z = far gives 1.
    r.m[0][0] = 2 / (right - left);
    r.m[1][1] = 2 / (top - bottom);
    r.m[2][2] = 1 / (zFar - zNear);
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

Matrix MatrixOrthoOffCenterRH(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix r = MatrixOrthoOffCenterLH(left, right, bottom, top, zNear, zFar);
    // Only the depth scale flips sign, with the offset kept, so z = -near maps to 0 and z = -far
    // maps to 1.
    r.m[2][2] = 1 / (zNear - zFar);
    return r;
}

Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    // Width 800 gives left -400 and right 400.
    return MatrixOrthoOffCenterLH(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
}

Matrix MatrixOrthoRH(float width, float height, float zNear, float zFar) {
    return MatrixOrthoOffCenterRH(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
}

Matrix MatrixTransformation2D(const Vec2& scalingCentre, float scalingRotation, const Vec2& scaling,
                              const Vec2& rotationCentre, float rotation, const Vec2& translation) {
    // Move the scaling centre to the origin, turn the scaling axes onto x and y, scale, turn and
    // move back; then the same for the rotation about its centre; then translate.
    const Matrix toScalingCentre = MatrixTranslation(-scalingCentre.x, -scalingCentre.y, 0);
    const Matrix fromScalingCentre = MatrixTranslation(scalingCentre.x, scalingCentre.y, 0);
    const Matrix scale = MatrixRotationZ(-scalingRotation) * MatrixScaling(scaling.x, scaling.y, 1) *
                         MatrixRotationZ(scalingRotation);
    const Matrix toRotationCentre = MatrixTranslation(-rotationCentre.x, -rotationCentre.y, 0);
    const Matrix fromRotationCentre = MatrixTranslation(rotationCentre.x, rotationCentre.y, 0);
    return toScalingCentre * scale * fromScalingCentre * toRotationCentre * MatrixRotationZ(rotation) *
           fromRotationCentre * MatrixTranslation(translation.x, translation.y, 0);
}

Vec4 Vec3Transform(const Vec3& v, const Matrix& m) {
    Vec4 r;
    // Row 3 is added whole because the point's w is 1.
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    return r;
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
    const Vec4 r = Vec3Transform(v, m);
    // w is 1 for affine matrices. After a perspective projection w is the distance in front of the
    // camera, and w = 0 makes the division give infinities or NaNs.
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
    // Row 3 and column 3 drop out because a direction has w 0.
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vec3 Vec3Project(const Vec3& v, const Viewport& viewport, const Matrix& projection, const Matrix& view,
                 const Matrix& world) {
    // World applies first under the row-vector order.
    const Vec3 clip = Vec3TransformCoord(v, world * view * projection);
    // Clip x from -1 to 1 spans the viewport's width, while y is flipped so clip y 1 is the top.
    // For example, in an 800-wide viewport at x 0, clip x 0 lands at 400.
    return {viewport.x + (1 + clip.x) * viewport.width * 0.5f,
            viewport.y + (1 - clip.y) * viewport.height * 0.5f,
            viewport.minZ + clip.z * (viewport.maxZ - viewport.minZ)};
}
