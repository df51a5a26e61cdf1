// Service singletons: components that keep their first instance, survive scene loads and
// destroy any later copy of themselves (with its object). In awake():
//
//   if (!sk::keepFirstInstance(this)) return;   // a later copy: it is going away
//
// and `static Store* Instance() { return sk::singletonInstance<Store>(); }`.
#pragma once
#include "platform/Engine.h"
#include "platform/Handle.h"

namespace sk {

template <class T>
Handle<T>& singletonSlot() {
  static Handle<T> slot;  // empties by itself when the instance is destroyed
  return slot;
}

template <class T>
T* singletonInstance() {
  return singletonSlot<T>().get();
}

template <class T>
bool keepFirstInstance(T* self) {
  Handle<T>& slot = singletonSlot<T>();
  T* first = slot.get();
  if (first && first != self && !first->gameObject().destroying()) {
    self->engine().destroy(&self->gameObject());
    return false;
  }
  slot = self;
  self->engine().dontDestroyOnLoad(&self->gameObject());
  return true;
}

}  // namespace sk
