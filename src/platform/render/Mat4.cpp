/*
 * Builds, combines and inverts the matrices that place objects in the world and project them to
 * the screen. Element (row, col) sits at m[col * 4 + row], so the translation occupies m[12] to
 * m[14], and a product applies its right-hand factor first. A default Mat4 is the identity, so the
 * builders write just the entries they need, except perspective, which clears the matrix first.
 */
#include "platform/render/Mat4.h"

#include <cmath>

namespace sk {

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::scaling(Vec3 s) {
  Mat4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

// Expects a unit quaternion; another length distorts the matrix. For a quarter turn about y, q =
// (0, 0.7071, 0, 0.7071), at(0, 2) is 1 and at(2, 0) is -1, so +z turns to +x.
Mat4 Mat4::rotation(Quat q) {
  Mat4 r;
  float x = q.x, y = q.y, z = q.z, w = q.w;
  r.at(0, 0) = 1 - 2 * (y * y + z * z);
  r.at(0, 1) = 2 * (x * y - z * w);
  r.at(0, 2) = 2 * (x * z + y * w);
  r.at(1, 0) = 2 * (x * y + z * w);
  r.at(1, 1) = 1 - 2 * (x * x + z * z);
  r.at(1, 2) = 2 * (y * z - x * w);
  r.at(2, 0) = 2 * (x * z - y * w);
  r.at(2, 1) = 2 * (y * z + x * w);
  r.at(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = rotation(q);
  // Multiplying the columns equals rotation * scale, so the scale acts along the object's own axes
  // before it is turned.
  for (int row = 0; row < 3; ++row) {
    r.at(row, 0) *= s.x;
    r.at(row, 1) *= s.y;
    r.at(row, 2) *= s.z;
  }
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.f / std::tan(fovY * kDeg2Rad * 0.5f);
  // The identity's last 1 has to go as well: w must equal the camera-space z, which at(3, 2)
  // supplies.
  r.m = {};
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // n and f must differ. With n = 1 and f = 3 the two entries are 2 and -3, so z = 1 gives (2 - 3)
  // / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2 * f * n / (f - n);
  r.at(3, 2) = 1;
  return r;
}

Mat4 Mat4::orthographic(float halfHeight, float aspect, float n, float f) {
  Mat4 r;
  r.at(0, 0) = 1.f / (halfHeight * aspect);
  r.at(1, 1) = 1.f / halfHeight;
  // Depth is linear here and w stays 1. With n = 1 and f = 3 the entries are 1 and -2, so z = 1
  // maps to -1 and z = 3 to 1.
  r.at(2, 2) = 2.f / (f - n);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rw = 0; rw < 4; ++rw) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(rw, k) * o.at(k, c);
      r.at(rw, c) = s;
    }
  return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::transformDirection(Vec3 d) const {
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Vec3 Mat4::project(Vec3 p, float* wOut) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Stored before the clamp below, so the caller sees the real value; with a perspective matrix it
  // is the depth, zero or negative for points at or behind the camera.
  if (wOut) *wOut = w;
  if (std::fabs(w) < 1e-12f) w = 1e-12f;
  return {x / w, y / w, z / w};
}

float Mat4::determinant3() const {
  return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
         at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
         at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

Mat4 Mat4::transposed() const {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.at(i, j) = at(j, i);
  return r;
}

Mat4 Mat4::inverseAffine() const {
  // Inverse of the 3x3 part, then the translation.
  float det = determinant3();
  // A zero scale on one axis ends here, and so does a tiny uniform one: 1e-7 on each axis gives a
  // determinant of 1e-21.
  if (std::fabs(det) < 1e-20f) return {};
  float id = 1.f / det;
  Mat4 r;
  r.at(0, 0) = (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) * id;
  r.at(0, 1) = (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) * id;
  r.at(0, 2) = (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) * id;
  r.at(1, 0) = (at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2)) * id;
  r.at(1, 1) = (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) * id;
  r.at(1, 2) = (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) * id;
  r.at(2, 0) = (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0)) * id;
  r.at(2, 1) = (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) * id;
  r.at(2, 2) = (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) * id;
  // world = A * local + t turns into local = A' * world - A' * t. r holds A' at this point, so the
  // new translation is the old one taken through it and negated.
  Vec3 t = r.transformDirection(translationPart());
  r.m[12] = -t.x;
  r.m[13] = -t.y;
  r.m[14] = -t.z;
  return r;
}

Mat4 Mat4::inverse() const {
  // Cofactor expansion on the flat array. The formula is the same for row and column order,
  // because the inverse of a transpose is the transpose of the inverse.
  const float* a = m.data();
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // The first column times the first row of the undivided inverse gives the determinant, so four
  // cofactors are reused.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  if (std::fabs(det) < 1e-30f) return {};
  Mat4 r;
  for (int i = 0; i < 16; ++i) r.m[size_t(i)] = inv[i] / det;
  return r;
}

}  // namespace sk
