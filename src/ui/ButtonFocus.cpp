/*
 * Turns arrow keys and Confirm into focus moves and synthetic touches for a TouchScreen. step()
 * runs once a frame: it registers the screen in the engine-wide FocusState, lifts a finished
 * press, and goes on only for the screen isTop() picks. It then takes the candidates from
 * buttons(), moves the focus with next(), queues the touch and places the ring through showRing().
 * centre() supplies the pixel point for the hit test, the ordering and the touch, so they agree.
 * drop() has to follow when the screen goes, or a held touch would stay down.
 */
#include "ui/ButtonFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/GuiRaycast.h"
#include "ui/TouchScreen.h"

namespace sk {

namespace {

// Per engine: whether keys were used last, and the screens up, in the order they started.
struct FocusState {
  bool keyboard = false;
  std::vector<Handle<Component>> screens;
};

SpriteRenderer* picture(const GameObject& o) { return o.getComponent<SpriteRenderer>(); }

Vec2 worldSize(const GameObject& o) {
  SpriteRenderer* s = picture(o);
  if (!s) return {};
  Vec3 scale = o.transform().lossyScale();
  return {s->size.x * std::fabs(scale.x), s->size.y * std::fabs(scale.y)};
}

bool isTop(TouchScreen& screen, FocusState& st) {
  // The last started screen that has buttons now takes the keys.
  for (auto it = st.screens.rbegin(); it != st.screens.rend(); ++it) {
    // The cast holds because step() adds nothing but TouchScreens; a destroyed one gives null and
    // is passed over.
    auto* s = static_cast<TouchScreen*>(it->get());
    if (!s || !s->isActiveAndEnabled()) continue;
    // Reaching `screen` first settles it even when it has no buttons; a later screen without
    // buttons lets the keys through to those below.
    if (s == &screen) return true;
    if (!ButtonFocus::buttons(*s).empty()) return false;
  }
  return true;
}

}  // namespace

bool ButtonFocus::keyboardMode(const Engine& e) { return e.local<FocusState>().keyboard; }

bool ButtonFocus::centre(const GameObject& button, Vec3& world, Vec2& pixels) {
  SpriteRenderer* s = picture(button);
  Camera* cam = nullptr;
  for (Camera* c : Camera::allCameras(button.engine()))
    if (c->gameObject().name == gui::kGuiCameraName && c->sees(button.layer)) cam = c;
  if (!s || !cam) return false;
  Vec2 lo, hi;
  float depth = 0;
  if (!gui::screenRect(*cam, *s, lo, hi, depth)) return false;
  pixels = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
  // The pivot shifts the middle: a 2 by 1 picture with pivot (0, 0) has its centre at local (1,
  // 0.5), with pivot (0.5, 0.5) at (0, 0).
  float x0 = -s->pivot.x * s->size.x, y0 = -s->pivot.y * s->size.y;
  world = button.transform().transformPoint({x0 + s->size.x * 0.5f, y0 + s->size.y * 0.5f, 0});
  return true;
}

std::vector<GameObject*> ButtonFocus::buttons(TouchScreen& screen) {
  std::vector<GameObject*> out;
  Engine& e = screen.engine();
  float w = e.input().screenWidth(), h = e.input().screenHeight();
  for (SpriteRenderer* s : SpriteRenderer::all()) {
    if (!s || &s->engine() != &e || !s->isActiveAndEnabled() || !s->raycastTarget) continue;
    GameObject& o = s->gameObject();
    if (o.destroying() || std::find(out.begin(), out.end(), &o) != out.end() || !screen.focusable(o)) continue;
    Vec3 world;
    Vec2 px;
    if (!centre(o, world, px) || px.x < 0 || px.y < 0 || px.x > w || px.y > h) continue;
    // Only what a finger could reach there: nothing covers it.
    if (screen.hitTestAt(px, true) != &o) continue;
    out.push_back(&o);
  }
  // Reading order: rows from the top (a row holds pictures whose centres are within half the
  // smaller height of each other), left to right in a row.
  struct Placed {
    Vec2 c;
    float h;
    GameObject* o;
  };
  std::vector<Placed> placed;
  for (GameObject* o : out) {
    Vec3 world;
    Vec2 px;
    centre(*o, world, px);
    Vec2 size = worldSize(*o);
    Camera* cam = gui::guiCamera(e);
    // World height to pixels: a 1080 pixel window with orthographicSize 5 gives 108 pixels per
    // unit, so a button 2 units tall counts as 216.
    float pxPerUnit = cam && cam->orthographicSize > 0 ? h / (2 * cam->orthographicSize) : 72.f;
    placed.push_back({px, size.y * pxPerUnit, o});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.c.y > b.c.y; });
  std::vector<GameObject*> ordered;
  for (size_t i = 0; i < placed.size();) {
    // Compared with the row's top entry, not the neighbour, so a slanting line does not chain into
    // one row: with heights of 100 and centres at 500, 470 and 440, the second joins (30 < 50) and
    // the third starts a new row (60).
    size_t j = i + 1;
    while (j < placed.size() && placed[i].c.y - placed[j].c.y < 0.5f * std::min(placed[i].h, placed[j].h)) ++j;
    std::sort(placed.begin() + long(i), placed.begin() + long(j), [](const Placed& a, const Placed& b) { return a.c.x < b.c.x; });
    for (size_t k = i; k < j; ++k) ordered.push_back(placed[k].o);
    i = j;
  }
  return ordered;
}

