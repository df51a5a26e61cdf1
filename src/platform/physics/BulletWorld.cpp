/*
 * Mirrors the scene's bodies, colliders and joints into a Bullet world and carries the results
 * back. Enabling a component marks its record, and sync turns the marks into shapes, compounds and
 * world objects; disabling takes things out at once. step syncs around its checks for changed
 * fields and moved transforms, then does joints, wheels, the simulation, writeBack and last the
 * contact events. Solid colliders under an active body become children of its compound, while
 * triggers and bodiless solids get objects of their own. User pointers lead from Bullet's objects
 * back to the records, and transform stamps show what has moved.
 */
#include "platform/physics/BulletWorld.h"

#include <algorithm>
#include <atomic>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/MeshRenderer.h"

namespace sk {

namespace {

// Largest distance a query looks along; Bullet loses precision on endless rays.
constexpr float kQueryReach = 20000.f;

// Carries the world along, because nearCallback is a plain function and gets nothing but the
// dispatcher to find it by.
struct SkDispatcher : btCollisionDispatcher {
  SkDispatcher(btCollisionConfiguration* c, BulletWorld* w) : btCollisionDispatcher(c), world(w) {}
  BulletWorld* world;
};

// Null means a static collider or an object that carries neither tag, such as the query object. A
// trigger riding on a body answers that body.
BodyRec* bodyOfObject(const btCollisionObject* o) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagBody) return static_cast<BodyRec*>(o->getUserPointer());
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderRec*>(o->getUserPointer())->body;
  return nullptr;
}

bool isTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 &&
         o->getUserIndex() == kTagCollider;
}

// Broadphase: pairs that can never matter are not even tracked.
struct PairFilter : btOverlapFilterCallback {
  // Bullet asks this when two bounds begin to overlap and then remembers the pair. So it tests
  // what seldom changes, and applyBodySettings takes a body out and puts it back when its
  // kinematic flag changes. What may change in the meantime, such as detectCollisions, is left to
  // wantsContact.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!a || !b) return false;
    // Our own query objects never enter the world.
    if (a->getUserIndex() == 0 || b->getUserIndex() == 0) return false;
    BodyRec* ba = bodyOfObject(a);
    BodyRec* bb = bodyOfObject(b);
    if (!ba && !bb) return false;    // two static things
    if (ba && ba == bb) return false;  // parts of one body
    // Kinematic bodies and static things pass through each other: only triggers care.
    bool trigger = isTriggerObject(a) || isTriggerObject(b);
    // The tag check matters: a collider object under a dynamic body is one of its triggers, not
    // the moving solid itself.
    bool dynamic = (ba && !ba->kinematic && a->getUserIndex() == kTagBody) ||
                   (bb && !bb->kinematic && b->getUserIndex() == kTagBody);
    return trigger || dynamic;
  }
};

// Runs for each tracked pair in every step, so switching detectCollisions off works from the next
// step on without touching the broadphase.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto* w = static_cast<SkDispatcher&>(d).world;
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!w->wantsContact(a, b)) {
    // Drop what an earlier step found, or it would keep pushing and keep reporting.
    if (pair.m_algorithm) {
      btManifoldArray arr;
      pair.m_algorithm->getAllContactManifolds(arr);
      for (int i = 0; i < arr.size(); ++i) arr[i]->clearManifold();
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// Per-collider filter inside compound bodies: layers and ignored pairs.
bool childPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
  // Compound children keep their collider's own shape, and its user pointer leads to the record. A
  // pair whose records or world cannot be found is let through.
  ColliderRec* a = BulletWorld::colliderOfShape(s0);
  ColliderRec* b = BulletWorld::colliderOfShape(s1);
  if (!a || !b || !a->c || !b->c) return true;
  BulletWorld* w = worldOf(a->c->engine());
  if (!w) return true;
  if (!w->settings().layersCollide(a->layer(), b->layer())) return false;
  return !w->pairIgnored(a->serial, b->serial);
}

float maxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
Vec3 absV(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

btTransform toBt(Vec3 p, Quat q) { return btTransform(bt(q.normalized()), bt(p)); }

// Gathers the fields that decide a collider's shape and surface. step compares the result with the
// one kept at attach time to notice fields written directly, so a new shape field must be added
// here or changing it goes unseen. For a mesh only convex is specific to its shape; changed
// triangles need colliderShapeChanged.
ShapeSig signatureOf(const Collider& c) {
  ShapeSig s;
  s.trigger = c.isTrigger;
  s.friction = c.friction;
  s.bounciness = c.bounciness;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      s.center = b.center;
      s.size = b.size;
      break;
    }
    case Collider::Kind::Sphere: {
      auto& b = static_cast<const SphereCollider&>(c);
      s.center = b.center;
      s.radius = b.radius;
      break;
    }
    case Collider::Kind::Capsule: {
      auto& b = static_cast<const CapsuleCollider&>(c);
      s.center = b.center;
      s.radius = b.radius;
      s.height = b.height;
      s.direction = b.direction;
      break;
    }
    case Collider::Kind::Mesh: s.convex = static_cast<const MeshCollider&>(c).convex; break;
    case Collider::Kind::Wheel: {
      auto& b = static_cast<const WheelCollider&>(c);
      s.center = b.center;
      s.radius = b.radius;
      // attachCollider ignores isTrigger on a wheel, so a change to it must not cause a new
      // attach.
      s.trigger = false;
      break;
    }
  }
  return s;
}
Vec3 shapeCenter(const Collider& c) {
  switch (c.kind()) {
    case Collider::Kind::Box: return static_cast<const BoxCollider&>(c).center;
    case Collider::Kind::Sphere: return static_cast<const SphereCollider&>(c).center;
    case Collider::Kind::Capsule: return static_cast<const CapsuleCollider&>(c).center;
    case Collider::Kind::Wheel: return static_cast<const WheelCollider&>(c).center;
    // Mesh vertices are already in the object's space and have no offset.
    case Collider::Kind::Mesh: return {};
  }
  return {};
}

// Stamp of the path from `t` up to (not including) `stop`; false when `stop` is not above `t`.
bool relativeStamp(const Transform& t, const Transform* stop, uint64_t& stamp) {
  // Each transform mixes in its revision and its address, so a local change and a new parent both
  // alter the stamp. Transforms from `stop` upwards are left out, so a collider's stamp stays the
  // same while its whole body moves.
  uint64_t s = 1469598103934665603ull;
  for (const Transform* p = &t; p; p = p->parent()) {
    if (p == stop) {
      stamp = s;
      return true;
    }
    s = (s ^ (uint64_t(p->revision()) + (uint64_t(reinterpret_cast<uintptr_t>(p)) << 16))) * 1099511628211ull;
  }
  // The walk ended at the root. That is a success only when the whole chain was asked for.
  return stop == nullptr ? (stamp = s, true) : false;
}

}  // namespace


uint64_t nextPhysicsSerial() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

