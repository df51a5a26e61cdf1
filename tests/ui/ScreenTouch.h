// Fingers on a real screen for tests: objects found by name in the live hierarchy, the pixel
// under them as the "GUI Camera" sees them, and frames stepped with touches, the way a host
// feeds them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/render/Camera.h"

namespace sk::test {

// The object of that name in the live hierarchy (active ones first), or null.
inline GameObject* findNamed(Engine& e, const std::string& name) {
  GameObject* found = nullptr;
  e.visit([&](GameObject& g) {
    if (g.name == name && (g.activeInHierarchy() || !found)) found = &g;
    return !(found && found->activeInHierarchy());
  });
  return found;
}

// The pixel under the middle of the active object of that name; nullopt when there is none.
inline std::optional<Vec2> screenPointOf(Engine& e, const std::string& name) {
  GameObject* o = findNamed(e, name);
  GameObject* cam = e.find("GUI Camera");
  if (!o || !o->activeInHierarchy() || !cam || !cam->getComponent<Camera>()) return std::nullopt;
  Vec3 p = cam->getComponent<Camera>()->worldToScreenPoint(o->transform().position());
  return Vec2{p.x, p.y};
}

struct Finger {
  int id;
  TouchPhase phase;
  Vec2 where;
};

// One frame with these touch events (and whatever touches are still down).
inline void touchFrame(Engine& e, const std::vector<Finger>& fingers, float dt) {
  e.input().beginFrame();
  for (auto& f : fingers) e.input().touchEvent(f.id, f.phase, f.where);
  e.frame(dt);
}

// A finger put down on the named object and lifted the next frame; false when it is not there.
inline bool tapNamed(Engine& e, const std::string& name, float dt) {
  std::optional<Vec2> p = screenPointOf(e, name);
  if (!p) return false;
  touchFrame(e, {{7, TouchPhase::Began, *p}}, dt);
  touchFrame(e, {{7, TouchPhase::Ended, *p}}, dt);
  return true;
}

// A frame in which the back key went down.
inline void backFrame(Engine& e, float dt) {
  e.input().beginFrame();
  e.input().pressBack();
  e.frame(dt);
}

}  // namespace sk::test
