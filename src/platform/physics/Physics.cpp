/*
 * Answers scene queries and layer look-ups by forwarding them to the physics world of the current
 * engine. A query checks for a world and usable input, calls sync(), builds a filter from the
 * layer mask and trigger mode, and passes a unit direction down. Overloads that return a vector go
 * through the ones that fill a caller's buffer, and casts that collect all hits meet in castAll.
 * With no world, queries report nothing and setters do nothing, while getters fall back to the
 * content folder's settings or the defaults. Rays among a Nearby skip the sync, so they must
 * follow gatherInBox directly.
 */
#include "platform/physics/Physics.h"

#include <algorithm>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/BulletWorld.h"

namespace sk {

namespace {

// Null both when no engine is current and when the engine has no world, so callers test a single
// pointer.
BulletWorld* currentWorld() {
  Engine* e = Engine::current();
  return e ? worldOf(*e) : nullptr;
}

// Layer names work without a physics back end too (menus, tests of game rules).
const PhysicsSettings& currentSettings() {
  // The world's settings come first because ignoreLayerCollision edits them at run time.
  if (BulletWorld* w = currentWorld()) return w->settings();
  if (Engine* e = Engine::current()) return PhysicsSettings::forContent(e->content().root());
  // Static, so the returned reference outlives the call.
  static const PhysicsSettings defaults;
  return defaults;
}

BulletWorld::QueryFilter filterOf(BulletWorld& w, int layerMask, QueryTriggerInteraction q) {
  BulletWorld::QueryFilter f;
  f.layerMask = layerMask;
  f.triggers = w.triggersFor(q);
  return f;
}

// A zero vector comes back as it is, so a length of 0 is never normalized.
Vec3 unit(Vec3 d) { return d.sqrLength() > 0 ? d.normalized() : d; }

// Every hit of a ray (radius 0) or a swept sphere, on wanted objects only when `wanted` is set.
int castAll(const Ray& ray, float radius, std::vector<RaycastHit>& out, float maxDistance, int layerMask,
            QueryTriggerInteraction triggers, const Physics::Wanted* wanted) {
  // Cleared before the early returns, so a reused buffer never shows hits from an earlier cast.
  out.clear();
  BulletWorld* w = currentWorld();
  if (!w || ray.direction.sqrLength() == 0) return 0;
  // A sweep of length 0 is allowed, since the sphere can already overlap something at its start; a
  // ray needs a positive length. Writing the ray test as !(maxDistance > 0) also turns away NaN,
  // which `maxDistance <= 0` would let through.
  if (radius > 0 ? maxDistance < 0 : !(maxDistance > 0)) return 0;
  w->sync();
  BulletWorld::QueryFilter f = filterOf(*w, layerMask, triggers);
  f.wanted = wanted;
  if (radius > 0) return w->sphereCastAll(ray.origin, unit(ray.direction), radius, maxDistance, f, out);
  return w->rayAll(ray.origin, unit(ray.direction), maxDistance, f, out);
}

}  // namespace

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

// Can belong to another object than gameObject(): for a wheel collider under a bike's body this
// gives the bike's transform, while gameObject() gives the wheel.
Transform* RaycastHit::transform() const {
  if (rigidbody) return &rigidbody->transform();
  return collider ? &collider->transform() : nullptr;
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  BulletWorld* w = currentWorld();
  if (!w || direction.sqrLength() == 0 || !(maxDistance > 0)) return false;
  w->sync();
  return w->rayClosest(origin, unit(direction), maxDistance, filterOf(*w, layerMask, triggers), hit);
}

bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  // The hit is worked out in full and dropped, so this costs as much as the form that returns it.
  RaycastHit hit;
  return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  raycastAll(ray, out, maxDistance, layerMask, triggers);
  return out;
}

int Physics::raycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance, int layerMask,
                        QueryTriggerInteraction triggers) {
  return castAll(ray, 0, out, maxDistance, layerMask, triggers, nullptr);
}

int Physics::raycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance, int layerMask,
                        QueryTriggerInteraction triggers, const Wanted& wanted) {
  return castAll(ray, 0, out, maxDistance, layerMask, triggers, &wanted);
}

std::vector<RaycastHit> Physics::sphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                               QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  sphereCastAll(ray, radius, out, maxDistance, layerMask, triggers);
  return out;
}

int Physics::sphereCastAll(const Ray& ray, float radius, std::vector<RaycastHit>& out, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
  // castAll takes radius 0 to mean a plain ray, so a radius of 0 or less stops here with no hits
  // instead of turning into a ray.
  return radius > 0 ? castAll(ray, radius, out, maxDistance, layerMask, triggers, nullptr) : (out.clear(), 0);
}

int Physics::sphereCastAll(const Ray& ray, float radius, std::vector<RaycastHit>& out, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers, const Wanted& wanted) {
  return radius > 0 ? castAll(ray, radius, out, maxDistance, layerMask, triggers, &wanted) : (out.clear(), 0);
}