// Covers the chain up to the root, so moving a parent changes the stamp of everything below it.
uint64_t poseStamp(const Transform& t) {
  uint64_t s = 0;
  relativeStamp(t, nullptr, s);
  return s;
}

// Composes the local values from the root down. Scales multiply axis by axis, so no shear arises
// from turned children. With a parent at x 10 and scale 2, a child at local x 3 lands at 10 + 2 *
// 3 = 16. The nearest 64 transforms are used.
WorldPose worldPose(const Transform& t) {
  const Transform* chain[64];
  int n = 0;
  for (const Transform* p = &t; p && n < 64; p = p->parent()) chain[n++] = p;
  WorldPose w;
  Vec3 pos;
  Quat rot;
  Vec3 sc{1, 1, 1};
  for (int i = n - 1; i >= 0; --i) {
    const Transform* c = chain[i];
    pos = pos + rot * scale(sc, c->localPosition());
    rot = rot * c->localRotation();
    sc = scale(sc, c->localScale());
  }
  w.position = pos;
  w.rotation = rot.normalized();
  w.scale = sc;
  w.stamp = poseStamp(t);
  return w;
}

BulletWorld* worldOf(Engine& e) {
  auto* p = BulletPhysics::of(e);
  return p ? &p->world() : nullptr;
}

// ---- construction ----

BulletWorld::BulletWorld(Engine& engine, const PhysicsSettings& settings) : engine_(engine), settings_(settings) {
  // Bullet's default pools hold 4096 contact manifolds and pair algorithms (4.5 MB); a ride uses a
  // few hundred, and a pool that runs out falls back to the heap.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<SkDispatcher>(config_.get(), this);
  dispatcher_->setNearCallback(&nearCallback);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  filter_ = std::make_unique<PairFilter>();
  // Bullet keeps just the pointer, so filter_ must live as long as the broadphase.
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  // Bounds of sleeping and static objects are then not refreshed at each step, which is why
  // setObjectPose does it for those.
  world_->setForceUpdateAllAabbs(false);
  world_->getSolverInfo().m_numIterations = settings_.solverIterations;
  gravity_ = settings_.gravity;
  world_->setGravity(bt(gravity_));
  queriesHitTriggers = settings_.queriesHitTriggers;
  // These two hooks are global to Bullet, not per world. All worlds set the same function, and it
  // finds the right world through the collider's engine.
  gCompoundChildShapePairCallback = &childPairCallback;
  gCompoundCompoundChildShapePairCallback = &childPairCallback;
  querySphere_ = std::make_unique<btSphereShape>(1.f);
  queryObject_ = std::make_unique<btCollisionObject>();
  queryObject_->setCollisionShape(querySphere_.get());
  // The index by which PairFilter knows a query object.
  queryObject_->setUserIndex(0);
  samples_.reserve(256);
  overlapScratch_.reserve(256);
  // The first crash of a ride finds its records ready (handlers nest a few deep).
  collisionPool_.reserve(8);
  for (collisionUsed_ = 0; collisionUsed_ < 4; ++collisionUsed_) (void)collisionRecord();
  collisionUsed_ = 0;
  pairs_.reserve(128);
  current_.reserve(128);
  events_.reserve(128);
  receivers_.reserve(16);
}

// Constraints go before the bodies they hold. The components may outlive this world, so their rec_
// is cleared; the handles are asked because a raw pointer could belong to a component already
// gone.
BulletWorld::~BulletWorld() {
  for (auto& j : joints_) {
    removeJoint(*j);
    if (auto* c = j->handle.get()) c->rec_ = nullptr;
  }
  for (auto& b : bodies_) {
    removeBody(*b);
    if (auto* rb = b->handle.get()) rb->rec_ = nullptr;
  }
  for (auto& c : colliders_) {
    if (c->inWorld) world_->removeCollisionObject(c->object.get());
    c->inWorld = false;
    if (auto* col = c->handle.get()) col->rec_ = nullptr;
  }
  joints_.clear();
  bodies_.clear();
  colliders_.clear();
}

// ---- registration ----

ColliderRec* BulletWorld::ensureCollider(Collider& c) {
  // The record stays with the collider until it is destroyed, through being disabled and enabled
  // again. colliders_ owns it by unique_ptr, so rec_ stays valid when the vector grows.
  if (c.rec_) return c.rec_;
  auto r = std::make_unique<ColliderRec>();
  r->c = &c;
  r->handle = &c;
  r->serial = c.serial();
  r->kind = c.kind();
  if (r->kind == Collider::Kind::Wheel) r->wheel = static_cast<WheelCollider*>(&c);
  c.rec_ = r.get();
  colliders_.push_back(std::move(r));
  return c.rec_;
}

BodyRec* BulletWorld::ensureBody(Rigidbody& rb) {
  if (rb.rec_) return rb.rec_;
  auto b = std::make_unique<BodyRec>();
  b->rb = &rb;
  b->handle = &rb;
  // Its colliders join in a later step (a body added to an object holding them): room now.
  b->solids.reserve(8);
  b->serial = nextPhysicsSerial();
  rb.rec_ = b.get();
  bodies_.push_back(std::move(b));
  return rb.rec_;
}

// Only queues the collider. Its body is looked up in sync, so a Rigidbody registered after it but
// before that sync is still found.
void BulletWorld::colliderEnabled(Collider& c) {
  ColliderRec* r = ensureCollider(c);
  if (r->active) return;
  r->active = true;
  r->ownerDirty = true;
  r->poseDirty = true;
  dirtyOwners_.push_back(r);
}

// Takes effect at once, unlike enabling. The record is kept, and if it still waits in
// dirtyOwners_, sync passes over it because it is not active.
void BulletWorld::colliderDisabled(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r || !r->active) return;
  r->active = false;
  endPairsOf(*r);
  detachCollider(*r);
}

void BulletWorld::colliderDestroyed(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  if (r->active) colliderDisabled(c);
  detachCollider(*r);
  // The queue holds raw pointers and can hold the same one twice, after a disable and enable
  // between two syncs. All of them must go before the record is freed.
  dirtyOwners_.erase(std::remove(dirtyOwners_.begin(), dirtyOwners_.end(), r), dirtyOwners_.end());
  c.rec_ = nullptr;
  colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [r](auto& p) { return p.get() == r; }),
                   colliders_.end());
}

void BulletWorld::colliderShapeChanged(Collider& c) {
  if (ColliderRec* r = c.rec_) r->shapeDirty = true;
}

// Queues the active colliders at and below `t` to look for their body again. Those that belong to
// a nested body are queued too and simply find the same owner.
void BulletWorld::markSubtreeOwners(Transform& t) {
  for (auto& comp : t.gameObject().components())
    if (auto* col = dynamic_cast<Collider*>(comp.get()))
      if (ColliderRec* r = col->rec_; r && r->active && !r->ownerDirty) {
        r->ownerDirty = true;
        dirtyOwners_.push_back(r);
      }
  for (Transform* ch : t.children()) markSubtreeOwners(*ch);
}

