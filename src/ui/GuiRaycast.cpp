/*
 * Projects sprites to pixel rectangles and tests points against them. screenRect() does the
 * geometry; raycast() through one camera scans the sprites with it and keeps the best hit, and the
 * engine-wide raycast() asks the GUI cameras in turn. tapPoint() goes the other way, from a name
 * to a point, and checks its candidates with the same raycast.
 */
#include "ui/GuiRaycast.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Script.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace sk::gui {

namespace {
// A layer outside 0 to 31 passes whatever the mask, which also keeps the shift within the width of
// an int.
bool inMask(int layer, int mask) { return layer < 0 || layer > 31 || ((unsigned(mask) >> unsigned(layer)) & 1u); }
}  // namespace

bool screenRect(const Camera& camera, const SpriteRenderer& sprite, Vec2& min, Vec2& max, float& depth) {
  const Transform& t = sprite.gameObject().transform();
  // The pivot sets where the local origin lies: size 4 with pivot 0.25 runs from -1 to 3.
  float x0 = -sprite.pivot.x * sprite.size.x, x1 = x0 + sprite.size.x;
  float y0 = -sprite.pivot.y * sprite.size.y, y1 = y0 + sprite.size.y;
  const Vec3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
  min = {1e30f, 1e30f};
  max = {-1e30f, -1e30f};
  for (const Vec3& c : corners) {
    Vec3 s = camera.worldToScreenPoint(t.transformPoint(c));
    // One corner behind the camera rejects the whole picture; min and max are then only partly
    // built and must not be used.
    if (s.z < 0) return false;
    min = {std::min(min.x, s.x), std::min(min.y, s.y)};
    max = {std::max(max.x, s.x), std::max(max.y, s.y)};
  }
  depth = camera.worldToScreenPoint(t.transformPoint({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0})).z;
  return depth >= 0;
}

Hit raycast(const Camera& camera, Vec2 screen, float length, int layerMask) {
  Hit best;
  int bestOrder = 0;
  const Engine& e = camera.engine();
  for (SpriteRenderer* s : SpriteRenderer::all()) {
    if (!s || &s->engine() != &e || !s->isActiveAndEnabled() || !s->raycastTarget) continue;
    GameObject& o = s->gameObject();
    if (o.destroying() || !inMask(o.layer, layerMask) || !camera.sees(o.layer)) continue;
    // The length counts from the near plane: nearClip 0.3 and length 10 reach depth 10.3.
    Vec2 lo, hi;
    float depth = 0;
    // The ray starts on the near plane: nothing before it is drawn or hit.
    if (!screenRect(camera, *s, lo, hi, depth) || depth < camera.nearClip || depth - camera.nearClip > length)
      continue;
    if (screen.x < lo.x || screen.x > hi.x || screen.y < lo.y || screen.y > hi.y) continue;
    // Nearest first; on the same plane the picture drawn on top, as the player sees it.
    bool better = !best || depth < best.distance - 1e-4f ||
                  (std::fabs(depth - best.distance) <= 1e-4f && s->sortingOrder >= bestOrder);
    // Depths within 1e-4 count as the same plane, and >= lets the later sprite in the list win
    // when sortingOrder is equal too.
    if (better) {
      best = {&o, depth};
      bestOrder = s->sortingOrder;
    }
  }
  return best;
}

// A hit in an earlier camera ends the search, even if a later camera has a nearer picture.
Hit raycast(const Engine& e, Vec2 screen, float length, int layerMask) {
  for (Camera* c : Camera::all()) {
    if (&c->engine() != &e || !c->isActiveAndEnabled() || c->gameObject().name != kGuiCameraName) continue;
    if (Hit h = raycast(*c, screen, length, layerMask)) return h;
  }
  return {};
}

bool hasGuiCamera(const Engine& e) {
  for (Camera* c : Camera::all())
    if (&c->engine() == &e && c->isActiveAndEnabled() && c->gameObject().name == kGuiCameraName) return true;
  return false;
}

Camera* guiCamera(const Engine& e) {
  Camera* last = nullptr;
  for (Camera* c : Camera::allCameras(e))
    if (c->gameObject().name == kGuiCameraName) last = c;
  return last;
}

Vec2 viewHalfExtents(const Camera& camera) { return {camera.orthographicSize * camera.aspect(), camera.orthographicSize}; }

std::optional<Vec2> tapPoint(const Engine& e, std::string_view name) {
  std::optional<Vec2> fallback;
  const float w = e.input().screenWidth(), h = e.input().screenHeight();
  for (Camera* c : Camera::allCameras(e)) {
    if (c->gameObject().name != kGuiCameraName) continue;
    for (SpriteRenderer* s : SpriteRenderer::all()) {
      if (!s || &s->engine() != &e || !s->isActiveAndEnabled() || !s->raycastTarget) continue;
      GameObject& o = s->gameObject();
      if (o.name != name || o.destroying() || !c->sees(o.layer)) continue;
      Vec2 lo, hi;
      float depth = 0;
      if (!screenRect(*c, *s, lo, hi, depth)) continue;
      Vec2 centre{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
      if (centre.x < 0 || centre.y < 0 || centre.x > w || centre.y > h) continue;
      if (raycast(*c, centre, 1e6f).object == &o) return centre;
      // Kept until the search is over, so a reachable object of that name later in the list is
      // preferred to a covered earlier one.
      if (!fallback) fallback = centre;
    }
  }
  return fallback;
}

void installTapLocator(Engine& e) {
  setTapLocator(e, [](Engine& engine, const std::string& name) { return tapPoint(engine, name); });
}

}  // namespace sk::gui