GameObject* ButtonFocus::next(const std::vector<GameObject*>& ordered, GameObject* from, int dx, int dy) {
  if (ordered.empty()) return nullptr;
  auto at = std::find(ordered.begin(), ordered.end(), from);
  if (at == ordered.end()) return ordered.front();
  Vec3 w;
  Vec2 c;
  centre(*from, w, c);
  GameObject* best = nullptr;
  float bestScore = 1e30f;
  for (GameObject* o : ordered) {
    if (o == from) continue;
    Vec3 ow;
    Vec2 p;
    centre(*o, ow, p);
    float primary = (p.x - c.x) * float(dx) + (p.y - c.y) * float(dy);
    float secondary = std::fabs((p.x - c.x) * float(dy) - (p.y - c.y) * float(dx));
    if (primary <= 1.f) continue;  // not that way
    // Sideways offset weighs 2.5 times as much as distance along the arrow: for right, a button
    // 300 over and 100 up scores 550 and loses to one straight ahead at 500.
    float score = primary + 2.5f * secondary;
    if (score < bestScore) {
      bestScore = score;
      best = o;
    }
  }
  if (best) return best;
  // At an edge: on along the reading order, round at the ends.
  long i = long(at - ordered.begin());
  long n = long(ordered.size());
  bool forward = dx > 0 || dy < 0;
  // Adding n before the second % keeps a step back from the first entry in range: with 3 buttons,
  // i = 0 gives (-1 + 3) % 3 = 2. Pixel y grows upwards, so dy < 0 is down and goes forward.
  return ordered[size_t(((forward ? i + 1 : i - 1) % n + n) % n)];
}

bool ButtonFocus::visible() const {
  GameObject* r = ring_.get();
  return r && r->activeSelf();
}

void ButtonFocus::showRing(TouchScreen& screen, bool show) {
  GameObject* ring = ring_.get();
  GameObject* button = focused_.get();
  if (!show || !button) {
    if (ring) ring->setActive(false);
    return;
  }
  Engine& e = screen.engine();
  if (!ring) {
    ring = e.createObject("Focus", &screen.transform());
    auto* s = ring->addComponent<SpriteRenderer>();
    s->texture = kRingTexture;
    s->color = {1.f, 0.82f, 0.2f, 1};
    // gui::raycast skips such a picture, so the ring over a button does not count as covering it.
    s->raycastTarget = false;
    ring_ = ring;
  }
  ring->setActive(true);
  ring->layer = button->layer;
  // Over the button, in whatever part of the drawing order its screen or pop-up sits.
  if (SpriteRenderer* b = picture(*button)) ring->getComponent<SpriteRenderer>()->sortingOrder = b->sortingOrder + 5;
  Vec3 world;
  Vec2 px;
  if (!centre(*button, world, px)) return;
  ring->transform().setPosition(world - Vec3{0, 0, 0.05f});
  Vec2 size = worldSize(*button);
  Vec3 parent = screen.transform().lossyScale();
  auto* s = ring->getComponent<SpriteRenderer>();
  // The ring is a child of the screen, whose scale multiplies it again: a button 2 wide needs 2.28
  // in the world, so 1.14 under a parent scale of 2. The floor avoids dividing by zero.
  s->size = {(size.x + 2 * kRingMargin) / std::max(1e-4f, std::fabs(parent.x)),
             (size.y + 2 * kRingMargin) / std::max(1e-4f, std::fabs(parent.y))};
}