bool Physics::sphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
  // Reused per thread: the game casts every frame.
  thread_local std::vector<RaycastHit> hits;
  // `hit` keeps its old contents when nothing is found.
  if (sphereCastAll(ray, radius, hits, maxDistance, layerMask, triggers) == 0) return false;
  // The hits come nearest first, so the front one is the closest.
  hit = hits.front();
  return true;
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  overlapSphere(center, radius, out, layerMask, triggers);
  return out;
}

bool Physics::mayHitInBox(Vec3 min, Vec3 max, const Wanted& wanted, int layerMask,
                          QueryTriggerInteraction triggers) {
  BulletWorld* w = currentWorld();
  if (!w) return false;
  w->sync();
  return w->mayHitInBox(min, max, filterOf(*w, layerMask, triggers), wanted);
}

bool Physics::gatherInBox(Vec3 min, Vec3 max, Nearby& out, const Wanted& wanted, int layerMask,
                          QueryTriggerInteraction triggers) {
  // Emptied before the world check, so a failed gathering leaves nothing behind and a raycastAll
  // among it returns 0 at once.
  out.objects_.clear();
  BulletWorld* w = currentWorld();
  if (!w) return false;
  w->sync();
  BulletWorld::QueryFilter f = filterOf(*w, layerMask, triggers);
  // Calling an empty std::function throws, so an empty one becomes a null pointer, which means no
  // filter. The filter only borrows `wanted` for this call.
  f.wanted = wanted ? &wanted : nullptr;
  w->gatherInBox(min, max, f, out.objects_);
  return !out.objects_.empty();
}

int Physics::raycastAll(const Nearby& among, const Ray& ray, std::vector<RaycastHit>& out, float maxDistance,
                        int layerMask, QueryTriggerInteraction triggers, const Wanted& wanted) {
  out.clear();
  BulletWorld* w = currentWorld();
  if (!w || among.empty() || ray.direction.sqrLength() == 0 || !(maxDistance > 0)) return 0;
  // No sync: the gathering was made on the world as it stands.
  BulletWorld::QueryFilter f = filterOf(*w, layerMask, triggers);
  f.wanted = wanted ? &wanted : nullptr;
  // The filter is applied again to the gathered objects: a ray can narrow the gathering but not
  // widen it, as objects left out then are not in the list.
  return w->rayAllAmong(among.objects_, ray.origin, unit(ray.direction), maxDistance, f, out);
}

int Physics::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, int layerMask,
                           QueryTriggerInteraction triggers) {
  out.clear();
  BulletWorld* w = currentWorld();
  // Radius 0 is allowed here, unlike in the sphere casts, and tests a single point.
  if (!w || radius < 0) return 0;
  w->sync();
  return w->overlapSphere(center, radius, filterOf(*w, layerMask, triggers), out);
}

bool Physics::checkSphere(Vec3 center, float radius, int layerMask, QueryTriggerInteraction triggers) {
  // Scratch list kept per thread; overlapSphere clears it, so nothing from an earlier call is
  // counted.
  thread_local std::vector<Collider*> found;
  return overlapSphere(center, radius, found, layerMask, triggers) > 0;
}

void Physics::ignoreLayerCollision(int layer1, int layer2, bool ignore) {
  // The settings store which layers do collide, hence the negation.
  if (BulletWorld* w = currentWorld()) w->settings().setLayersCollide(layer1, layer2, !ignore);
}

// Layer numbers outside 0-31 count as colliding, so this is false for them.
bool Physics::getIgnoreLayerCollision(int layer1, int layer2) { return !currentSettings().layersCollide(layer1, layer2); }

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  if (BulletWorld* w = currentWorld()) w->ignoreCollision(a, b, ignore);
}

Vec3 Physics::gravity() {
  if (BulletWorld* w = currentWorld()) return w->gravity();
  return currentSettings().gravity;
}

void Physics::setGravity(Vec3 g) {
  if (BulletWorld* w = currentWorld()) w->setGravity(g);
}

bool Physics::queriesHitTriggers() {
  // Reads the world's own member, the one setQueriesHitTriggers writes, and not the field in
  // w->settings().
  if (BulletWorld* w = currentWorld()) return w->queriesHitTriggers;
  return currentSettings().queriesHitTriggers;
}

void Physics::setQueriesHitTriggers(bool hit) {
  if (BulletWorld* w = currentWorld()) w->queriesHitTriggers = hit;
}

int LayerMask::nameToLayer(std::string_view name) { return currentSettings().nameToLayer(name); }

std::string LayerMask::layerToName(int layer) {
  // Must come before the cast to size_t, which would turn a negative layer into a huge index.
  if (layer < 0 || layer >= kLayerCount) return {};
  return currentSettings().layerNames[size_t(layer)];
}

int LayerMask::getMask(std::initializer_list<std::string_view> names) {
  const PhysicsSettings& s = currentSettings();
  // Unsigned, so that the shift for layer 31 is well defined. With the default names, "Water" (4)
  // and "UI" (5) give 16 | 32 = 48; if no name is known the mask stays 0 and admits no layer.
  uint32_t mask = 0;
  for (std::string_view n : names)
    if (int l = s.nameToLayer(n); l >= 0) mask |= 1u << l;
  return int(mask);
}

}  // namespace sk
