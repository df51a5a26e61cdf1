// The renderer's small geometry and hashing helpers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/render/gl/GlRendererImpl.h"

namespace sk::glr {

// A point is in view when -w <= x, y, z <= w in clip space, so each plane is the last row of vp
// plus or minus one of the others: left, right, bottom, top, then the two depth planes. A point p
// is inside where dot(n, p) + d >= 0.
Frustum frustumOf(const Mat4& vp) {
  Frustum f;
  auto row = [&](int r) { return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<float, 4> planes[6];
  for (int i = 0; i < 4; ++i) {
    planes[0][size_t(i)] = r3[size_t(i)] + r0[size_t(i)];
    planes[1][size_t(i)] = r3[size_t(i)] - r0[size_t(i)];
    planes[2][size_t(i)] = r3[size_t(i)] + r1[size_t(i)];
    planes[3][size_t(i)] = r3[size_t(i)] - r1[size_t(i)];
    planes[4][size_t(i)] = r3[size_t(i)] + r2[size_t(i)];
    planes[5][size_t(i)] = r3[size_t(i)] - r2[size_t(i)];
  }
  for (int i = 0; i < 6; ++i) {
    Vec3 n{planes[i][0], planes[i][1], planes[i][2]};
    // Normal and offset are divided by the same length, so dot(n, p) + d is a true distance that a
    // radius can be compared with; the floor avoids dividing by zero.
    float len = std::max(n.length(), 1e-9f);
    f.p[i] = {n / len, planes[i][3] / len};
  }
  return f;
}

Bounds transformBounds(const Bounds& b, const Mat4& w) {
  Bounds out;
  if (b.empty) return out;
  Vec3 c = w.transformPoint(b.center()), e = b.extents();
  // Absolute values give the reach of the farthest corner on each axis: extents (3, 1, 1) turned
  // 90 degrees about y become (1, 1, 3). At other angles the box is looser than the shape but
  // still holds it.
  Vec3 we{std::fabs(w.at(0, 0)) * e.x + std::fabs(w.at(0, 1)) * e.y + std::fabs(w.at(0, 2)) * e.z,
          std::fabs(w.at(1, 0)) * e.x + std::fabs(w.at(1, 1)) * e.y + std::fabs(w.at(1, 2)) * e.z,
          std::fabs(w.at(2, 0)) * e.x + std::fabs(w.at(2, 1)) * e.y + std::fabs(w.at(2, 2)) * e.z};
  out.encapsulate(c - we);
  out.encapsulate(c + we);
  return out;
}

std::array<float, 9> normalMatrix(const Mat4& m) {
  Mat4 inv = m.inverseAffine();
  std::array<float, 9> n{};
  // The inverse's transpose, stored column by column, keeps normals perpendicular under uneven
  // scale: a scale of 2 along x gives 0.5 there.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) n[size_t(c * 3 + r)] = inv.at(c, r);
  return n;
}

// The old hash is shifted into the sum, so the order in which values are mixed matters.
uint64_t hashMix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

namespace {
uint64_t hashFloat(uint64_t h, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return hashMix(h, u);
}
uint64_t hashColor(uint64_t h, Color c) { return hashFloat(hashFloat(hashFloat(hashFloat(h, c.r), c.g), c.b), c.a); }
}  // namespace

uint64_t materialHash(const Material& m) {
  uint64_t h = std::hash<std::string>{}(m.texture);
  h = hashColor(h, m.color);
  h = hashColor(h, m.emission);
  h = hashFloat(h, m.shininess);
  // Each flag has its own bit above the blend mode: blend 1 on a double-sided material mixes in
  // 0x101.
  h = hashMix(h, uint64_t(m.blend) | (uint64_t(m.doubleSided) << 8) | (uint64_t(m.unlit) << 9));
  for (auto& [k, v] : m.floats()) h = hashFloat(hashMix(h, std::hash<std::string>{}(k)), v);
  for (auto& [k, v] : m.colors()) h = hashColor(hashMix(h, std::hash<std::string>{}(k)), v);
  return h;
}

}  // namespace sk::glr
