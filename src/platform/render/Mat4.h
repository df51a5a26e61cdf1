// 4x4 matrices for the renderer and cameras, column-major as GL reads them. Points are
// columns: world = M * local. The camera space is the world's own convention (+x right, +y up,
// +z forward, left-handed), so projections map +z into the screen.
#pragma once
#include <array>

#include "platform/Math.h"

namespace sk {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[size_t(col * 4 + row)]; }
  float at(int row, int col) const { return m[size_t(col * 4 + row)]; }
  const float* data() const { return m.data(); }

  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 scaling(Vec3 s);
  static Mat4 rotation(Quat q);
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  // Vertical field of view in degrees; depth maps near..far to -1..1.
  static Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
  // halfHeight is the orthographic size: half the visible height in world units.
  static Mat4 orthographic(float halfHeight, float aspect, float nearClip, float farClip);

  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;      // affine part only
  Vec3 transformDirection(Vec3 d) const;  // no translation
  // Full projective transform, dividing by w; w is returned through `wOut` when given.
  Vec3 project(Vec3 p, float* wOut = nullptr) const;
  Vec3 translationPart() const { return {m[12], m[13], m[14]}; }
  float determinant3() const;  // sign tells whether the matrix mirrors
  Mat4 inverse() const;        // general inverse; identity when singular
  Mat4 inverseAffine() const;  // faster when the last row is 0 0 0 1
  Mat4 transposed() const;
};

}  // namespace sk
