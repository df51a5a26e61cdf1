// Ray casts, sphere casts and overlaps against the Bullet world.
#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/BulletWorld.h"

namespace sk {

namespace {

// Largest distance a query looks along; Bullet loses precision on endless rays.
constexpr float kQueryReach = 20000.f;
// Contact distance that still counts as touching for overlaps.
constexpr float kOverlapSlop = 1e-3f;

// An infinite or very long distance becomes 20000, so the end point from + dir * len stays finite;
// 50 stays 50. Zero and negative values pass through unchanged.
float reach(float maxDistance) { return std::min(maxDistance, kQueryReach); }

// The user pointer is untyped, so the tag in the user index decides how to cast it. A collider's
// own object gives the body that collider belongs to, or null when it has none.
BodyRec* ownerBody(const btCollisionObject* o) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagBody) return static_cast<BodyRec*>(o->getUserPointer());
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderRec*>(o->getUserPointer())->body;
  return nullptr;
}

// The per-collider test, which the collectors run once a hit is traced to its record. Null is
// refused here, so the result of colliderOf can be passed in unchecked.
bool passes(const ColliderRec* r, const BulletWorld::QueryFilter& f) {
  if (!r || !r->active || !r->c || r->kind == Collider::Kind::Wheel) return false;
  if (r->trigger && !f.triggers) return false;
  if (f.exclude && r->body == f.exclude) return false;
  int layer = r->layer();
  // The range check keeps the shift below valid. With a mask of 5 (binary 101), layer 2 gives 5 >>
  // 2 = 1 and passes, while layer 1 gives 2, whose lowest bit is 0, and fails.
  if (layer < 0 || layer >= kLayerCount) return false;
  return (uint32_t(f.layerMask) >> layer) & 1u;
}

// What a hit on a collision object reports as its object: the body's, else the collider's.
const GameObject* hitObjectOf(const btCollisionObject* o) {
  // The object must not be null: ownerBody accepts null, but the tag read after it does not. A
  // body without a Rigidbody gives null instead of falling back to a collider.
  if (BodyRec* b = ownerBody(o)) return b->rb ? &b->rb->gameObject() : nullptr;
  if (o->getUserIndex() != kTagCollider) return nullptr;
  auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
  return r->c ? &r->c->gameObject() : nullptr;
}

// Broadphase part of the filter: objects that are ours and not the excluded body.
bool objectPasses(const btCollisionObject* o, const BulletWorld::QueryFilter& f) {
  int tag = o->getUserIndex();
  if (tag != kTagBody && tag != kTagCollider) return false;
  if (f.exclude && ownerBody(o) == f.exclude) return false;
  // An object tagged as a collider stands for one collider and can be settled here. A body's
  // object goes through without a layer or trigger test, because its compound can hold colliders
  // that differ in both; the collectors call passes again for the child that was hit.
  if (tag == kTagCollider && !passes(static_cast<const ColliderRec*>(o->getUserPointer()), f)) return false;
  if (f.wanted) {
    const GameObject* g = hitObjectOf(o);
    return g && (*f.wanted)(*g);
  }
  return true;
}

// Where a collider's shape sits in the world now.
btTransform shapeTransform(const ColliderRec& r) {
  if (r.object && r.inWorld) return r.object->getWorldTransform();
  // A solid attached to a body has no pose of its own, so the body's pose is combined with the
  // child's: an unrotated body at (10, 0, 0) with a child at (0, 2, 0) puts the shape at (10, 2,
  // 0). The index is checked against the compound before it is used.
  if (r.body && r.body->body && r.childIndex >= 0 && r.body->compound &&
      r.childIndex < r.body->compound->getNumChildShapes())
    return r.body->body->getWorldTransform() * r.body->compound->getChildTransform(r.childIndex);
  return btTransform::getIdentity();
}

