/*
 * Passes a component's timers, routines and enable changes on to the engine, which holds the
 * shared lists, and answers messages through its type's table. Cancelling a timer only clears the
 * owner in its entry; the engine's next pass over the list removes it.
 */
#include "platform/Component.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"

namespace sk {

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!owner_->isPrototype()) engine().componentEnabledChanged(*this);
}

void Component::invoke(std::string_view name, float delay) { invoke(name, delay, nullptr); }

void Component::invoke(std::string_view name, float delay, std::function<void()> fn) {
  // A repeat of -1 marks a one-shot call. The name is interned because the entry outlives the
  // caller's view.
  engine().delayedCalls().push_back({Handle<Component>(this), Engine::internName(name), double(delay), -1.f, std::move(fn), {}});
}

void Component::invokeRepeating(std::string_view name, float delay, float repeat) {
  // The floor keeps an interval of 0 positive, since runDelayed takes only repeat > 0 as
  // repeating.
  engine().delayedCalls().push_back(
      {Handle<Component>(this), Engine::internName(name), double(delay), std::max(repeat, 0.0001f), nullptr, {}});
}

void Component::cancelInvoke(std::string_view name) {
  // Entries are not erased here: a running call may cancel others while runDelayed walks the list
  // by index.
  for (auto& d : engine().delayedCalls())
    if (d.owner.get() == this && d.name == name) d.owner.reset();
}

void Component::cancelInvoke() {
  for (auto& d : engine().delayedCalls())
    if (d.owner.get() == this) d.owner.reset();
}

bool Component::isInvoking(std::string_view name) const { return invokeRemaining(name) >= 0; }

float Component::invokeRemaining(std::string_view name) const {
  float first = -1;
  for (auto& d : owner_->engine().delayedCalls())
    if (d.owner.get() == this && d.name == name) {
      float r = std::max(float(d.remaining), 0.f);
      if (first < 0 || r < first) first = r;
    }
  return first;
}

int Component::startRoutine(Routine r) { return engine().addRoutine(*this, std::move(r)); }
void Component::stopRoutine(int id) {
  // To stopRoutines an id of 0 means all, and startRoutine returns 0 for an empty routine, so 0
  // must not get through.
  if (id > 0) engine().stopRoutines(*this, id);
}
void Component::stopAllRoutines() { engine().stopRoutines(*this, 0); }

MsgResult Component::receive(std::string_view message, const MsgArg& arg) {
  const MessageDesc* m = type().findMessage(message);
  if (!m) return std::nullopt;
  return m->call(*this, arg);
}

bool Component::answers(std::string_view message) const { return type().findMessage(message) != nullptr; }

}  // namespace sk