void BulletWorld::bodyEnabled(Rigidbody& rb) {
  BodyRec* b = ensureBody(rb);
  if (b->active) return;
  b->active = true;
  b->applied = false;
  // Forces a rebuild even when the Bullet body is left from an earlier time enabled. A body
  // without colliders is built as well, with an empty compound.
  b->compoundDirty = true;
  compoundsDirty_ = true;
  bodiesPending_ = true;
  b->stamp = ~0ull;
  markSubtreeOwners(rb.transform());
  // Joints that waited for this body get another try.
  jointsDirty_ = true;
}

void BulletWorld::bodyDisabled(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b || !b->active) return;
  // With this off, findOwner skips the body, so at the next sync its colliders go to a body
  // further up or become static.
  b->active = false;
  removeBody(*b);
  // Its colliders go to another body or become static.
  for (auto* list : {&b->solids, &b->triggers, &b->wheels})
    for (ColliderRec* r : *list) {
      // Done by hand here, because detachCollider would erase from the list this loop walks.
      if (r->object && r->inWorld) {
        world_->removeCollisionObject(r->object.get());
        r->inWorld = false;
      }
      r->body = nullptr;
      r->childIndex = -1;
      if (r->active && !r->ownerDirty) {
        r->ownerDirty = true;
        dirtyOwners_.push_back(r);
      }
    }
  b->solids.clear();
  b->triggers.clear();
  b->wheels.clear();
  markSubtreeOwners(rb.transform());
}

void BulletWorld::bodyDestroyed(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  if (b->active) bodyDisabled(rb);
  // No joint may keep pointing at the record freed below, nor a constraint at its Bullet body. A
  // marked joint is built again once its bodies allow it.
  for (auto& j : joints_)
    if (j->a == b || j->b == b) {
      removeJoint(*j);
      j->dirty = true;
    }
  rb.rec_ = nullptr;
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [b](auto& p) { return p.get() == b; }), bodies_.end());
}

void BulletWorld::jointEnabled(CharacterJoint& j) {
  if (!j.rec_) {
    auto r = std::make_unique<JointRec>();
    r->j = &j;
    r->handle = &j;
    j.rec_ = r.get();
    joints_.push_back(std::move(r));
  }
  // The constraint itself waits for syncJoints, when the bodies it needs are in the world.
  j.rec_->active = true;
  j.rec_->dirty = true;
  jointsDirty_ = true;
}

void BulletWorld::jointDisabled(CharacterJoint& j) {
  if (!j.rec_) return;
  removeJoint(*j.rec_);
  j.rec_->active = false;
}

void BulletWorld::jointDestroyed(CharacterJoint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  removeJoint(*r);
  j.rec_ = nullptr;
  joints_.erase(std::remove_if(joints_.begin(), joints_.end(), [r](auto& p) { return p.get() == r; }), joints_.end());
}

void BulletWorld::jointChanged(CharacterJoint& j) {
  if (!j.rec_) return;
  // The old constraint goes now and the new one comes in the next step.
  removeJoint(*j.rec_);
  j.rec_->dirty = true;
  jointsDirty_ = true;
}

void BulletWorld::adoptScene() {
  engine_.visit([this](GameObject& o) {
    // A body and its colliders may be met in either order: bodyEnabled queues the colliders
    // already registered, and later ones look for their body in sync.
    if (!o.activeInHierarchy()) return true;
    for (auto& comp : o.components()) {
      if (!comp->isActiveAndEnabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) bodyEnabled(*rb);
      else if (auto* c = dynamic_cast<Collider*>(comp.get())) colliderEnabled(*c);
      else if (auto* j = dynamic_cast<CharacterJoint*>(comp.get())) jointEnabled(*j);
    }
    return true;
  });
}

// ---- ownership and shapes ----

BodyRec* BulletWorld::findOwner(Collider& c) const {
  // The nearest registered and active body at or above the collider wins. With a body on A and
  // another on its child B, a collider under B joins B; when B is disabled it joins A.
  for (Transform* t = &c.transform(); t; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
        if (rb->rec_ && rb->rec_->active) return rb->rec_;
  return nullptr;
}

void BulletWorld::detachCollider(ColliderRec& r) {
  if (r.object && r.inWorld) {
    world_->removeCollisionObject(r.object.get());
    r.inWorld = false;
  }
  if (BodyRec* b = r.body) {
    auto drop = [&](std::vector<ColliderRec*>& v) { v.erase(std::remove(v.begin(), v.end(), &r), v.end()); };
    // A child index means the collider is a solid in the compound. Dropping number 1 of 0, 1 and 2
    // moves the last one up to 1, so the compound must be rebuilt before its child numbers match
    // solids again.
    if (r.childIndex >= 0) {
      drop(b->solids);
      b->compoundDirty = true;
      compoundsDirty_ = true;
    }
    drop(b->triggers);
    drop(b->wheels);
  }
  r.body = nullptr;
  r.childIndex = -1;
}

bool BulletWorld::buildShape(ColliderRec& r, Vec3 scale) {
  Collider& c = *r.c;
  // The shape goes first, since a triangle mesh shape reads from the mesh array. Scale is built
  // into the new shape, because Bullet's poses carry none. False means a mesh collider found no
  // triangles, and attachCollider then leaves it out of the world.
  r.shape.reset();
  r.meshArray.reset();
  Vec3 s = absV(scale);
  switch (r.kind) {
    case Collider::Kind::Box: {
      auto& b = static_cast<BoxCollider&>(c);
      Vec3 half = sk::scale(s, absV(b.size)) * 0.5f;
      // A flat box still gets some thickness. Otherwise size (2, 1, 1) at scale (3, 1, 1) gives
      // half extents (3, 0.5, 0.5).
      half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
      // The margin is a fifth of the smallest half extent, up to 0.04: a half extent of 0.1 gets
      // 0.02, and 0.2 or more gets 0.04.
      auto shape = std::make_unique<btBoxShape>(bt(half));
      // Small boxes need a small margin or their corners round off.
      shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      r.shape = std::move(shape);
      break;
    }
    case Collider::Kind::Sphere: {
      auto& b = static_cast<SphereCollider&>(c);
      // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale (1, 3,
      // 2) becomes 1.5.
      r.shape = std::make_unique<btSphereShape>(std::max(1e-4f, std::fabs(b.radius) * maxAbs(s)));
      break;
    }
    case Collider::Kind::Capsule: {
      auto& b = static_cast<CapsuleCollider&>(c);
      int axis = std::clamp(b.direction, 0, 2);
      // The radius follows the larger of the two scales across the capsule's axis.
      float other = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) other = std::max(other, s[i]);
      float radius = std::max(1e-4f, std::fabs(b.radius) * other);
      // `height` includes the round ends, while Bullet wants the straight part between them.
      // Height 2 with radius 0.5 leaves 1; height 0.5 with the same radius leaves 0, which is a
      // sphere.
      float line = std::max(0.f, std::fabs(b.height) * s[axis] - 2 * radius);
      if (axis == 0) r.shape = std::make_unique<btCapsuleShapeX>(radius, line);
      else if (axis == 2) r.shape = std::make_unique<btCapsuleShapeZ>(radius, line);
      else r.shape = std::make_unique<btCapsuleShape>(radius, line);
      break;
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<MeshCollider&>(c);
      auto* mr = c.gameObject().getComponent<MeshRenderer>();
      std::vector<Vec3> verts;
      std::vector<uint32_t> idx;
      if (mr) mr->localTriangles(verts, idx);
      if (verts.empty() || idx.size() < 3) {
        log::warning("MeshCollider on " + c.gameObject().name + " has no mesh to take its shape from");
        return false;
      }
      // Bullet's triangle mesh shape is meant for things that stay put, so a mesh under a body
      // becomes a hull. This reads r.body, which attachCollider sets beforehand.
      bool hull = m.convex || r.body != nullptr;
      if (!m.convex && r.body)
        log::warning("MeshCollider on " + c.gameObject().name + " moves with a body: using its convex hull");
      if (hull) {
        auto shape = std::make_unique<btConvexHullShape>();
        // The signed scale is used, so a mirrored object gets a mirrored hull. `false` puts off
        // the bounds until all points are in, and optimizeConvexHull then drops the points that do
        // not shape the hull.
        for (Vec3 v : verts) shape->addPoint(bt(sk::scale(v, scale)), false);
        shape->recalcLocalAabb();
        shape->optimizeConvexHull();
        shape->setMargin(0.005f);
        r.shape = std::move(shape);
      } else {
        r.meshVerts.clear();
        r.meshVerts.reserve(verts.size() * 3);
        for (Vec3 v : verts) {
          Vec3 w = sk::scale(v, scale);
          r.meshVerts.insert(r.meshVerts.end(), {w.x, w.y, w.z});
        }
        // Our triangles wind clockwise seen from the front; Bullet wants the front counter-clockwise.
        r.meshIndices.clear();
        r.meshIndices.reserve(idx.size());
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
          r.meshIndices.insert(r.meshIndices.end(), {int(idx[i]), int(idx[i + 2]), int(idx[i + 1])});
        // Bullet reads the vertices and indices in place, so the record keeps both vectors
        // unchanged for as long as the shape lives.
        r.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            int(r.meshIndices.size() / 3), r.meshIndices.data(), int(3 * sizeof(int)), int(verts.size()),
            r.meshVerts.data(), int(3 * sizeof(btScalar)));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(r.meshArray.get(), true);
        shape->setMargin(0.f);
        r.shape = std::move(shape);
      }
      break;
    }
    case Collider::Kind::Wheel: return true;  // a ray, not a shape
  }
  // colliderOfShape finds the record through this pointer.
  r.shape->setUserPointer(&r);
  return true;
}

