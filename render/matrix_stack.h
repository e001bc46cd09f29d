#pragma once
// The global matrix stack that drawers build world matrices on, and the small vector helpers
// they use with it.
//
// 16 row-vector matrices; depth 0 is the base and is never popped. Every operation that combines
// a transform into the top premultiplies it (top = M x top), so the new transform applies in the
// local space of what the top already holds. Main thread only; no operation allocates.

#include <cstdint>

#include "core/math.h"

// Every matrix becomes the identity; depth 0. The main loop calls it once per frame.
void ResetMatrixStack();

// The top matrix; the pointer stays valid, but names another matrix after a push or pop.
Matrix* GetTopMatrix();

// Below depth 15: one deeper, the new top a copy of the old. At depth 15 nothing happens.
void PushMatrix();
// Above depth 0: one shallower. Returns the depth after the call.
int PopMatrix();

void StoreTopMatrix(Matrix& out);
void LoadTopMatrix(const Matrix& in);
void LoadIdentityMatrix();

// top = m x top.
void MultiplyTopMatrix(const Matrix& m);

// top = R x top; angles in radians.
void RotateTopX(float angle);
void RotateTopY(float angle);
void RotateTopZ(float angle);
// top = Rx x Ry x Rz x top.
void RotateTopZYX(float x, float y, float z);
// top = Rz x Rx x Ry x top.
void RotateTopYXZ(float x, float y, float z);

void TranslateTopByVector(const Vec3& v);
void TranslateTop(float x, float y, float z);
void ScaleTop(float x, float y, float z);
void ScaleTopUniform(float s);

// x, y and z of (point, 1) x top; w is dropped without a division.
void TransformPointByTop(Vec3& out, const Vec3& point);

// m = m x R, R a rotation by a 16-bit angle: 65536 units to the turn, 16384 a quarter turn.
void RotateMatrixX16(Matrix& m, int16_t angle);
void RotateMatrixY16(Matrix& m, int16_t angle);

// Normalises v in place and returns its former length. A length not above 0.001 gives (0, 0, 0)
// and returns 0.
float Vec3Normalize(Vec3& v);
float Vec3Length(const Vec3& v);