// Whether a point lies strictly inside a collider's solid (rays starting there skip it).
bool contains(const ColliderRec& r, const btVector3& worldPoint) {
  const btCollisionShape* s = r.shape.get();
  if (!s) return false;
  // Working in the shape's own frame lets the box, sphere and capsule cases compare against plain
  // extents. The comparisons are strict, so a point exactly on the surface does not count as
  // inside.
  btVector3 p = shapeTransform(r).invXform(worldPoint);
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      return std::fabs(p.x()) < h.x() && std::fabs(p.y()) < h.y() && std::fabs(p.z()) < h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: return p.length() < static_cast<const btSphereShape*>(s)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(s);
      int up = c->getUpAxis();
      btVector3 q = p;
      // Clamping along the axis finds the nearest point of the capsule's inner segment. With half
      // height 0.5 and radius 0.5, a point 0.8 up the axis clamps to 0.5 and lies 0.3 away, so it
      // is inside.
      q[up] = std::clamp(q[up], -c->getHalfHeight(), c->getHalfHeight());
      return (p - q).length() < c->getRadius();
    }
    default:
      if (s->isConvex()) {
        btGjkEpaSolver2::sResults res;
        // The solver takes the world point and the shape's transform, so p is not used here. A
        // negative distance means the point is inside.
        return btGjkEpaSolver2::SignedDistance(worldPoint, 0, static_cast<const btConvexShape*>(s), shapeTransform(r),
                                               res) < 0;
      }
      return false;  // triangle meshes are surfaces: back faces are skipped instead
  }
}

// Receives Bullet's ray hits and turns them into RaycastHits, in one of two modes: nearest hit
// only, or one hit per collider appended to a list. It keeps references to the world and the
// filter, so both must outlive the cast.
struct RayCollector : btCollisionWorld::RayResultCallback {
  RayCollector(const BulletWorld& w, const BulletWorld::QueryFilter& f, Vec3 from, Vec3 dir, float length,
               std::vector<RaycastHit>* all)
      : world(w), filter(f), from(from), dir(dir), length(length), all(all) {
    // Triangles facing away from the ray are ignored, which for meshes takes the place of the
    // inside test in contains.
    m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  const BulletWorld& world;
  const BulletWorld::QueryFilter& filter;
  Vec3 from, dir;
  float length;
  std::vector<RaycastHit>* all;  // null: nearest only
  // When set, hits are credited to this collider without a lookup or filter test; colliderRaycast
  // uses it.
  const ColliderRec* only = nullptr;
  RaycastHit best;
  bool found = false;

  // Replaces Bullet's own group and mask test, so queries depend on the QueryFilter alone.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet passes the child's index in the triangle index field. A plain shape
    // brings no shape info, hence -1.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* rec = only ? const_cast<ColliderRec*>(only) : world.colliderOf(r.m_collisionObject, child);
    // Returning the current fraction unchanged tells Bullet to go on as if nothing was hit, so a
    // refused collider does not hide what lies behind it.
    if (!only && !passes(rec, filter)) return m_closestHitFraction;
    if (contains(*rec, bt(from))) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    RaycastHit h;
    // The fraction runs from 0 to 1 along the ray: 0.25 of a 40 unit ray is 10. This is a world
    // distance only if dir has unit length.
    h.distance = float(r.m_hitFraction) * length;
    h.point = from + dir * h.distance;
    h.normal = sk3(n);
    h.collider = rec->c;
    h.rigidbody = rec->body ? rec->body->rb : nullptr;
    m_collisionObject = r.m_collisionObject;
    if (all) {
      // A mesh reports one hit per triangle crossed: keep the nearest per collider.
      for (RaycastHit& e : *all)
        if (e.collider == h.collider) {
          if (h.distance < e.distance) e = h;
          return m_closestHitFraction;
        }
      // The closest fraction is left alone in this mode; lowering it would make Bullet drop the
      // colliders farther along.
      all->push_back(h);
      return m_closestHitFraction;
    }
    if (!found || h.distance < best.distance) best = h;
    found = true;
    // Shortening the ray to this hit lets Bullet skip whatever is farther away.
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// The sphere sweep's counterpart of RayCollector. It appends one hit per collider, the nearest,
// after the start overlaps that sphereCastAll has already put in the list.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  SweepCollector(const BulletWorld& w, const BulletWorld::QueryFilter& f, Vec3 from, Vec3 dir, float length,
                 std::vector<RaycastHit>& out, size_t firstSwept)
      : world(w), filter(f), from(from), dir(dir), length(length), out(out), firstSwept(firstSwept) {}
  const BulletWorld& world;
  const BulletWorld::QueryFilter& filter;
  Vec3 from, dir;
  float length;
  std::vector<RaycastHit>& out;
  size_t firstSwept;  // hits before this index are the overlaps at the start

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* rec = world.colliderOf(r.m_hitCollisionObject, child);
    if (!passes(rec, filter)) return m_closestHitFraction;
    // A collider touched at the start is already in the list, so the sweep must not report it a
    // second time.
    for (size_t i = 0; i < firstSwept; ++i)
      if (out[i].collider == rec->c) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    RaycastHit h;
    h.distance = float(r.m_hitFraction) * length;
    // Despite the field's name, Bullet gives this point in world space, so it needs no transform.
    h.point = sk3(r.m_hitPointLocal);
    h.normal = sk3(n);
    h.collider = rec->c;
    h.rigidbody = rec->body ? rec->body->rb : nullptr;
    for (size_t i = firstSwept; i < out.size(); ++i)
      if (out[i].collider == h.collider) {
        if (h.distance < out[i].distance) out[i] = h;
        return m_closestHitFraction;
      }
    out.push_back(h);
    return m_closestHitFraction;
  }
};

