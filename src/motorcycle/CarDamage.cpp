/*
 * Turns a collision into dents by moving mesh vertices near the contact. Start gathers the meshes
 * and squares the range; until then that square is 0 and no force has an effect. A collision's
 * first contact is reduced to a strength from 0 to 1, which then scales the displacement of the
 * vertices in range. Dents add up, since each hit starts from the already edited vertices.
 */
#include "motorcycle/CarDamage.h"

#include <cmath>

#include "motorcycle/CarController.h"
#include "platform/render/MeshRenderer.h"

namespace sk {

Vec3 slerpDirection(Vec3 a, Vec3 b, float t) {
  a = a.normalized();
  b = b.normalized();
  t = clamp01(t);
  if (t <= 0 || b.sqrLength() == 0) return a;
  if (t >= 1 || a.sqrLength() == 0) return b;
  float c = std::clamp(dot(a, b), -1.f, 1.f);
  float angle = std::acos(c);
  // Nearly equal directions would make the division by the sine below unstable, so they are
  // blended linearly.
  if (angle < 1e-4f) return lerp(a, b, t).normalized();
  float s = std::sin(angle);
  if (s < 1e-4f) {
    // Opposite directions: turn through any normal.
    Vec3 n = std::fabs(a.x) < 0.9f ? cross(a, Vec3::right()).normalized() : cross(a, Vec3::up()).normalized();
    float th = angle * t;
    return (a * std::cos(th) + n * std::sin(th)).normalized();
  }
  return (a * (std::sin((1 - t) * angle) / s) + b * (std::sin(t * angle) / s)).normalized();
}

void CarDamage::describe(Fields<CarDamage>& f) {
  f.field("maxMoveDelta", &CarDamage::maxMoveDelta)
      .field("maxCollisionStrength", &CarDamage::maxCollisionStrength)
      .field("YforceDamp", &CarDamage::YforceDamp)
      .field("demolutionRange", &CarDamage::demolutionRange)
      .field("impactDirManipulator", &CarDamage::impactDirManipulator)
      .field("optionalMeshList", &CarDamage::optionalMeshList)
      .field("_Car", &CarDamage::_Car);
}

void CarDamage::start() {
  meshfilters.clear();
  for (auto& m : optionalMeshList)
    if (m) meshfilters.push_back(m);
  // The listed meshes replace the search; children are searched only when the list yields none.
  if (meshfilters.empty()) {
    std::vector<MeshRenderer*> all;
    gameObject().getComponentsInChildren<MeshRenderer>(all, true);
    for (MeshRenderer* m : all) meshfilters.emplace_back(m);
  }
  sqrDemRange = demolutionRange * demolutionRange;
}

// Vertical speed is damped first, so landings dent less: at the defaults, falling at 20 gives at
// most 2 / 50 = 0.04. A normal facing away from the body's position gives a negative product,
// clamped to 0.
float CarDamage::impactForce(Vec3 v, Vec3 p, Vec3 normal) const {
  v.y *= YforceDamp;
  float strength = v.length() * dot(normal, (transform().position() - p).normalized());
  return maxCollisionStrength > 0 ? clamp01(strength / maxCollisionStrength) : 0.f;
}

void CarDamage::onCollisionEnter(const Collision& c) {
  if (c.contacts.empty()) return;
  const ContactPoint& p = c.contacts[0];
  OnMeshForce(p.point, impactForce(c.relativeVelocity, p.point, p.normal));
}

void CarDamage::OnMeshForce(Vec3 origin, float force) {
  force = clamp01(force);
  if (force <= 0 || sqrDemRange <= 0) return;
  Vec3 centre = transform().position();
  for (auto& h : meshfilters) {
    MeshRenderer* r = h.get();
    if (!r || !r->localMesh()) continue;
    Transform& mt = r->transform();
    Quat toLocal = mt.rotation().inverse();
    Vec3 s = mt.lossyScale();
    bool touched = false;
    // Only take a private copy of the mesh once a vertex is actually in range.
    const Mesh* read = r->localMesh();
    Mesh* edit = r->hasEditableMesh() ? &r->editableMesh() : nullptr;
    size_t n = read->vertices.size();
    for (size_t i = 0; i < n; ++i) {
      Vec3 local = edit ? edit->vertices[i] : read->vertices[i];
      Vec3 w = mt.transformPoint(local);
      Vec3 d = w - origin;
      float sq = d.sqrLength();
      if (sq >= sqrDemRange) continue;
      Vec3 c = centre - w;
      c.y = 0;
      float t = clamp01(sq / sqrDemRange);
      // Falloff follows squared distance: with range 0.5, a vertex 0.25 away has t = 0.0625 / 0.25
      // = 0.25 and moves 75% of the full amount.
      float m = maxMoveDelta * force * (1 - t);
      Vec3 move = toLocal * slerpDirection(d, c, impactDirManipulator) * m;
      if (!edit) {
        edit = &r->editableMesh();
        read = edit;
      }
      // The inverse rotation leaves the move in world lengths, so each axis is divided by its
      // scale; a flattened axis stays put.
      edit->vertices[i] += {s.x != 0 ? move.x / s.x : 0, s.y != 0 ? move.y / s.y : 0, s.z != 0 ? move.z / s.z : 0};
      touched = true;
    }
    if (touched) edit->markChanged();
  }
}

SK_REGISTER_COMPONENT(CarDamage)

}  // namespace sk