void BulletWorld::attachCollider(ColliderRec& r) {
  Collider& c = *r.c;
  BodyRec* owner = findOwner(c);
  // Set before the shape is built, because buildShape chooses between hull and triangles by it.
  // The collider must be detached when it comes here, or it would stand in a body's list twice.
  r.body = owner;
  r.trigger = c.isTrigger && r.kind != Collider::Kind::Wheel;
  WorldPose wp = worldPose(c.transform());
  // A shape is kept while its fields and scale are the same. A mesh that is not convex is built
  // anew each time, since gaining or losing a body changes the kind of shape it needs.
  bool needShape = r.kind != Collider::Kind::Wheel &&
                   (r.shapeDirty || !r.shape || !(absV(wp.scale) == r.builtScale) ||
                    (r.kind == Collider::Kind::Mesh && !static_cast<MeshCollider&>(c).convex));
  if (needShape) {
    r.builtScale = absV(wp.scale);
    if (!buildShape(r, wp.scale)) {
      r.shape.reset();
      r.shapeDirty = false;
      return;
    }
  }
  r.shapeDirty = false;
  r.sig = signatureOf(c);
  if (r.kind == Collider::Kind::Wheel) {
    // Without a body the wheel is in no list. It never gets an object in the Bullet world either
    // way.
    if (owner) owner->wheels.push_back(&r);
    r.prevCompression = 0;
    r.wasGrounded = false;
    return;
  }
  if (owner && !r.trigger) {
    r.childIndex = int(owner->solids.size());
    owner->solids.push_back(&r);
    owner->compoundDirty = true;
    compoundsDirty_ = true;
    // Measured up to the body, so syncBodies sees a collider moved within the body but not the
    // body's own motion.
    relativeStamp(c.transform(), &owner->rb->transform(), r.stamp);
    return;
  }
  // An object of its own: a static solid, or a trigger (static or riding on a body).
  if (!r.object) r.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *r.object;
  o.setCollisionShape(r.shape.get());
  o.setUserPointer(&r);
  o.setUserIndex(kTagCollider);
  o.setFriction(c.friction);
  o.setRestitution(c.bounciness);
  int flags = 0;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // A trigger on a body is moved by syncBodies, not by forces, hence kinematic; an object without
  // a body is static.
  flags |= owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  o.setCollisionFlags(flags);
  if (owner) {
    owner->triggers.push_back(&r);
    // Kept awake so that Bullet refreshes its bounds as it rides along.
    o.forceActivationState(DISABLE_DEACTIVATION);
    // Frame relative to the body's object.
    WorldPose bp = worldPose(owner->rb->transform());
    Vec3 cw = wp.position + wp.rotation * scale(wp.scale, shapeCenter(c));
    Quat inv = bp.rotation.inverse();
    // With the body at x 4 and the shape's centre at x 12, both unturned, local is x 8.
    // Multiplying the body's pose by it gives the world pose back.
    r.local = toBt(inv * (cw - bp.position), inv * wp.rotation);
    relativeStamp(c.transform(), &owner->rb->transform(), r.stamp);
    o.setWorldTransform(toBt(bp.position, bp.rotation) * r.local);
  } else {
    // Static objects start asleep, so a later move goes through updateSingleAabb in setObjectPose.
    o.forceActivationState(ISLAND_SLEEPING);
    Vec3 cw = wp.position + wp.rotation * scale(wp.scale, shapeCenter(c));
    r.local = toBt(cw, wp.rotation);
    r.stamp = wp.stamp;
    o.setWorldTransform(r.local);
  }
  o.setInterpolationWorldTransform(o.getWorldTransform());
  // Group and mask are left wide open because, with a filter callback set, Bullet decides on pairs
  // by that callback instead.
  world_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  r.inWorld = true;
}

