/*
 * Gathers unscaled frame time and, once it reaches _timeStep, asks each active body for its
 * contacts and compares them with those of the step before. The difference becomes enter, exit and
 * stay messages, sent back through the bodies that found the contacts. Bodies register themselves
 * through AddPhysicsObject(), and update() does nothing until Init() has run.
 */
#include "services/UnscaledPhysicsController.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/physics/Physics2D.h"
#include "services/BubbleController.h"
#include "services/UnscaledPhysicsObject.h"

namespace sk {

SK_REGISTER_COMPONENT(UnscaledPhysicsController)

double UnscaledCollision::collisionTime() const {
  return engine ? engine->time().unscaledTime - initialCollitionTime : 0.0;
}

bool UnscaledCollision::sameAs(const UnscaledCollision& o) const {
  return otherObject.get() == o.otherObject.get() && thisObject.get() == o.thisObject.get();
}

size_t UnscaledCollision::hash() const {
  // Uses the same two pointers as sameAs(), so equal contacts hash alike; the different factors
  // tell the roles apart, as A touching B is a separate contact from B touching A.
  return std::hash<const void*>{}(thisObject.get()) * 31 + std::hash<const void*>{}(otherObject.get()) * 37;
}

namespace {
Handle<UnscaledPhysicsController>& slot() {
  static Handle<UnscaledPhysicsController> h;
  return h;
}
}  // namespace

UnscaledPhysicsController* UnscaledPhysicsController::instance() {
  UnscaledPhysicsController* c = slot().get();
  // The kept controller is refused when it is gone, being destroyed or part of an engine other
  // than the current one; the search result, possibly null, then replaces it.
  if (!c || c->gameObject().destroying() || (Engine::current() && &c->engine() != Engine::current())) {
    c = Engine::current() ? Engine::current()->findObjectOfType<UnscaledPhysicsController>() : nullptr;
    slot() = c;
  }
  return c;
}

void UnscaledPhysicsController::describe(Fields<UnscaledPhysicsController>& f) {
  f.field("_timeStep", &UnscaledPhysicsController::_timeStep).message("Init", &UnscaledPhysicsController::Init);
}

void UnscaledPhysicsController::awake() {
  if (!slot()) slot() = this;
}

void UnscaledPhysicsController::onDestroy() {
  // Only the kept controller clears the slot, so destroying a second one leaves the first in
  // place.
  if (slot().get() == this) slot().reset();
}

void UnscaledPhysicsController::Init() {
  _elapsedTime = 0;
  // Bodies and bounds stay, but contacts are forgotten: a pair still touching gets a new enter
  // message on the next step.
  _collisions.clear();
  _initialized = true;
}

void UnscaledPhysicsController::AddPhysicsObject(UnscaledPhysicsObject* body) {
  if (!body) return;
  for (auto& h : _physicsObjects)
    if (h.get() == body) return;
  _physicsObjects.emplace_back(body);
}

void UnscaledPhysicsController::RemovePhysicsObject(UnscaledPhysicsObject* body) {
  // Handles whose body no longer exists are swept out along with the one asked for.
  std::erase_if(_physicsObjects, [body](const Handle<UnscaledPhysicsObject>& h) { return h.get() == body || !h; });
}

std::vector<UnscaledPhysicsObject*> UnscaledPhysicsController::physicsObjects() const {
  std::vector<UnscaledPhysicsObject*> out;
  for (auto& h : _physicsObjects)
    if (UnscaledPhysicsObject* b = h.get(); b && !b->gameObject().destroying() && b->gameObject().activeInHierarchy())
      out.push_back(b);
  return out;
}

void UnscaledPhysicsController::update() {
  if (!_initialized) return;
  _elapsedTime += engine().time().unscaledDeltaTime;
  // With a step of 0.02 and frames of 0.016, the first frame waits and the second reaches 0.032
  // and steps; counting restarts at 0, not 0.012. A step of 0 runs on every frame.
  if (_elapsedTime < _timeStep) return;
  _elapsedTime = 0;  // the time beyond the step is dropped
  Step();
}

void UnscaledPhysicsController::Step() {
  std::vector<UnscaledCollisionRef> current;
  std::vector<UnscaledPhysicsObject*> bodies = physicsObjects();
  // At scale 1 a bubble outside the bounds at local position (10, 0, 0) is given (-2, 0, 0).
  float pull = 0.2f * transform().lossyScale().x;
  for (UnscaledPhysicsObject* body : bodies) {
    bool inside = contains(_cameraBounds, body->transform().position());
    auto found = body->CheckCollision(bodies);
    current.insert(current.end(), found.begin(), found.end());
    // A stray bubble is pulled back towards the controller, once more on every step outside.
    if (!inside)
      if (auto* bubble = body->gameObject().getComponent<BubbleController>())
        bubble->addVelocity(-body->transform().localPosition() * pull);
  }
  auto in = [](const std::vector<UnscaledCollisionRef>& list, const UnscaledCollision& c) {
    return std::any_of(list.begin(), list.end(), [&](const UnscaledCollisionRef& x) { return x->sameAs(c); });
  };
  std::vector<UnscaledCollisionRef> entered, exited, stayed;
  for (auto& c : current)
    if (!in(_collisions, *c)) entered.push_back(c);
  // Stayed contacts are taken from the old list, not from this step's finds, which keeps their
  // starting time and also their first point, normal and relative velocity.
  for (auto& c : _collisions) (in(current, *c) ? stayed : exited).push_back(c);
  // The list is brought up to date before any message goes out, and the loops below walk local
  // lists, so a handler may read collisions() or call Init() without disturbing them.
  _collisions = stayed;
  _collisions.insert(_collisions.end(), entered.begin(), entered.end());
  // Messages only after every test, each to the body that found the contact while it exists.
  for (auto& c : entered)
    if (auto* b = c->thisObject.get(); b && !b->gameObject().destroying()) b->SendUnscaledCollisionEnter(*c);
  for (auto& c : exited)
    if (auto* b = c->thisObject.get(); b && !b->gameObject().destroying()) b->SendUnscaledCollisionExit(*c);
  for (auto& c : stayed)
    if (auto* b = c->thisObject.get(); b && !b->gameObject().destroying()) b->SendUnscaledCollisionStay(*c);
}

}  // namespace sk
