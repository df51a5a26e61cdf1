// Small vector and quaternion set in the world's convention: +z along the road, +x across,
// +y up, left-handed; a positive yaw turns +z towards +x. Euler angles are degrees applied
// Z, then X, then Y, and read back in [0, 360).
#pragma once
#include <algorithm>
#include <cmath>

namespace sk {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vec3&) const = default;
  // Index 0 is x and 1 is y; every other index gives z, with no range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float sqrLength() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(sqrLength()); }
  // A vector no longer than 1e-6 gives zero instead of a division by almost nothing.
  // Quat::lookRotation depends on this to recognise a missing direction.
  Vec3 normalized() const {
    float l = length();
    return l > 1e-6f ? *this / l : Vec3{};
  }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};
inline Vec3 operator*(float s, Vec3 v) { return v * s; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: cross(up, forward) is right, and swapped it is -right.
// Quat::lookRotation builds its axes on this.
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is held to 0..1, so the result never runs past either end.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  return a + (b - a) * t;
}

// The default is opaque white.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};
inline Color lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A rotation, with the identity as default. The operations below expect unit length, which the
// constructor does not enforce.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static Quat identity() { return {}; }
  // Uses half the angle, since rotating a vector applies the quaternion twice. 90 degrees about up
  // gives about (0, 0.707, 0, 0.707), which turns forward into right. The axis may have any length
  // above the limit of normalized.
  static Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Z first, then X, then Y.
  static Quat euler(float ex, float ey, float ez) {
    return angleAxis(ey, Vec3::up()) * angleAxis(ex, Vec3::right()) * angleAxis(ez, Vec3::forward());
  }
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
  // In a * b the right-hand rotation b acts first, so a parent's rotation goes on the left and a
  // local one on the right.
  Quat operator*(Quat q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Gives the same result as q * v * inverse(q) with two cross products. It holds for unit
  // quaternions only; another length would distort the vector.
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.f;
    return v + t * w + cross(u, t);
  }
  // Compares components exactly, so q and -q differ here although they turn vectors alike;
  // angleBetween treats them as equal.
  bool operator==(const Quat&) const = default;
  // The conjugate, which is the inverse only at unit length.
  Quat inverse() const { return {-x, -y, -z, w}; }
  // A quaternion of almost no length becomes the identity, so the result can be used as a
  // rotation.
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  Vec3 eulerAngles() const;
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  static Quat slerp(Quat a, Quat b, float t);
};
float angleBetween(Quat a, Quat b);

// fmod keeps the sign, so -90 becomes 270 through the added turn. A tiny negative such as
// -0.000001 rounds to exactly 360 when the turn is added, and the last check brings it back to 0,
// keeping 360 itself out of the range.
inline float wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  if (a >= 360.f) a = 0.f;
  return a;
}
inline float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float lerpf(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// Lands exactly on the target once it is within maxDelta, so repeated calls settle without
// overshooting: from 2 towards 5 in steps of 2 gives 4, then 5. maxDelta should not be negative,
// as that moves away from the target.
inline float moveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}

}  // namespace sk