void ButtonFocus::step(TouchScreen& screen) {
  Engine& e = screen.engine();
  FocusState& st = e.local<FocusState>();
  // Keep the list of screens up to date: this one joins once, the dead ones go.
  st.screens.erase(std::remove_if(st.screens.begin(), st.screens.end(), [](const Handle<Component>& h) { return !h; }),
                   st.screens.end());
  if (std::none_of(st.screens.begin(), st.screens.end(), [&](const Handle<Component>& h) { return h.get() == &screen; }))
    st.screens.push_back(Handle<Component>(&screen));

  Input& in = e.input();
  // The keys' own finger is left out, or the touch Confirm queues would hide the focus it just
  // used.
  for (const Touch& t : in.touches())
    if (t.fingerId != kFinger && t.phase == TouchPhase::Began) st.keyboard = false;

  // Comes before the early return below, so the touch is lifted even if another screen has taken
  // the keys meanwhile. It ends where it began, wherever the focus has moved.
  if (pressing_ && !in.control(Control::Confirm)) {
    in.queueTouch(kFinger, TouchPhase::Ended, pressedAt_);
    pressing_ = false;
  }
  // Hidden and no key down: nothing to move or press, so the buttons are not looked over (a
  // ride's screen would otherwise hit-test all its pictures every frame).
  const Control arrows[4] = {Control::MenuUp, Control::MenuDown, Control::MenuLeft, Control::MenuRight};
  bool anyKey = in.control(Control::Confirm);
  for (Control c : arrows) anyKey = anyKey || in.control(c);
  if ((!st.keyboard && !anyKey) || !isTop(screen, st)) {
    showRing(screen, false);
    return;
  }
  std::vector<GameObject*> ordered = buttons(screen);
  GameObject* f = focused_.get();
  if (f && std::find(ordered.begin(), ordered.end(), f) == ordered.end()) f = nullptr;
  if (!f) {
    for (GameObject* o : ordered)
      if (!screen.focusDefault.empty() && o->name == screen.focusDefault) f = o;
    if (!f && !ordered.empty()) f = ordered.front();
    focused_ = f;
  }

  int dx = 0, dy = 0;
  const int ax[4] = {0, 0, -1, 1}, ay[4] = {1, -1, 0, 0};
  for (int k = 0; k < 4; ++k) {
    // A fresh press moves at once and restarts the delay; a held arrow moves again after 0.4 s,
    // then about every 0.15 s. Unscaled time keeps this going while the world is frozen.
    if (in.controlPressed(arrows[k])) {
      dx = ax[k];
      dy = ay[k];
      heldFor_ = 0;
      repeatIn_ = kRepeatAfter;
    } else if (in.control(arrows[k]) && dx == 0 && dy == 0) {
      heldFor_ += e.time().unscaledDeltaTime;
      repeatIn_ -= e.time().unscaledDeltaTime;
      if (repeatIn_ <= 0) {
        dx = ax[k];
        dy = ay[k];
        repeatIn_ = kRepeatEvery;
      }
    }
  }
  bool confirm = in.controlPressed(Control::Confirm);
  if (dx || dy || confirm) {
    // Read before the mode is switched on, so an arrow that merely reveals the ring leaves the
    // focus in place. Confirm has no such first step: it presses even when the ring was hidden.
    bool wasShown = st.keyboard;
    st.keyboard = true;
    // The first arrow shows where the focus is; the next ones move it.
    if ((dx || dy) && wasShown && f) focused_ = f = next(ordered, f, dx, dy);
    // Runs after the move, so an arrow and Confirm in the same frame press the new button.
    if (confirm && f && !pressing_) {
      Vec3 world;
      if (centre(*f, world, pressedAt_)) {
        in.queueTouch(kFinger, TouchPhase::Began, pressedAt_);
        pressing_ = true;
      }
    }
  }
  showRing(screen, st.keyboard && f);
}

void ButtonFocus::drop(Engine& e) {
  if (pressing_) e.input().queueTouch(kFinger, TouchPhase::Ended, pressedAt_);
  pressing_ = false;
}

}  // namespace sk