// Collects the distinct colliders that touch the probe object. Contacts serve only as evidence of
// touching; their points and normals are dropped.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  OverlapCollector(const BulletWorld& w, const BulletWorld::QueryFilter& f, const btCollisionObject* probe,
                   std::vector<Collider*>& out)
      : world(w), filter(f), probe(probe), out(out) {}
  const BulletWorld& world;
  const BulletWorld::QueryFilter& filter;
  const btCollisionObject* probe;
  std::vector<Collider*>& out;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > kOverlapSlop) return 0;
    // The probe can arrive on either side of the contact, so the other side and its matching index
    // are picked by comparing with it.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
    int index = other == w0 ? index0 : index1;
    // A compound's child arrives with its own shape; other shapes through their object.
    ColliderRec* rec = BulletWorld::colliderOfShape(other->getCollisionShape());
    // The record found through the shape is trusted only if its body's object, or its own when it
    // has no body, is the one that was hit. Otherwise, as for a trigger with its own object on a
    // body, the lookup goes through the object and index.
    if (!rec || (rec->body ? rec->body->body.get() : rec->object.get()) != other->getCollisionObject())
      rec = world.colliderOf(other->getCollisionObject(), index);
    if (!passes(rec, filter)) return 0;
    // Several contact points can come from one collider, which must be listed once.
    if (std::find(out.begin(), out.end(), rec->c) == out.end()) out.push_back(rec->c);
    return 0;
  }
};

// Sorts from index first onwards and leaves earlier entries in place. Equal distances are ordered
// by collider serial, so the result does not depend on the order in which Bullet reports hits.
// Each hit needs a non-null collider.
void sortHits(std::vector<RaycastHit>& hits, size_t first) {
  std::sort(hits.begin() + long(first), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->serial() < b.collider->serial();
  });
}

}  // namespace

// Ignore and Collide override the world's setting; UseGlobal falls through to queriesHitTriggers.
bool BulletWorld::triggersFor(QueryTriggerInteraction q) const {
  switch (q) {
    case QueryTriggerInteraction::Ignore: return false;
    case QueryTriggerInteraction::Collide: return true;
    case QueryTriggerInteraction::UseGlobal: break;
  }
  return queriesHitTriggers;
}

// On a miss, hit is left untouched. There is no sync here, unlike in colliderRaycast, so changes
// made by code count only after a sync.
bool BulletWorld::rayClosest(Vec3 from, Vec3 dir, float maxDistance, const QueryFilter& f, RaycastHit& hit) {
  float len = reach(maxDistance);
  RayCollector cb(*this, f, from, dir, len, nullptr);
  world_->rayTest(bt(from), bt(from + dir * len), cb);
  if (!cb.found) return false;
  hit = cb.best;
  return true;
}

