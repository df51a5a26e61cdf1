// What every screen does to the objects a designer gave it: show or hide one, ask whether it
// shows, set a label's text. A missing object is skipped.
#pragma once
#include <string>

#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/render/TextMesh.h"

namespace sk::screen {

inline void show(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
inline bool shown(const Handle<GameObject>& o) {
  GameObject* g = o.get();
  return g && g->activeSelf();
}
inline void setText(const Handle<TextMesh>& t, const std::string& s) {
  if (TextMesh* m = t.get()) m->setText(s);
}

}  // namespace sk::screen
