// Internal to the physics folder: the Bullet world behind BulletPhysics and the physics
// components. Includes Bullet, so nothing outside src/platform/physics includes it.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"

namespace sk {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 sk3(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quat skq(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }

// World pose of a transform computed in one walk, with a stamp that changes whenever the
// transform or any of its parents is moved by code.
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  uint64_t stamp = 0;
};
WorldPose worldPose(const Transform& t);
// Just the stamp of worldPose, without working out the pose.
uint64_t poseStamp(const Transform& t);

// Tags in btCollisionObject::getUserIndex.
enum ObjectTag : int { kTagBody = 1, kTagCollider = 2 };

struct BodyRec;

// Content of a collider's shape fields, to notice changes made by code.
struct ShapeSig {
  Vec3 center, size;
  float radius = 0, height = 0, friction = 0, bounciness = 0;
  int direction = 0;
  bool trigger = false, convex = false;
  bool operator==(const ShapeSig&) const = default;
};

struct ColliderRec {
  Collider* c = nullptr;
  Handle<Collider> handle;
  uint64_t serial = 0;
  Collider::Kind kind = Collider::Kind::Box;
  bool active = false;   // enabled and in the world
  bool trigger = false;  // as built
  bool shapeDirty = true;
  bool ownerDirty = true;
  bool poseDirty = true;
  BodyRec* body = nullptr;
  int childIndex = -1;  // in the body's compound
  std::unique_ptr<btCollisionShape> shape;
  // Triangle data kept alive for mesh shapes.
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVerts;
  std::vector<int> meshIndices;
  // Own collision object: static solids and every trigger.
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  uint64_t stamp = ~0ull;  // world stamp (static) or stamp relative to the body (attached)
  Vec3 builtScale{0, 0, 0};
  ShapeSig sig;  // fields the shape was built from
  // Shape frame relative to the body's object (world units, centre included), or in the
  // world for a static collider.
  btTransform local = btTransform::getIdentity();
  // Wheels.
  WheelCollider* wheel = nullptr;
  float prevCompression = 0;
  bool wasGrounded = false;
  int layer() const { return c->gameObject().layer; }
};

struct JointRec;

struct BodyRec {
  Rigidbody* rb = nullptr;
  Handle<Rigidbody> handle;
  uint64_t serial = 0;
  bool active = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  bool compoundDirty = true;
  std::vector<ColliderRec*> solids;
  std::vector<ColliderRec*> triggers;
  std::vector<ColliderRec*> wheels;
  std::vector<JointRec*> joints;
  // What was last applied to Bullet.
  float mass = -1, drag = -1, angularDrag = -1, dampingDt = -1, maxAngular = -1;
  bool kinematic = false, gravity = true, sleepAllowed = true, detect = true;
  bool applied = false;
  Vec3 com, freezeP{-1, -1, -1}, freezeR{-1, -1, -1};
  Vec3 scale{0, 0, 0};
  uint64_t gravityRevision = 0;
  btVector3 comLocal{0, 0, 0};  // centre of mass in the object's frame, world units
  uint64_t stamp = ~0ull;
  // The object pose used for this step (after teleports and kinematic targets).
  Vec3 pos;
  Quat rot;
  bool writeTarget = false;  // a kinematic move to write back after the step
  // Before the step, for the relative velocity of contacts.
  btVector3 preVel{0, 0, 0}, preAngVel{0, 0, 0}, preCom{0, 0, 0};
  bool dynamic() const { return !kinematic; }
};

struct JointRec {
  CharacterJoint* j = nullptr;
  Handle<CharacterJoint> handle;
  std::unique_ptr<btTypedConstraint> c;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  bool dirty = true;
  bool active = false;
};

// One contact point between two colliders, lower serial first.
struct ContactSample {
  uint64_t ka = 0, kb = 0;
  bool trigger = false;
  ColliderRec* a = nullptr;
  ColliderRec* b = nullptr;
  btVector3 point;
  btVector3 normal;  // from b towards a
  float separation = 0;
  uint32_t order = 0;  // arrival, so sorting keeps the manifolds' order within a pair
};

struct PairState {
  uint64_t ka = 0, kb = 0;
  bool trigger = false;
  Handle<Collider> a, b;
  ColliderRec* ra = nullptr;
  ColliderRec* rb = nullptr;
  int first = 0, count = 0;  // contact samples of this step
};

enum class EventKind { Enter, Stay, Exit };
struct PairEvent {
  EventKind kind;
  PairState pair;
};

class BulletWorld {
 public:
  BulletWorld(Engine& engine, const PhysicsSettings& settings);
  ~BulletWorld();

  Engine& engine() { return engine_; }
  const PhysicsSettings& settings() const { return settings_; }
  PhysicsSettings& settings() { return settings_; }

  // Component notifications.
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c);
  void colliderDestroyed(Collider& c);
  void colliderShapeChanged(Collider& c);
  void bodyEnabled(Rigidbody& rb);
  void bodyDisabled(Rigidbody& rb);
  void bodyDestroyed(Rigidbody& rb);
  void jointEnabled(CharacterJoint& j);
  void jointDisabled(CharacterJoint& j);
  void jointDestroyed(CharacterJoint& j);
  void jointChanged(CharacterJoint& j);
  // Registers every enabled physics component of the scene (when installed late).
  void adoptScene();