void BulletWorld::rebuildCompound(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  WorldPose bp = worldPose(rb.transform());
  b.scale = absV(bp.scale);
  // The offset from the object's origin to its centre of mass, with the scale applied.
  b.comLocal = bt(scale(bp.scale, rb.centerOfMass));
  b.com = rb.centerOfMass;
  // `false` leaves out Bullet's tree over the children.
  auto compound = std::make_unique<btCompoundShape>(false, int(b.solids.size()));
  Quat inv = bp.rotation.inverse();
  // Bullet takes a body's origin as its centre of mass, so the children shift the opposite way.
  // With the centre at y -0.5, a child at the object's origin sits at y 0.5 in the compound, and
  // the body itself is placed 0.5 below the object.
  btTransform unCom(btQuaternion::getIdentity(), -b.comLocal);
  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderRec& r = *b.solids[i];
    WorldPose wp = worldPose(r.c->transform());
    Vec3 cw = wp.position + wp.rotation * scale(wp.scale, shapeCenter(*r.c));
    r.local = toBt(inv * (cw - bp.position), inv * wp.rotation);
    // Child number and place in solids agree here, and colliderOf relies on it.
    r.childIndex = int(i);
    relativeStamp(r.c->transform(), &rb.transform(), r.stamp);
    compound->addChildShape(unCom * r.local, r.shape.get());
  }
  bool wasInWorld = b.inWorld;
  if (b.body) {
    // The body leaves the world while its shape is swapped, so pairs and contacts found with the
    // old shape go too. addBody puts it back at the end.
    if (b.inWorld) {
      world_->removeRigidBody(b.body.get());
      b.inWorld = false;
    }
    // Done before b.compound is replaced, since that frees the shape the body was using.
    b.body->setCollisionShape(compound.get());
  }
  b.compound = std::move(compound);
  if (!b.body) {
    // Mass 1 is a filler until applyBodySettings sets the real one. There is no motion state,
    // because poses are read and written directly.
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, b.compound.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kTagBody);
    // Keeps the world's gravity from overwriting the body's own, which depends on useGravity.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  }
  // Friction of the first collider stands for the whole body.
  if (!b.solids.empty()) {
    b.body->setFriction(b.solids[0]->c->friction);
    b.body->setRestitution(b.solids[0]->c->bounciness);
  }
  b.compoundDirty = false;
  b.applied = false;  // mass properties depend on the shape
  (void)wasInWorld;
  b.body->setWorldTransform(toBt(bp.position, bp.rotation) * btTransform(btQuaternion::getIdentity(), b.comLocal));
  b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  b.stamp = bp.stamp;
  b.pos = bp.position;
  b.rot = bp.rotation;
  addBody(b);
}

void BulletWorld::addBody(BodyRec& b) {
  if (b.inWorld || !b.body) return;
  world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
  // A joint that waited for this body can now be built, in the same step if syncJoints is still to
  // come.
  jointsDirty_ = true;
}

void BulletWorld::removeBody(BodyRec& b) {
  // A constraint must not stay in the world without its body. The joint stays dirty and is built
  // again when the body returns.
  for (auto& j : joints_)
    if (j->a == &b || j->b == &b) {
      removeJoint(*j);
      j->dirty = true;
      jointsDirty_ = true;
    }
  if (b.body && b.inWorld) world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

float BulletWorld::bulletDamping(float drag, float dt) const {
  // Per step the velocity is scaled by (1 - drag * dt); Bullet scales by (1 - d)^dt.
  if (drag <= 0 || dt <= 0) return 0;
  // Solving (1 - d)^dt = 1 - drag * dt for d gives the formula below. With drag 1 and dt 0.02, a
  // step keeps 0.98 of the speed, 0.98^50 is about 0.364, and d is about 0.636.
  float perStep = 1.f - drag * dt;
  // A drag this strong stops the body within one step.
  if (perStep <= 0) return 1.f;
  return std::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
}

void BulletWorld::applyBodySettings(BodyRec& b, float dt) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  // The record remembers what Bullet was last told, and the blocks below write only what differs.
  // A cleared `applied` makes the mass and damping blocks run regardless.
  bool changed = !b.applied;
  bool sleepAllowed = rb.sleepingAllowed && sleepingAllowed_;
  if (changed || rb.isKinematic != b.kinematic || rb.mass != b.mass) {
    bool refreshPairs = b.kinematic != rb.isKinematic && b.inWorld;
    b.kinematic = rb.isKinematic;
    if (refreshPairs) {
      // The broadphase decided which pairs to track by the old flag: let it decide again.
      world_->removeRigidBody(&body);
      world_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    b.mass = rb.mass;
    if (b.kinematic) {
      // Mass 0 makes Bullet flag the body static, and a body the world holds as static is never
      // integrated once it turns dynamic (a ragdoll after the throw): flags after the mass.
      body.setMassProps(0, btVector3(0, 0, 0));
      body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                             ~btCollisionObject::CF_STATIC_OBJECT);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                          btCollisionObject::CF_STATIC_OBJECT));
      // Bullet reads a mass of 0 as static, so a dynamic body gets a small one at least.
      float m = std::max(rb.mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(m, inertia);
      else inertia = btVector3(m, m, m) * (1.f / 6.f);  // a unit cube
      body.setMassProps(m, inertia);
      // Keep the velocity code gave while the body was kinematic (a thrown ragdoll part).
      body.setLinearVelocity(bt(rb.velocity_));
      body.setAngularVelocity(bt(rb.angularVelocity_));
      // Fast small bodies sweep so they do not pass through thin things.
      btVector3 mn, mx;
      b.compound->getAabb(btTransform::getIdentity(), mn, mx);
      // The thinnest side of the bounds decides. For sides 1, 0.2 and 2, sweeping starts when the
      // body moves more than 0.1 in a step, with a sphere of radius 0.08 that fits inside it.
      float ext = float((mx - mn).minAxis() >= 0 ? (mx - mn)[(mx - mn).minAxis()] : 0);
      if (b.compound->getNumChildShapes() > 0 && ext > 0) {
        body.setCcdMotionThreshold(ext * 0.5f);
        body.setCcdSweptSphereRadius(ext * 0.4f);
      }
    }
    body.updateInertiaTensor();
    // The remembered gravity and freeze values are wiped for the blocks below. Those come after
    // the mass because setGravity works out a force from it.
    b.gravityRevision = 0;
    b.freezeP = b.freezeR = Vec3{-1, -1, -1};
    b.sleepAllowed = !sleepAllowed;  // force the activation update below
  }
  if (b.gravityRevision != gravityRevision_ || rb.useGravity != b.gravity) {
    b.gravity = rb.useGravity;
    b.gravityRevision = gravityRevision_;
    body.setGravity(b.gravity && !b.kinematic ? bt(gravity_) : btVector3(0, 0, 0));
    b.sleepAllowed = !sleepAllowed;
  }
  // dt belongs to the comparison, since the converted damping depends on the step length.
  if (changed || rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != b.dampingDt) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingDt = dt;
    body.setDamping(bulletDamping(rb.drag, dt), bulletDamping(rb.angularDrag, dt));
  }
  if (!(rb.freezePosition == b.freezeP) || !(rb.freezeRotation == b.freezeR)) {
    b.freezeP = rb.freezePosition;
    b.freezeR = rb.freezeRotation;
    // A frozen axis gets factor 0: freezing (0, 1, 0) gives (1, 0, 1). The factors hold back new
    // forces only, so speed already present on a frozen axis is removed as well.
    auto factor = [](Vec3 f) { return btVector3(f.x != 0 ? 0 : 1, f.y != 0 ? 0 : 1, f.z != 0 ? 0 : 1); };
    body.setLinearFactor(factor(rb.freezePosition));
    body.setAngularFactor(factor(rb.freezeRotation));
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
  }
  // Kinematic bodies and bodies not allowed to sleep are held in DISABLE_DEACTIVATION. Bullet does
  // not leave that state through setActivationState, so it has to be forced back to ACTIVE_TAG.
  if (sleepAllowed != b.sleepAllowed || b.kinematic != (body.getActivationState() == DISABLE_DEACTIVATION && !b.sleepAllowed)) {
    b.sleepAllowed = sleepAllowed;
    if (b.kinematic || !sleepAllowed) body.forceActivationState(DISABLE_DEACTIVATION);
    else if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    body.setSleepingThresholds(settings_.sleepLinear, settings_.sleepAngular);
  }
  b.detect = rb.detectCollisions;
  b.maxAngular = rb.maxAngularVelocity;
  b.applied = true;
}

