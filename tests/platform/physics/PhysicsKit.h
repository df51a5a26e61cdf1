// A small physics scene builder for the tests: boxes, spheres and bodies on a headless engine
// with the Bullet back end installed, and a recorder of collision and trigger messages.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"

namespace sk::test {

// Seconds per physics step. SetUp gives it to the engine and steps() passes it as the frame time,
// and the two must agree for one frame to be one step.
constexpr float kStep = 0.02f;

struct ContactEvent {
  std::string kind;   // "enter", "stay", "exit", "tenter", "tstay", "texit"
  std::string other;  // the other object's name
  // Stays zero for trigger events, which carry neither a velocity nor contacts.
  Vec3 relativeVelocity;
  std::vector<ContactPoint> contacts;
  // How many fixed updates the recording object had seen when the message came, so tests can tell
  // in which step it happened.
  int fixedFrame = 0;
};

// Writes down every physics message its object receives.
class ContactLog : public Component {
  SK_COMPONENT(ContactLog)
 public:
  static void describe(Fields<ContactLog>&) {}
  std::vector<ContactEvent> events;
  int fixedUpdates = 0;
  bool destroyOtherOnEnter = false;
  bool disableSelfOnEnter = false;

  void fixedUpdate() override { ++fixedUpdates; }
  void onCollisionEnter(const Collision& c) override {
    // The event is recorded before the options act, so it is kept even when the handler destroys
    // the other object or switches its own off.
    add("enter", c);
    if (destroyOtherOnEnter) engine().destroy(c.gameObject);
    if (disableSelfOnEnter) gameObject().setActive(false);
  }
  void onCollisionStay(const Collision& c) override { add("stay", c); }
  void onCollisionExit(const Collision& c) override { add("exit", c); }
  void onTriggerEnter(Collider& o) override { addTrigger("tenter", o); }
  void onTriggerStay(Collider& o) override { addTrigger("tstay", o); }
  void onTriggerExit(Collider& o) override { addTrigger("texit", o); }

  // An empty name counts events with whichever object; otherwise both kind and name must match.
  int count(const std::string& kind, const std::string& other = "") const {
    int n = 0;
    for (auto& e : events) n += e.kind == kind && (other.empty() || e.other == other);
    return n;
  }
  // Returns the earliest event of that kind, or null. The pointer leads into the vector, so it
  // must not be kept across further steps, which may add events and move them.
  const ContactEvent* first(const std::string& kind) const {
    for (auto& e : events)
      if (e.kind == kind) return &e;
    return nullptr;
  }

 private:
  void add(const char* kind, const Collision& c) {
    // The name is copied, so the entry stays readable after the other object is gone; "?" marks a
    // collision without an object.
    events.push_back({kind, c.gameObject ? c.gameObject->name : "?", c.relativeVelocity, c.contacts, fixedUpdates});
  }
  void addTrigger(const char* kind, Collider& o) {
    events.push_back({kind, o.gameObject().name, {}, {}, fixedUpdates});
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    engine.time().fixedDeltaTime = kStep;
    // With sleeping off, a body at rest goes on being simulated, so results over many steps do not
    // depend on when it would have dozed off.
    installPhysics(engine).setSleepingAllowed(false);
  }
  void TearDown() override { log::setQuiet(false); }

  GameObject* object(const std::string& name, Vec3 at, int layer = 0, Transform* parent = nullptr) {
    GameObject* o = engine.createObject(name, parent);
    o->layer = layer;
    // With a parent the position is relative to it, without one it is in the world.
    if (parent) o->transform().setLocalPosition(at);
    else o->transform().setPosition(at);
    return o;
  }
  BoxCollider* box(const std::string& name, Vec3 at, Vec3 size, int layer = 0) {
    auto* c = object(name, at, layer)->addComponent<BoxCollider>();
    c->size = size;
    // The size is written straight into the field, so the collider has to be told that its shape
    // is different now.
    c->shapeChanged();
    return c;
  }
  BoxCollider* trigger(const std::string& name, Vec3 at, Vec3 size, int layer = 0) {
    BoxCollider* c = box(name, at, size, layer);
    c->isTrigger = true;
    return c;
  }
  // A dynamic (or kinematic) box body.
  Rigidbody* body(const std::string& name, Vec3 at, Vec3 size = {1, 1, 1}, bool kinematic = false, int layer = 0) {
    GameObject* o = object(name, at, layer);
    auto* c = o->addComponent<BoxCollider>();
    c->size = size;
    auto* rb = o->addComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    return rb;
  }
  // The box is 1 high and centred half a unit below top: for top = 0 its centre is at -0.5 and its
  // surface at 0. It reaches 100 units each way along x and z.
  GameObject* ground(float top = 0) { return &box("Ground", {0, top - 0.5f, 0}, {200, 1, 200})->gameObject(); }

  // Whole frames of exactly one physics step each.
  void steps(int n) {
    // Fifty steps make one second of simulated time.
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }

  Engine engine{SK_TEST_DIR "/content"};
};

}  // namespace sk::test