  void sync();
  void step(float dt);
  // The Bullet world itself, for benchmarks that time its bare step against ours.
  btDiscreteDynamicsWorld& dynamics() { return *world_; }

  // Queries. `exclude` skips one body's colliders (wheel casts).
  struct QueryFilter {
    int layerMask = kDefaultRaycastLayers;
    bool triggers = true;
    const BodyRec* exclude = nullptr;
    // Only objects a hit would report (the body's, else the collider's) that this accepts;
    // the others are passed over before their shapes are tested.
    const std::function<bool(const GameObject&)>* wanted = nullptr;
  };
  bool rayClosest(Vec3 from, Vec3 dir, float maxDistance, const QueryFilter& f, RaycastHit& hit);
  int rayAll(Vec3 from, Vec3 dir, float maxDistance, const QueryFilter& f, std::vector<RaycastHit>& out);
  int sphereCastAll(Vec3 from, Vec3 dir, float radius, float maxDistance, const QueryFilter& f,
                    std::vector<RaycastHit>& out);
  int overlapSphere(Vec3 center, float radius, const QueryFilter& f, std::vector<Collider*>& out);
  bool mayHitInBox(Vec3 min, Vec3 max, const QueryFilter& f, const std::function<bool(const GameObject&)>& wanted);
  // The objects whose broadphase bounds meet the box and that `f` lets through (its wanted
  // test included), as btCollisionObject pointers; then rayAll among those alone.
  void gatherInBox(Vec3 min, Vec3 max, const QueryFilter& f, std::vector<const void*>& out);
  int rayAllAmong(const std::vector<const void*>& objects, Vec3 from, Vec3 dir, float maxDistance,
                  const QueryFilter& f, std::vector<RaycastHit>& out);
  bool colliderRaycast(const Collider& c, const Ray& ray, float maxDistance, RaycastHit& hit);
  bool triggersFor(QueryTriggerInteraction q) const;

  void ignoreCollision(Collider& a, Collider& b, bool ignore);
  bool pairIgnored(uint64_t a, uint64_t b) const;
  void setGravity(Vec3 g);
  Vec3 gravity() const { return gravity_; }
  void setSleepingAllowed(bool a) { sleepingAllowed_ = a; ++gravityRevision_; }
  bool queriesHitTriggers = true;

  bool isSleeping(const Rigidbody& rb) const;

  int bodyCount() const;
  int colliderCount() const;

  // Used by the Bullet callbacks.
  bool wantsContact(const btCollisionObject* a, const btCollisionObject* b) const;
  static ColliderRec* colliderOfShape(const btCollisionShape* s);
  ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const;

 private:
  ColliderRec* recOf(Collider& c) const { return c.rec_; }
  ColliderRec* ensureCollider(Collider& c);
  BodyRec* ensureBody(Rigidbody& rb);
  void markSubtreeOwners(Transform& t);
  BodyRec* findOwner(Collider& c) const;
  void detachCollider(ColliderRec& r);
  void attachCollider(ColliderRec& r);
  bool buildShape(ColliderRec& r, Vec3 scale);
  void rebuildCompound(BodyRec& b);
  void addBody(BodyRec& b);
  void removeBody(BodyRec& b);
  void applyBodySettings(BodyRec& b, float dt);
  void syncBodies(float dt);
  void syncJoints();
  void buildJoint(JointRec& j);
  void removeJoint(JointRec& j);
  void updateWheels(float dt);
  void updateWheel(BodyRec& b, ColliderRec& w, float dt);
  void writeBack(float dt);
  void collectContacts();
  void deliver();
  void endPairsOf(ColliderRec& r);
  void deliverPair(EventKind kind, const PairState& p);
  void sendCollision(EventKind kind, ColliderRec& self, ColliderRec& other, const PairState& p, bool flip);
  void sendTrigger(EventKind kind, ColliderRec& self, ColliderRec& other);
  Collision& collisionRecord();
  void setObjectPose(ColliderRec& r, const btTransform& t);
  float bulletDamping(float drag, float dt) const;

  Engine& engine_;
  PhysicsSettings settings_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<ColliderRec>> colliders_;
  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<std::unique_ptr<JointRec>> joints_;
  std::vector<ColliderRec*> dirtyOwners_;
  bool jointsDirty_ = false;
  bool compoundsDirty_ = false;
  bool staticsDirty_ = true;
  bool bodiesPending_ = false;
  std::vector<std::pair<uint64_t, uint64_t>> ignoredPairs_;

  Vec3 gravity_;
  uint64_t gravityRevision_ = 1;
  bool sleepingAllowed_ = true;
  float lastDt_ = 0.02f;

  // Events, reused step after step.
  std::vector<ContactSample> samples_;
  std::vector<PairState> pairs_;     // overlapping after the last step, sorted by key
  std::vector<PairState> current_;   // being built
  std::vector<PairEvent> events_;
  std::vector<std::unique_ptr<Collision>> collisionPool_;
  size_t collisionUsed_ = 0;
  int delivering_ = 0;
  bool syncing_ = false;
  std::vector<Component*> receivers_;
  std::vector<ColliderRec*> scratchColliders_;
  std::vector<Collider*> overlapScratch_;

  // Query objects, reused.
  std::unique_ptr<btSphereShape> querySphere_;
  std::unique_ptr<btCollisionObject> queryObject_;
};

BulletWorld* worldOf(Engine& e);
uint64_t nextPhysicsSerial();

}  // namespace sk