// ---- the per-step sync ----

void BulletWorld::sync() {
  // A nested call returns and leaves the work to the outer one. Only marked records are handled
  // here; moved transforms and changed fields are noticed in step and syncBodies.
  if (syncing_) return;
  syncing_ = true;
  // Owners first: a collider's body decides where its shape goes.
  if (!dirtyOwners_.empty()) {
    // Swapped out first, so anything queued during the loop lands in the other list and does not
    // disturb the iteration.
    scratchColliders_.swap(dirtyOwners_);
    for (ColliderRec* r : scratchColliders_) {
      r->ownerDirty = false;
      if (!r->active || !r->c) continue;
      detachCollider(*r);
      attachCollider(*r);
    }
    scratchColliders_.clear();
  }
  if (compoundsDirty_) {
    compoundsDirty_ = false;
    for (auto& b : bodies_)
      if (b->active && b->compoundDirty) rebuildCompound(*b);
  }
  // Bodies enabled since the last sync get their Bullet body (queries call this often).
  if (bodiesPending_) {
    bodiesPending_ = false;
    for (auto& b : bodies_)
      if (b->active && !b->body) rebuildCompound(*b);
  }
  syncing_ = false;
}

void BulletWorld::setObjectPose(ColliderRec& r, const btTransform& t) {
  btCollisionObject& o = *r.object;
  o.setWorldTransform(t);
  o.setInterpolationWorldTransform(t);
  // Bullet refreshes the bounds of every active object when it steps, before anything reads
  // them; only a sleeping one (a static moved by code) needs it done here.
  if (r.inWorld && !o.isActive()) world_->updateSingleAabb(&o);
}

void BulletWorld::syncBodies(float dt) {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.active || !b.body) continue;
    Rigidbody& rb = *b.rb;
    // Only a transform moved by code (or a parent of it) needs its pose worked out again.
    uint64_t stamp = poseStamp(rb.transform());
    // writeBack stores the stamp after its own writes, so a difference means that something else
    // has since moved this transform or one above it.
    bool moved = stamp != b.stamp;
    WorldPose wp;
    if (moved) wp = worldPose(rb.transform());
    if ((moved && !(absV(wp.scale) == b.scale)) || !(rb.centerOfMass == b.com)) {
      rebuildCompound(b);
      // A new centre of mass alone gets here with wp still unset, so the pose is worked out and
      // applied below in that case too.
      moved = true;
      wp = worldPose(rb.transform());
    }
    // A collider under the body moved relative to it, or left it.
    for (ColliderRec* r : b.solids) {
      uint64_t s = 0;
      // The collider no longer sits under this body. It is queued, and the sync after syncBodies
      // finds its new owner.
      if (!relativeStamp(r->c->transform(), &rb.transform(), s)) {
        if (!r->ownerDirty) {
          r->ownerDirty = true;
          dirtyOwners_.push_back(r);
        }
      } else if (s != r->stamp) {
        b.compoundDirty = true;
      }
    }
    if (b.compoundDirty) rebuildCompound(b);
    applyBodySettings(b, dt);
    btRigidBody& body = *b.body;
    // Turns the object's pose into the pose of its centre of mass, which is what Bullet holds.
    btTransform comOffset(btQuaternion::getIdentity(), b.comLocal);
    b.writeTarget = false;
    if (moved) {
      // Moved by code: a teleport. Velocity is kept, as designers expect of a moved body.
      b.pos = wp.position;
      b.rot = wp.rotation;
      btTransform t = toBt(wp.position, wp.rotation) * comOffset;
      body.setWorldTransform(t);
      body.setInterpolationWorldTransform(t);
      b.stamp = wp.stamp;
      if (!b.kinematic) body.activate(true);
    }
    if (b.kinematic) {
      // Kept from before the move, to work out the velocity from the way travelled. Moving 0.1
      // units in a 0.02 second step gives 5 units per second, and contacts push with that.
      btTransform start = body.getWorldTransform();
      body.setInterpolationWorldTransform(start);
      if (rb.hasMovePos_ || rb.hasMoveRot_) {
        if (rb.hasMovePos_) b.pos = rb.movePos_;
        if (rb.hasMoveRot_) b.rot = rb.moveRot_;
        body.setWorldTransform(toBt(b.pos, b.rot) * comOffset);
        // Tells writeBack to put this pose on the transform after the simulation.
        b.writeTarget = true;
        rb.hasMovePos_ = rb.hasMoveRot_ = false;
        btVector3 v, w;
        btTransformUtil::calculateVelocity(start, body.getWorldTransform(), dt, v, w);
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
      } else {
        // Teleported or left alone: no speed to push others with.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
      }
      rb.velocityDirty_ = rb.angularDirty_ = false;
      // Forces do not act on a kinematic body. They are dropped so they do not pile up and fire
      // when it turns dynamic.
      rb.force_ = rb.torque_ = rb.dv_ = rb.dw_ = rb.dwPerSecond_ = rb.angularImpulse_ = Vec3{};
    } else {
      bool wake = false;
      // An assigned velocity goes first and the increments further down are added to it, so
      // setting a velocity and then adding a change in one step keeps both.
      if (rb.velocityDirty_) {
        body.setLinearVelocity(bt(rb.velocity_) * body.getLinearFactor());
        rb.velocityDirty_ = false;
        wake = true;
      }
      if (rb.angularDirty_) {
        body.setAngularVelocity(bt(rb.angularVelocity_) * body.getAngularFactor());
        rb.angularDirty_ = false;
        wake = true;
      }
      if (!(rb.force_ == Vec3{})) body.applyCentralForce(bt(rb.force_)), wake = true;
      if (!(rb.torque_ == Vec3{})) body.applyTorque(bt(rb.torque_)), wake = true;
      if (!(rb.dv_ == Vec3{})) {
        body.setLinearVelocity(body.getLinearVelocity() + bt(rb.dv_) * body.getLinearFactor());
        wake = true;
      }
      if (!(rb.angularImpulse_ == Vec3{})) body.applyTorqueImpulse(bt(rb.angularImpulse_)), wake = true;
      // dwPerSecond_ is a rate: 10 per second over a step of 0.02 adds 0.2, while dw_ is added
      // whole.
      Vec3 dw = rb.dw_ + rb.dwPerSecond_ * dt;
      if (!(dw == Vec3{})) {
        body.setAngularVelocity(body.getAngularVelocity() + bt(dw) * body.getAngularFactor());
        wake = true;
      }
      rb.force_ = rb.torque_ = rb.dv_ = rb.dw_ = rb.dwPerSecond_ = rb.angularImpulse_ = Vec3{};
      if (wake || rb.wakeRequest_) body.activate(true);
      // Comes after the wake-up, so when both are asked for in one step, sleep wins.
      if (rb.sleepRequest_ && b.sleepAllowed) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(ISLAND_SLEEPING);
      }
    }
    rb.wakeRequest_ = rb.sleepRequest_ = false;
    // Triggers riding on the body follow the pose used for this step.
    if (!b.triggers.empty()) {
      btTransform objectPose = toBt(b.pos, b.rot);
      for (ColliderRec* r : b.triggers) setObjectPose(*r, objectPose * r->local);
    }
  }
}

