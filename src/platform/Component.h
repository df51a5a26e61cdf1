// Components: the behaviours on scene objects. The engine calls them in one documented order:
// awake (created), onEnable, start (before the first frame it takes part in), fixedUpdate and the
// physics events of each step, update, lateUpdate, onDisable, onDestroy; plus onApplicationPause
// and onApplicationQuit.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/Message.h"
#include "platform/Object.h"
#include "platform/PhysicsTypes.h"
#include "platform/Routine.h"

namespace sk {

struct ComponentType;
class Collider;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  Engine& engine() const { return owner_->engine(); }
  virtual const ComponentType& type() const = 0;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

  // Lifecycle.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The base versions note that the type has nothing to do in that phase, so the engine stops
  // calling them: most components (renderers, colliders) never tick.
  virtual void fixedUpdate() { idlePhases_ |= 1u << 0; }
  virtual void update() { idlePhases_ |= 1u << 1; }
  virtual void lateUpdate() { idlePhases_ |= 1u << 2; }
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationPause(bool paused) {}
  // The application is closing (once, before anything is destroyed).
  virtual void onApplicationQuit() {}
  // Physics events, delivered after each physics step.
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}

  // Named delayed calls in scaled time. The name picks the component's message of that name,
  // or `fn` when given. Cancelled with the object.
  // Names are views: a call named by a literal builds no string.
  void invoke(std::string_view name, float delay);
  void invoke(std::string_view name, float delay, std::function<void()> fn);
  void invokeRepeating(std::string_view name, float delay, float repeat);
  void cancelInvoke(std::string_view name);
  void cancelInvoke();
  bool isInvoking(std::string_view name) const;
  // Scaled seconds until the first pending call of that name, or -1 when none is pending.
  float invokeRemaining(std::string_view name) const;

  // Starts a routine; it runs at once up to its first wait.
  int startRoutine(Routine r);
  void stopRoutine(int id);
  void stopAllRoutines();

  // Answers a named message declared by this component's type.
  MsgResult receive(std::string_view message, const MsgArg& arg);
  bool answers(std::string_view message) const;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
  bool destroying_ = false;
  unsigned idlePhases_ = 0;  // bit per ticking phase the type does not override
};

}  // namespace sk
