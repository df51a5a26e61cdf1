/*
 * Keeps a list of enabled 2D colliders and answers rays and point tests against it with its own
 * geometry, without a physics world. Enabling adds a collider to the list, and disabling or
 * destroying removes it; the Physics2D queries walk the list, filter by engine, state and layer,
 * then ask each remaining shape. Shapes are read from the current transform, so moving an object
 * needs no update call. The last three functions are separate helpers for 3D bounds.
 */
#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/ShapeQueries.h"

namespace sk {

namespace {
// One list serves all engines in the process, which is why the queries compare engine().
std::vector<Collider2D*>& live() {
  static std::vector<Collider2D*> v;
  return v;
}
// A layer outside 0 to 31 has no bit and passes any mask. Layer 3 passes mask 8, since 8 >> 3
// leaves the lowest bit set.
bool inMask(int layer, int mask) { return layer < 0 || layer > 31 || ((unsigned(mask) >> unsigned(layer)) & 1u); }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }
float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 unit(Vec2 v) {
  float l = v.length();
  // A vector too short to normalise becomes +x, which avoids dividing by zero.
  return l > 1e-9f ? v * (1 / l) : Vec2{1, 0};
}
// The start point inside a shape: a hit right there, facing the ray.
bool startInside(Vec2 origin, Vec2 dir, const Collider2D* c, RaycastHit2D& hit) {
  hit.point = origin;
  hit.normal = {-dir.x, -dir.y};
  hit.distance = 0;
  hit.collider = const_cast<Collider2D*>(c);
  return true;
}
}  // namespace

const std::vector<Collider2D*>& Collider2D::all() { return live(); }
void Collider2D::onEnable() {
  if (std::find(live().begin(), live().end(), this) == live().end()) live().push_back(this);
}
void Collider2D::onDisable() { std::erase(live(), this); }
// Covers destruction without a prior onDisable, which would leave a dangling pointer in the list;
// erasing an absent entry does nothing.
Collider2D::~Collider2D() { std::erase(live(), this); }

Vec2 Collider2D::worldCenter() const { return xy(transform().transformPoint({offset.x, offset.y, 0})); }

// ---- circle ----

SK_REGISTER_COMPONENT(CircleCollider2D)

void CircleCollider2D::describe(Fields<CircleCollider2D>& f) {
  f.field("radius", &CircleCollider2D::radius);
  describeCollider(f);
}

float CircleCollider2D::worldRadius() const {
  Vec3 s = transform().lossyScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

Bounds CircleCollider2D::bounds() const {
  Vec2 c = worldCenter();
  float r = worldRadius(), z = transform().position().z;
  Bounds b;
  b.encapsulate({c.x - r, c.y - r, z - 0.5f});
  b.encapsulate({c.x + r, c.y + r, z + 0.5f});
  return b;
}

bool CircleCollider2D::overlapPoint(Vec2 p) const {
  float r = worldRadius();
  Vec2 d = p - worldCenter();
  return dot2(d, d) <= r * r;
}

bool CircleCollider2D::raycast(Vec2 origin, Vec2 dir, float maxDistance, RaycastHit2D& hit) const {
  dir = unit(dir);
  Vec2 c = worldCenter();
  float r = worldRadius();
  Vec2 m = origin - c;
  // With a unit dir the hit solves t*t + 2*b*t + cc = 0. From (-3, 0) along +x at a circle of
  // radius 1 on the origin, cc = 8, b = -3, disc = 1, and the nearer root is t = 2.
  float cc = dot2(m, m) - r * r;
  if (cc <= 0) return startInside(origin, dir, this, hit);
  float b = dot2(m, dir);
  if (b > 0) return false;  // outside and pointing away
  float disc = b * b - cc;
  if (disc < 0) return false;
  float t = -b - std::sqrt(disc);
  if (t < 0 || t > maxDistance) return false;
  hit.distance = t;
  hit.point = origin + dir * t;
  hit.normal = unit(hit.point - c);
  hit.collider = const_cast<CircleCollider2D*>(this);
  return true;
}

// ---- box ----

SK_REGISTER_COMPONENT(BoxCollider2D)

void BoxCollider2D::describe(Fields<BoxCollider2D>& f) {
  f.field("size", &BoxCollider2D::size);
  describeCollider(f);
}

void BoxCollider2D::frame(Vec2& c, Vec2& u, Vec2& v, float& hu, float& hv) const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  c = worldCenter();
  // Only the x axis is projected onto the plane; v is built at a right angle to it, so the box
  // stays a rectangle even when the object is tilted.
  u = unit(xy(t.rotation() * Vec3::right()));
  v = Vec2{-u.y, u.x};
  hu = size.x * 0.5f * std::fabs(s.x);
  hv = size.y * 0.5f * std::fabs(s.y);
}