void BulletWorld::syncJoints() {
  if (!jointsDirty_) return;
  // Cleared before building. A joint that still cannot be built stays dirty and is tried again
  // when something raises the flag, as addBody does.
  jointsDirty_ = false;
  for (auto& j : joints_)
    if (j->active && (j->dirty || !j->c)) buildJoint(*j);
}

void BulletWorld::buildJoint(JointRec& jr) {
  removeJoint(jr);
  CharacterJoint& j = *jr.j;
  // A broken joint is not built again, even if it is marked dirty before its component is gone.
  if (j.broken_) return;
  auto* rbA = j.gameObject().getComponent<Rigidbody>();
  BodyRec* a = rbA ? rbA->rec_ : nullptr;
  if (!a || !a->active || !a->body || !a->inWorld) {
    jr.dirty = true;
    return;
  }
  BodyRec* b = nullptr;
  if (j.connectedBody) {
    Rigidbody* rbB = j.connectedBody.get();
    b = rbB->rec_;
    if (!b || !b->active || !b->body || !b->inWorld) {
      jr.dirty = true;  // waits for the other body
      return;
    }
  }
  Transform& t = j.transform();
  Vec3 x = j.axis.normalized();
  // An axis too short to point anywhere is replaced by the right axis.
  if (x.sqrLength() < 0.5f) x = Vec3::right();
  // Takes the part along x out of swingAxis so the two stand at right angles: axis (1, 0, 0) with
  // swingAxis (1, 1, 0) gives (0, 1, 0).
  Vec3 y = j.swingAxis - x * dot(j.swingAxis, x);
  y = y.normalized();
  // Nothing is left when swingAxis is zero or parallel to the axis. Up then serves as the helper,
  // unless the axis itself is close to vertical.
  if (y.sqrLength() < 0.5f) y = std::fabs(x.y) < 0.9f ? cross(Vec3::up(), x).normalized() : Vec3::forward();
  Vec3 z = cross(x, y);
  // The constructor takes rows, so x, y and z end up as the columns.
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btQuaternion local;
  basis.getRotation(local);
  WorldPose wp = worldPose(t);
  btTransform jointWorld(bt(wp.rotation) * local, bt(wp.position + wp.rotation * scale(wp.scale, j.anchor)));
  // The twist range need not be symmetric: centre it by turning A's frame.
  float mid = (j.lowTwistLimit + j.highTwistLimit) * 0.5f * kDeg2Rad;
  float half = std::fabs(j.highTwistLimit - j.lowTwistLimit) * 0.5f * kDeg2Rad;
  // Each frame is relative to its body's centre of mass, as Bullet expects, and not to the
  // object's origin.
  btTransform frameA = a->body->getCenterOfMassTransform().inverse() * jointWorld *
                       btTransform(btQuaternion(btVector3(1, 0, 0), mid));
  std::unique_ptr<btConeTwistConstraint> c;
  if (b) {
    btTransform frameB = b->body->getCenterOfMassTransform().inverse() * jointWorld;
    c = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA, frameB);
  } else {
    // Held to the world where the joint is now (Bullet's one-body form would hold it at the origin).
    c = std::make_unique<btConeTwistConstraint>(*a->body, btTypedConstraint::getFixedBody(), frameA, jointWorld);
  }
  // Bullet's first swing span turns about the frame's z, the second about its y (swingAxis).
  c->setLimit(std::fabs(j.swing2Limit) * kDeg2Rad, std::fabs(j.swing1Limit) * kDeg2Rad, half);
  // Bullet compares impulses, so the force is multiplied by the step: 1000 at 0.02 seconds gives
  // 20. An infinite breakForce sets no threshold.
  if (std::isfinite(j.breakForce)) c->setBreakingImpulseThreshold(j.breakForce * lastDt_);
  // The second argument switches collisions between the two linked bodies off, hence the negation.
  world_->addConstraint(c.get(), !j.enableCollision);
  jr.c = std::move(c);
  jr.a = a;
  jr.b = b;
  jr.dirty = false;
  a->body->activate(true);
  if (b) b->body->activate(true);
}

// Leaves the dirty mark to the caller: a joint that is to come back must be marked, and one being
// disabled is not.
void BulletWorld::removeJoint(JointRec& j) {
  if (j.c) world_->removeConstraint(j.c.get());
  j.c.reset();
  j.a = j.b = nullptr;
}

// ---- stepping ----

void BulletWorld::step(float dt) {
  if (dt <= 0) return;
  // Set before syncJoints, where buildJoint uses it for the break threshold.
  lastDt_ = dt;
  sync();
  // Shape fields changed by code.
  for (auto& up : colliders_) {
    ColliderRec& r = *up;
    if (!r.active || r.ownerDirty) continue;
    if (r.shapeDirty || !(signatureOf(*r.c) == r.sig)) {
      r.shapeDirty = true;
      r.ownerDirty = true;
      dirtyOwners_.push_back(&r);
    }
  }
  // syncBodies reads solids and compounds, so new shapes must be in place before it runs.
  sync();
  syncBodies(dt);
  sync();  // owners that changed under a body
  // Static colliders and triggers moved by code.
  for (auto& up : colliders_) {
    ColliderRec& r = *up;
    // Colliders with a body follow it through syncBodies; this loop is for those standing alone.
    if (!r.active || r.body || !r.object || !r.inWorld) continue;
    if (poseStamp(r.c->transform()) == r.stamp) continue;
    WorldPose wp = worldPose(r.c->transform());
    r.stamp = wp.stamp;
    if (!(absV(wp.scale) == r.builtScale)) {
      // The scale is part of the shape, so a new scale means a new attach and not just a new pose.
      r.shapeDirty = true;
      r.ownerDirty = true;
      dirtyOwners_.push_back(&r);
      continue;
    }
    // Maybe it now sits under a body.
    if (findOwner(*r.c)) {
      r.ownerDirty = true;
      dirtyOwners_.push_back(&r);
      continue;
    }
    Vec3 cw = wp.position + wp.rotation * scale(wp.scale, shapeCenter(*r.c));
    r.local = toBt(cw, wp.rotation);
    setObjectPose(r, r.local);
  }
  // Handles what the loop above queued, so bodies and colliders are settled before joints and
  // wheels use them.
  sync();
  syncJoints();
  updateWheels(dt);
  // Velocities before the step, for the relative velocity of new contacts.
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.active || !b.body) continue;
    b.preVel = b.body->getLinearVelocity();
    b.preAngVel = b.body->getAngularVelocity();
    b.preCom = b.body->getCenterOfMassPosition();
  }
  // With 0 substeps Bullet takes exactly one step of dt, without saving up time or interpolating.
  world_->stepSimulation(dt, 0, dt);
  // Comes before the events, so handlers read the poses and velocities of this step.
  writeBack(dt);
  // Broken joints go, as the designer's joint would.
  for (auto& j : joints_)
    if (j->c && !j->c->isEnabled()) {
      // Bullet disables a constraint that went over its threshold and leaves it in the world, so
      // it is taken out here.
      removeJoint(*j);
      if (auto* cj = j->handle.get()) {
        cj->broken_ = true;
        engine_.destroy(cj);
      }
    }
  collectContacts();
  deliver();
}