int BulletWorld::rayAll(Vec3 from, Vec3 dir, float maxDistance, const QueryFilter& f, std::vector<RaycastHit>& out) {
  out.clear();
  float len = reach(maxDistance);
  RayCollector cb(*this, f, from, dir, len, &out);
  world_->rayTest(bt(from), bt(from + dir * len), cb);
  sortHits(out, 0);
  return int(out.size());
}

int BulletWorld::sphereCastAll(Vec3 from, Vec3 dir, float radius, float maxDistance, const QueryFilter& f,
                               std::vector<RaycastHit>& out) {
  out.clear();
  // What the sphere already touches where it starts.
  overlapSphere(from, radius, f, overlapScratch_);
  for (Collider* c : overlapScratch_) {
    RaycastHit h;
    // A start overlap has no sweep contact to take a normal from, so it faces back along the cast.
    // The fields not set here keep their defaults.
    h.normal = -dir;
    h.collider = c;
    h.rigidbody = c->rec_ && c->rec_->body ? c->rec_->body->rb : nullptr;
    out.push_back(h);
  }
  size_t first = out.size();
  float len = reach(maxDistance);
  // A cast of no length has nothing to sweep and returns just the start overlaps.
  if (len > 0) {
    // overlapSphere has just resized this shared sphere and may have raised a tiny radius, so the
    // size must be set again before the sweep.
    querySphere_->setUnscaledRadius(radius);
    SweepCollector cb(*this, f, from, dir, len, out, first);
    btTransform a(btQuaternion::getIdentity(), bt(from)), b(btQuaternion::getIdentity(), bt(from + dir * len));
    world_->convexSweepTest(querySphere_.get(), a, b, cb);
  }
  // Only the swept hits are sorted; the start overlaps stay in front, in the serial order
  // overlapSphere gave them.
  sortHits(out, first);
  return int(out.size());
}

// Uses the shared query sphere and query object, so a filter's wanted callback must not start
// another sphere query while this one runs.
int BulletWorld::overlapSphere(Vec3 center, float radius, const QueryFilter& f, std::vector<Collider*>& out) {
  out.clear();
  // A zero or negative radius becomes 0.0001, which makes the query a near-point test instead of
  // handing Bullet an empty sphere.
  querySphere_->setUnscaledRadius(std::max(radius, 1e-4f));
  queryObject_->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  OverlapCollector cb(*this, f, queryObject_.get(), out);
  world_->contactTest(queryObject_.get(), cb);
  std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->serial() < b->serial(); });
  return int(out.size());
}

// A cheap early answer from bounds alone: false rules a hit out, while true only means that one is
// possible. Both the filter's own wanted test and the separate argument must accept the object.
bool BulletWorld::mayHitInBox(Vec3 min, Vec3 max, const QueryFilter& f,
                              const std::function<bool(const GameObject&)>& wanted) {
  // The broadphase bounds are what a cast's own first pass tests: an object whose bounds miss
  // the box cannot be met by a cast that stays inside it.
  struct Tester : btBroadphaseAabbCallback {
    const QueryFilter& filter;
    const std::function<bool(const GameObject&)>& wanted;
    bool found = false;
    Tester(const QueryFilter& f, const std::function<bool(const GameObject&)>& w) : filter(f), wanted(w) {}
    bool process(const btBroadphaseProxy* proxy) override {
      // Bullet's tree walk can go on calling after a false return. Without this guard a later
      // object could overwrite found with false.
      if (found) return false;
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!o || !objectPasses(o, filter)) return true;
      const GameObject* g = hitObjectOf(o);
      found = g && wanted(*g);
      return !found;
    }
  } tester(f, wanted);
  world_->getBroadphase()->aabbTest(bt(min), bt(max), tester);
  return tester.found;
}

// Appends to out without clearing it, unlike the other list queries. The pointers are borrowed, so
// they must be used before any of the objects is destroyed.
void BulletWorld::gatherInBox(Vec3 min, Vec3 max, const QueryFilter& f, std::vector<const void*>& out) {
  struct Gatherer : btBroadphaseAabbCallback {
    const QueryFilter& filter;
    std::vector<const void*>& out;
    Gatherer(const QueryFilter& f, std::vector<const void*>& o) : filter(f), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o && objectPasses(o, filter)) out.push_back(o);
      return true;
    }
  } gatherer(f, out);
  world_->getBroadphase()->aabbTest(bt(min), bt(max), gatherer);
}