Bounds BoxCollider2D::bounds() const {
  Vec2 c, u, v;
  float hu, hv;
  frame(c, u, v, hu, hv);
  // Half extents of the upright box around a turned one: at 45 degrees with hu = hv = 1, both come
  // to about 1.41.
  float ex = std::fabs(u.x) * hu + std::fabs(v.x) * hv, ey = std::fabs(u.y) * hu + std::fabs(v.y) * hv;
  float z = transform().position().z;
  Bounds b;
  b.encapsulate({c.x - ex, c.y - ey, z - 0.5f});
  b.encapsulate({c.x + ex, c.y + ey, z + 0.5f});
  return b;
}

bool BoxCollider2D::overlapPoint(Vec2 p) const {
  Vec2 c, u, v;
  float hu, hv;
  frame(c, u, v, hu, hv);
  Vec2 d = p - c;
  return std::fabs(dot2(d, u)) <= hu && std::fabs(dot2(d, v)) <= hv;
}

bool BoxCollider2D::raycast(Vec2 origin, Vec2 dir, float maxDistance, RaycastHit2D& hit) const {
  dir = unit(dir);
  Vec2 c, u, v;
  float hu, hv;
  frame(c, u, v, hu, hv);
  Vec2 d = origin - c;
  // In the box's own axes this is a test against an upright box centred on zero. u and v are unit
  // length and perpendicular, so distances along the ray are unchanged.
  float o[2] = {dot2(d, u), dot2(d, v)}, r[2] = {dot2(dir, u), dot2(dir, v)}, h[2] = {hu, hv};
  shapes::SlabHit entry = shapes::slabs(2, o, r, h, maxDistance);
  if (entry.inside) return startInside(origin, dir, this, hit);
  if (!entry.hit) return false;
  hit.distance = entry.distance;
  hit.point = origin + dir * entry.distance;
  hit.normal = (entry.axis == 0 ? u : v) * entry.sign;
  hit.collider = const_cast<BoxCollider2D*>(this);
  return true;
}

// ---- queries ----

int Physics2D::raycastAll(const Engine& e, Vec2 origin, Vec2 direction, float distance, int layerMask,
                          std::vector<RaycastHit2D>& out) {
  out.clear();
  for (Collider2D* c : Collider2D::all()) {
    if (&c->engine() != &e || !c->isActiveAndEnabled() || c->gameObject().destroying()) continue;
    if (!inMask(c->gameObject().layer, layerMask)) continue;
    RaycastHit2D h;
    if (c->raycast(origin, direction, distance, h)) out.push_back(h);
  }
  // Nearest first; hits at equal distance keep their list order.
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
  return int(out.size());
}

Collider2D* Physics2D::overlapPoint(const Engine& e, Vec2 point, int layerMask) {
  for (Collider2D* c : Collider2D::all()) {
    if (&c->engine() != &e || !c->isActiveAndEnabled() || c->gameObject().destroying()) continue;
    // The first match in list order wins, whatever its depth.
    if (inMask(c->gameObject().layer, layerMask) && c->overlapPoint(point)) return c;
  }
  return nullptr;
}

bool intersects(const Bounds& a, const Bounds& b) {
  if (a.empty || b.empty) return false;
  // Boxes that only touch still intersect, such as 0 to 1 and 1 to 2 on an axis; one separated
  // axis is enough to rule it out.
  for (int i = 0; i < 3; ++i)
    if (a.min[i] > b.max[i] || b.min[i] > a.max[i]) return false;
  return true;
}

bool contains(const Bounds& b, Vec3 p) {
  if (b.empty) return false;
  for (int i = 0; i < 3; ++i)
    if (p[i] < b.min[i] || p[i] > b.max[i]) return false;
  return true;
}

Vec3 closestPoint(const Bounds& b, Vec3 p) {
  if (b.empty) return p;
  return {std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
}

}  // namespace sk