void BulletWorld::writeBack(float dt) {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.active || !b.body || !b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (b.kinematic) {
      // Only a pose asked for through a move is written; otherwise the transform already holds it.
      if (b.writeTarget) {
        rb.transform().setPosition(b.pos);
        rb.transform().setRotation(b.rot);
        b.stamp = poseStamp(rb.transform());
        b.writeTarget = false;
      }
      rb.velocity_ = sk3(body.getLinearVelocity());
      rb.angularVelocity_ = sk3(body.getAngularVelocity());
      continue;
    }
    // A sleeping body has not moved. Leaving its transform alone also keeps the stamp equal, so
    // the next step does not take it for moved.
    if (body.isActive()) {
      btVector3 w = body.getAngularVelocity();
      float wl = float(w.length());
      // Scales the spin down and keeps its axis: with a limit of 7, a speed of 14 is halved.
      if (b.maxAngular > 0 && wl > b.maxAngular) body.setAngularVelocity(w * (b.maxAngular / wl));
      const btTransform& t = body.getWorldTransform();
      btQuaternion q = t.getRotation();
      // Goes back from the centre of mass to the object's origin. With the centre at y -0.5 and no
      // rotation, a Bullet height of 3 gives 3.5.
      btVector3 origin = t.getOrigin() - quatRotate(q, b.comLocal);
      b.pos = sk3(origin);
      b.rot = skq(q);
      rb.transform().setPosition(b.pos);
      rb.transform().setRotation(b.rot);
      // Taken after both writes, so that they do not look like a move by code.
      b.stamp = poseStamp(rb.transform());
    }
    rb.velocity_ = sk3(body.getLinearVelocity());
    rb.angularVelocity_ = sk3(body.getAngularVelocity());
  }
}

// ---- misc ----

void BulletWorld::setGravity(Vec3 g) {
  gravity_ = g;
  world_->setGravity(bt(g));
  // Bodies do not take the world's gravity, so the new number tells applyBodySettings to hand it
  // to each of them in the next step.
  ++gravityRevision_;
}

void BulletWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  uint64_t sa = a.serial(), sb = b.serial();
  // The smaller serial goes first, so the order of the arguments does not matter: 9 and 4 are
  // stored as (4, 9), and once only.
  std::pair<uint64_t, uint64_t> k{std::min(sa, sb), std::max(sa, sb)};
  auto it = std::find(ignoredPairs_.begin(), ignoredPairs_.end(), k);
  if (ignore && it == ignoredPairs_.end()) ignoredPairs_.push_back(k);
  if (!ignore && it != ignoredPairs_.end()) ignoredPairs_.erase(it);
}

bool BulletWorld::pairIgnored(uint64_t a, uint64_t b) const {
  if (ignoredPairs_.empty()) return false;
  // Must order the pair the same way as ignoreCollision does.
  std::pair<uint64_t, uint64_t> k{std::min(a, b), std::max(a, b)};
  return std::find(ignoredPairs_.begin(), ignoredPairs_.end(), k) != ignoredPairs_.end();
}

bool BulletWorld::isSleeping(const Rigidbody& rb) const {
  BodyRec* b = rb.rec_;
  return b && b->body && b->inWorld && !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

int BulletWorld::bodyCount() const {
  int n = 0;
  for (auto& b : bodies_) n += b->active && b->inWorld;
  return n;
}
int BulletWorld::colliderCount() const {
  int n = 0;
  // Solids inside a compound have no object of their own and are counted by their child index.
  // Wheels and meshes without triangles have neither and are left out.
  for (auto& c : colliders_) n += c->active && (c->inWorld || c->childIndex >= 0);
  return n;
}

ColliderRec* BulletWorld::colliderOfShape(const btCollisionShape* s) {
  // A compound carries no record; its children do.
  if (!s || s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) return nullptr;
  return static_cast<ColliderRec*>(s->getUserPointer());
}

ColliderRec* BulletWorld::colliderOf(const btCollisionObject* o, int child) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kTagBody) return nullptr;
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  // rebuildCompound adds the children in the order of solids, so Bullet's child number is an index
  // into it.
  if (child >= 0 && child < int(b->solids.size())) return b->solids[size_t(child)];
  // With a single solid the answer is clear even without a usable child number; with several it is
  // null.
  if (b->solids.size() == 1) return b->solids[0];
  return nullptr;
}

// Decides for whole objects whether a tracked pair is worked out in this step. Pairs with a
// trigger skip the tests for motion and detectCollisions, but not the one for layers and ignored
// pairs.
bool BulletWorld::wantsContact(const btCollisionObject* a, const btCollisionObject* b) const {
  BodyRec* ba = bodyOfObject(a);
  BodyRec* bb = bodyOfObject(b);
  bool trig = isTriggerObject(a) || isTriggerObject(b);
  if (!trig) {
    // Something must move on its own; kinematic and static things pass through each other.
    bool dyn = (ba && ba->dynamic() && a->getUserIndex() == kTagBody) || (bb && bb->dynamic() && b->getUserIndex() == kTagBody);
    if (!dyn) return false;
    if ((ba && !ba->detect) || (bb && !bb->detect)) return false;
  }
  // Layers of single-collider objects here; compound parts are checked child by child.
  if (a->getUserIndex() == kTagCollider && b->getUserIndex() == kTagCollider) {
    auto* ca = static_cast<ColliderRec*>(a->getUserPointer());
    auto* cb = static_cast<ColliderRec*>(b->getUserPointer());
    if (!settings_.layersCollide(ca->layer(), cb->layer())) return false;
    if (pairIgnored(ca->serial, cb->serial)) return false;
  }
  return true;
}

}  // namespace sk
