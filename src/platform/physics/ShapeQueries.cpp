/*
 * Tests one ray against one sphere or box collider, using only the collider's transform and size
 * fields. raycast picks the routine from the collider's kind: the sphere solves a quadratic in
 * world space, while the box turns the ray into its own axes and leaves the rest to slabs, which
 * knows nothing of colliders. The ray's direction must have unit length for the distances to be
 * world units.
 */
#include "platform/physics/ShapeQueries.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

namespace sk::shapes {

namespace {
bool inside(const Collider& c, const Ray& ray, RaycastHit& hit) {
  hit.point = ray.origin;
  hit.normal = -ray.direction;
  hit.distance = 0;
  hit.collider = const_cast<Collider*>(&c);
  return true;
}

bool sphere(const SphereCollider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
  const Transform& t = c.transform();
  Vec3 s = t.lossyScale();
  float r = c.radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  Vec3 center = t.transformPoint(c.center);
  Vec3 m = ray.origin - center;
  // With a unit direction the hit distance d solves d*d + 2*b*d + cc = 0; cc is zero or less when
  // the ray starts on or in the sphere.
  float cc = dot(m, m) - r * r;
  if (cc <= 0) return inside(c, ray, hit);
  float b = dot(m, ray.direction);
  // The start is outside by now, so a positive b means the ray only moves away from the centre.
  if (b > 0) return false;
  float disc = b * b - cc;
  if (disc < 0) return false;
  // The smaller root is the entry. Starting 5 units before the centre of a sphere of radius 1: b =
  // -5, cc = 24, disc = 1, d = 4.
  float d = -b - std::sqrt(disc);
  if (d < 0 || d > maxDistance) return false;
  hit.distance = d;
  hit.point = ray.getPoint(d);
  hit.normal = (hit.point - center).normalized();
  hit.collider = const_cast<SphereCollider*>(&c);
  return true;
}

bool box(const BoxCollider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
  const Transform& t = c.transform();
  Vec3 s = t.lossyScale();
  Quat q = t.rotation();
  Vec3 center = t.transformPoint(c.center);
  Vec3 axes[3] = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
  float half[3] = {c.size.x * 0.5f * std::fabs(s.x), c.size.y * 0.5f * std::fabs(s.y), c.size.z * 0.5f * std::fabs(s.z)};
  Vec3 d = ray.origin - center;
  float o[3], r[3];
  for (int i = 0; i < 3; ++i) {
    o[i] = dot(d, axes[i]);
    r[i] = dot(ray.direction, axes[i]);
  }
  SlabHit entry = slabs(3, o, r, half, maxDistance);
  if (entry.inside) return inside(c, ray, hit);
  if (!entry.hit) return false;
  hit.distance = entry.distance;
  hit.point = ray.getPoint(entry.distance);
  hit.normal = axes[entry.axis] * entry.sign;
  hit.collider = const_cast<BoxCollider*>(&c);
  return true;
}
}  // namespace

SlabHit slabs(int n, const float* o, const float* r, const float* half, float maxDistance) {
  SlabHit s;
  bool in = true;
  for (int i = 0; i < n; ++i) in = in && std::fabs(o[i]) <= half[i];
  if (in) {
    s.hit = s.inside = true;
    return s;
  }
  float tmin = 0, tmax = maxDistance;
  for (int i = 0; i < n; ++i) {
    // A ray parallel to these two faces never crosses them, so it either misses or gets no limit
    // from this axis. This also avoids dividing by nearly zero.
    if (std::fabs(r[i]) < 1e-9f) {
      if (std::fabs(o[i]) > half[i]) return s;
      continue;
    }
    // With o = -5, r = 1 and half = 1 the faces are met at 4 and 6, entering through the negative
    // one. From o = 5 with r = -1 the order is reversed, hence the swap and the positive sign.
    float t1 = (-half[i] - o[i]) / r[i], t2 = (half[i] - o[i]) / r[i], sg = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      sg = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      s.axis = i;
      s.sign = sg;
    }
    tmax = std::min(tmax, t2);
    // The ray leaves one pair of faces, or reaches maxDistance, before it has entered another
    // pair.
    if (tmin > tmax) return s;
  }
  s.hit = s.axis >= 0;
  s.distance = tmin;
  return s;
}

bool raycast(const Collider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
  switch (c.kind()) {
    case Collider::Kind::Sphere: return sphere(static_cast<const SphereCollider&>(c), ray, maxDistance, hit);
    case Collider::Kind::Box: return box(static_cast<const BoxCollider&>(c), ray, maxDistance, hit);
    default: return false;
  }
}

}  // namespace sk::shapes
