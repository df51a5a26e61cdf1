// Scene queries against the physics world of Engine::current(), and the layers that filter
// them. Without a physics back end installed every query finds nothing.
//
//   RaycastHit hit;
//   if (Physics::raycast(origin, Vec3::forward(), hit, 20.f, LayerMask::getMask({"Car"}))) ...
//
// Distances are along the (unit) direction. A ray or a sweep never reports the collider it
// starts inside (ray) except that sweeps report colliders already overlapping the sphere at
// the start with distance 0, point (0,0,0) and the normal against the sweep.
#pragma once
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/PhysicsTypes.h"

namespace sk {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Whether queries see trigger colliders: the world's default (see Physics::queriesHitTriggers),
// never, or always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Vec3 point;
  Vec3 normal;         // surface normal at the hit, in world space
  float distance = 0;  // from the origin along the direction
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
  GameObject* gameObject() const;  // the collider's object
  Transform* transform() const;    // the rigid body's transform if any, else the collider's
};

constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = -1;
// Every layer but "Ignore Raycast".
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class Physics {
 public:
  // Picks the objects a query is for, by the object a hit reports (the body's, else the
  // collider's).
  using Wanted = std::function<bool(const GameObject&)>;

  // First hit along the ray.
  static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Anything along the ray at all.
  static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Every collider along the ray, nearest first. The buffer form clears `out` and reuses its
  // storage (no allocation once it has grown); it returns the number of hits.
  static std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static int raycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The hits on objects `wanted` accepts (the object a hit reports: the body's, else the
  // collider's), the same as those of raycastAll; the others' shapes are never tested.
  static int raycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance, int layerMask,
                        QueryTriggerInteraction triggers, const Wanted& wanted);

  // A sphere of `radius` swept along the ray: every collider it touches, nearest first, with
  // the distance the sphere's centre travelled to touch it.
  static std::vector<RaycastHit> sphereCastAll(const Ray& ray, float radius, float maxDistance = kInfinity,
                                               int layerMask = kDefaultRaycastLayers,
                                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static int sphereCastAll(const Ray& ray, float radius, std::vector<RaycastHit>& out,
                           float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Those on objects `wanted` accepts, as for raycastAll.
  static int sphereCastAll(const Ray& ray, float radius, std::vector<RaycastHit>& out, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers, const Wanted& wanted);
  // The nearest of those.
  static bool sphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                         int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Colliders overlapping the sphere (touching or inside), in a stable order.
  static std::vector<Collider*> overlapSphere(Vec3 center, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static int overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, int layerMask = kAllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool checkSphere(Vec3 center, float radius, int layerMask = kAllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // False when no ray or cast kept inside the box from `min` to `max` can hit an object that
  // `wanted` accepts (the object a hit reports: the body's, else the collider's); true when one
  // might. Cheaper than the casts, so they can be skipped when nothing they look for is near.
  static bool mayHitInBox(Vec3 min, Vec3 max, const Wanted& wanted,
                          int layerMask = kAllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // What lies about a box, gathered in one look at the broadphase for several rays that stay
  // inside it: the objects whose bounds meet the box, that the layers and triggers let through
  // and that `wanted` accepts. A ray cast among them tests only those, and finds what the same
  // raycastAll would, as long as it stays inside the box and its filters are no looser than
  // the gathering's. An empty `wanted` takes every object. Use it at once: it holds until the
  // world next changes.
  class Nearby {
   public:
    Nearby() { objects_.reserve(16); }
    bool empty() const { return objects_.empty(); }
    int size() const { return int(objects_.size()); }

   private:
    friend class Physics;
    std::vector<const void*> objects_;  // the physics back end's objects
  };
  // Clears `out` and gathers into it (no allocation once it has grown); false when it found none.
  static bool gatherInBox(Vec3 min, Vec3 max, Nearby& out, const Wanted& wanted, int layerMask = kAllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // raycastAll among the gathered objects only.
  static int raycastAll(const Nearby& among, const Ray& ray, std::vector<RaycastHit>& out, float maxDistance,
                        int layerMask, QueryTriggerInteraction triggers, const Wanted& wanted);

  // The collision matrix of the current world (starts from content/physics.json).
  static void ignoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool getIgnoreLayerCollision(int layer1, int layer2);
  // Whether two colliders may touch: layers, and the per-pair ignore list below.
  static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);

  static Vec3 gravity();
  static void setGravity(Vec3 g);
  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool hit);
};

// Layer names live in content/physics.json; 0 "Default" and 2 "Ignore Raycast" always exist.
class LayerMask {
 public:
  // -1 when no layer has that name.
  static int nameToLayer(std::string_view name);
  // Empty for an unnamed layer.
  static std::string layerToName(int layer);
  // The bit mask of the named layers; unknown names are skipped.
  static int getMask(std::initializer_list<std::string_view> names);
};

}  // namespace sk
