// A screen for tests: a "GUI Camera" looking along +z from the origin (orthographic, half
// height 5, 1280x720 pixels, so 72 pixels a unit), sprite buttons placed in units, and frames
// stepped with touches in units.
#pragma once
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace sk::test {

constexpr float kFrame = 1.f / 60.f;
constexpr int kUiLayer = 5;

struct GuiKit {
  explicit GuiKit(Engine& engine) : e(engine) {
    e.input().setScreenSize(1280, 720);
    camera = e.createObject("GUI Camera");
    auto* c = camera->addComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
    c->nearClip = 0.3f;
    c->farClip = 100;
  }

  static Vec2 px(Vec2 units) { return {640 + units.x * 72, 360 + units.y * 72}; }

  GameObject* button(const std::string& name, Vec2 at, Vec2 size = {1, 1}, int layer = kUiLayer, float z = 2,
                     Transform* parent = nullptr) {
    GameObject* o = e.createObject(name, parent);
    o->layer = layer;
    o->transform().setPosition({at.x, at.y, z});
    o->addComponent<SpriteRenderer>()->size = size;
    return o;
  }

  struct Event {
    int finger;
    TouchPhase phase;
    Vec2 at;  // units
  };
  // One frame with these touch events (and whatever touches are still down).
  void frame(std::vector<Event> events = {}, float dt = kFrame) {
    e.input().beginFrame();
    for (auto& ev : events) e.input().touchEvent(ev.finger, ev.phase, px(ev.at));
    e.frame(dt);
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) frame({}, dt);
  }

  Engine& e;
  GameObject* camera = nullptr;
};

}  // namespace sk::test
