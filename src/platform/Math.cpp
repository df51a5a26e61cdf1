/*
 * Holds the longer quaternion work: reading Euler angles back, building a rotation from a viewing
 * direction, blending two rotations and measuring the angle between them.
 */
#include "platform/Math.h"

namespace sk {

Vec3 Quat::eulerAngles() const {
  // Inverse of Y * X * Z.
  Quat q = normalized();
  float sinx = 2.f * (q.w * q.x - q.y * q.z);
  sinx = std::clamp(sinx, -1.f, 1.f);
  float ex, ey, ez;
  // Within about 0.8 degrees of straight up or down, yaw and roll turn about the same axis, so yaw
  // takes both and roll reads 0: euler(90, 30, 10) reads back as (90, 20, 0).
  if (std::fabs(sinx) > 0.9999f) {
    ex = std::copysign(90.f, sinx);
    ey = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinx) * kRad2Deg;
    ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
  }
  return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

Quat Quat::lookRotation(Vec3 f, Vec3 up) {
  f = f.normalized();
  if (f.sqrLength() < 1e-9f) return {};
  Vec3 r = cross(up, f);
  // With up parallel to f the cross product vanishes, so world forward stands in for up.
  if (r.sqrLength() < 1e-9f) r = cross(Vec3::forward(), f);
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix columns r, u, f -> quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch solves for a component that is large enough, keeping the divisor s at about 2 or
  // more. The identity has trace 3, so s is 4 and w is 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b takes the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // Nearly equal rotations would divide by a sine close to 0, so they are blended linearly.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(Quat a, Quat b) {
  // The dot product is the cosine of half the angle, its sign irrelevant; rounding above 1 would
  // make acos return NaN.
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.f * std::acos(std::min(d, 1.f)) * kRad2Deg;
}

}  // namespace sk