int BulletWorld::rayAllAmong(const std::vector<const void*>& objects, Vec3 from, Vec3 dir, float maxDistance,
                             const QueryFilter& f, std::vector<RaycastHit>& out) {
  out.clear();
  float len = reach(maxDistance);
  // One collector serves every object in the list. As it gathers hits without shortening the ray,
  // the order of the objects does not affect which colliders are found.
  RayCollector cb(*this, f, from, dir, len, &out);
  btVector3 a = bt(from), b = bt(from + dir * len);
  btTransform ta(btQuaternion::getIdentity(), a), tb(btQuaternion::getIdentity(), b);
  // The broadphase's own test of a ray against an object's tree leaf (btCollisionWorld::rayTest
  // and btDbvt::rayTestInternal, figure for figure), so that exactly the objects a plain cast
  // would test are tested. (A body's shape can lie past its tight bounds after a step, inside
  // the leaf's looser ones.)
  btVector3 rayDir = b - a;
  rayDir.normalize();
  btVector3 inverse;
  unsigned signs[3];
  for (int i = 0; i < 3; ++i) {
    // An axis the ray does not move along gets a huge value instead of a division by zero. For
    // direction (0, 0, -1) the inverse is (large, large, -1), and signs is 1 for z alone, so the
    // box's upper z bound is met first.
    inverse[i] = rayDir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / rayDir[i];
    signs[i] = inverse[i] < btScalar(0);
  }
  // With a normalized direction this is the ray's length, the farthest distance at which a box
  // still counts.
  const btScalar lambdaMax = rayDir.dot(b - a);
  for (const void* p : objects) {
    auto* o = static_cast<const btCollisionObject*>(p);
    // The cast relies on the broadphase being a btDbvtBroadphase, whose handles are btDbvtProxy.
    // An object without a handle is not in the broadphase and is skipped.
    auto* proxy = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
    if (!proxy || !proxy->leaf || !objectPasses(o, f)) continue;
    const btVector3 bounds[2] = {proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()};
    btScalar tmin = 1;
    if (!btRayAabb2(a, inverse, signs, bounds, tmin, 0, lambdaMax)) continue;
    btCollisionWorld::rayTestSingle(ta, tb, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                    o->getWorldTransform(), cb);
  }
  sortHits(out, 0);
  return int(out.size());
}

// Tests a single collider whatever its layer or trigger flag, but a ray that starts inside a box,
// sphere, capsule or other convex shape still misses it.
bool BulletWorld::colliderRaycast(const Collider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
  // This must come before the record is read, since its shape, pose and owner may have changes
  // waiting.
  sync();
  ColliderRec* r = c.rec_;
  // A zero direction cannot be normalized, so it counts as a miss.
  if (!r || !r->active || !r->shape || ray.direction.sqrLength() == 0) return false;
  // The choice follows the same order as shapeTransform, so that the object and the pose given to
  // the wrapper belong together.
  btCollisionObject* o = r->object && r->inWorld ? r->object.get() : (r->body ? r->body->body.get() : nullptr);
  if (!o) return false;
  Vec3 dir = ray.direction.normalized();
  float len = reach(maxDistance);
  QueryFilter f;
  f.layerMask = kAllLayers;
  RayCollector cb(*this, f, ray.origin, dir, len, nullptr);
  cb.only = r;
  btTransform from(btQuaternion::getIdentity(), bt(ray.origin));
  btTransform to(btQuaternion::getIdentity(), bt(ray.origin + dir * len));
  // Only the one shape: wrap it as a leaf so the collector sees it as this collider.
  btCollisionObjectWrapper wrap(nullptr, r->shape.get(), o, shapeTransform(*r), -1, r->childIndex);
  // Calling the narrow phase directly skips the broadphase and needsCollision, so other children
  // of the same body cannot block the ray.
  btCollisionWorld::rayTestSingleInternal(from, to, &wrap, cb);
  if (!cb.found) return false;
  hit = cb.best;
  return true;
}

}  // namespace sk
