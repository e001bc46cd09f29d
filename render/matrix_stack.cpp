/*
 * Keeps sixteen matrices and a depth in file-level state; every top operation reads and writes
 * g_stack[g_depth], and those that combine go through Premultiply so each new transform applies
 * before those already on the top. Push copies the top one deeper, so a caller can add transforms
 * and pop back to the saved matrix.
 */
#include "render/matrix_stack.h"

#include <array>

namespace {

constexpr int kStackSize = 16;

// Starts as identities so the stack is usable before the first ResetMatrixStack.
std::array<Matrix, kStackSize> g_stack = [] {
    std::array<Matrix, kStackSize> stack;
    stack.fill(MatrixIdentity());
    return stack;
}();
int g_depth = 0;

Matrix& Top() { return g_stack[g_depth]; }

void Premultiply(const Matrix& m) { Top() = m * Top(); }

// 32768 units are pi radians: 16384 gives pi/2 and -32768 gives -pi.
float Angle16ToRadians(int16_t angle) { return float(angle) * 3.1415927f / 32768.0f; }

}  // namespace

void ResetMatrixStack() {
    g_stack.fill(MatrixIdentity());
    g_depth = 0;
}

Matrix* GetTopMatrix() { return &Top(); }

void PushMatrix() {
    if (g_depth >= kStackSize - 1) return;
    g_stack[g_depth + 1] = g_stack[g_depth];
    ++g_depth;
}

int PopMatrix() {
    if (g_depth > 0) --g_depth;
    return g_depth;
}

void StoreTopMatrix(Matrix& out) { out = Top(); }
void LoadTopMatrix(const Matrix& in) { Top() = in; }
void LoadIdentityMatrix() { Top() = MatrixIdentity(); }

void MultiplyTopMatrix(const Matrix& m) { Premultiply(m); }

void RotateTopX(float angle) { Premultiply(MatrixRotationX(angle)); }
void RotateTopY(float angle) { Premultiply(MatrixRotationY(angle)); }
void RotateTopZ(float angle) { Premultiply(MatrixRotationZ(angle)); }

void RotateTopZYX(float x, float y, float z) {
    // Called in reverse of the product order because each call premultiplies: Z, applied first,
    // ends rightmost.
    RotateTopZ(z);
    RotateTopY(y);
    RotateTopX(x);
}

void RotateTopYXZ(float x, float y, float z) {
    RotateTopY(y);
    RotateTopX(x);
    RotateTopZ(z);
}

void TranslateTopByVector(const Vec3& v) { TranslateTop(v.x, v.y, v.z); }
void TranslateTop(float x, float y, float z) { Premultiply(MatrixTranslation(x, y, z)); }
void ScaleTop(float x, float y, float z) { Premultiply(MatrixScaling(x, y, z)); }
void ScaleTopUniform(float s) { ScaleTop(s, s, s); }

void TransformPointByTop(Vec3& out, const Vec3& point) {
    const Vec4 r = Vec3Transform(point, Top());
    out = {r.x, r.y, r.z};
}

// These postmultiply the given matrix, unlike the stack operations, so with row vectors the
// rotation applies after m's own transform.
void RotateMatrixX16(Matrix& m, int16_t angle) { m = m * MatrixRotationX(Angle16ToRadians(angle)); }
void RotateMatrixY16(Matrix& m, int16_t angle) { m = m * MatrixRotationY(Angle16ToRadians(angle)); }

float Vec3Normalize(Vec3& v) {
    const float length = Length(v);
    // A negated test, so a NaN length also gives the zero vector.
    if (!(length > 0.001f)) {
        v = {};
        return 0;
    }
    v = {v.x / length, v.y / length, v.z / length};
    return length;
}

float Vec3Length(const Vec3& v) { return Length(v); }
