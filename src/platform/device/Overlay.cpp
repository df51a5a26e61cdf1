/*
 * Keeps a stack of overlay screens, draws them and turns input into button presses. open records
 * the overlay, builds its objects and starts one per-frame tick, which goes on until no overlay is
 * left. tick reads input for the newest overlay alone and passes the chosen button to press, which
 * asks the handler and, if that agrees, drops the overlay, its handler and its objects. The lists
 * open_, handlers_ and visuals_ are tied together by the overlay's id. A toast stands apart, with
 * its own camera and timer and no entry in the stack.
 */
#include "platform/device/Overlay.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/device/PeerScheduler.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace sk::device {

OverlayScreens& OverlayScreens::instance() {
  static OverlayScreens s;
  return s;
}

int OverlayScreens::open(Overlay o, Handler onButton) {
  o.id = next_++;
  o.openedAt = PeerScheduler::now();
  open_.push_back(o);
  handlers_.emplace_back(o.id, std::move(onButton));
  show(o);
  // A tickTask_ of 0 means no tick is running. tick puts it back to 0 when it ends, so the next
  // open starts a new one and two overlays share one task.
  if (!tickTask_) tickTask_ = PeerScheduler::instance().everyFrame([this] { return tick(); });
  return o.id;
}

bool OverlayScreens::press(int id, const std::string& button) {
  auto it = std::find_if(open_.begin(), open_.end(), [id](const Overlay& o) { return o.id == id; });
  if (it == open_.end()) return false;
  auto h = std::find_if(handlers_.begin(), handlers_.end(), [id](auto& p) { return p.first == id; });
  // Both are copied because the handler may open or clear overlays, which would move or free the
  // entries the iterators point at.
  Overlay copy = *it;
  Handler fn = h != handlers_.end() ? h->second : Handler{};
  bool close = fn ? fn(copy, button) : true;
  if (close) {
    // Searched again by id, since the handler may have changed the lists and left the earlier
    // iterators stale.
    open_.erase(std::remove_if(open_.begin(), open_.end(), [id](const Overlay& o) { return o.id == id; }), open_.end());
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](auto& p) { return p.first == id; }),
                    handlers_.end());
    hide(id);
  }
  return true;
}

bool OverlayScreens::pressTop(const std::string& button) {
  const Overlay* t = top();
  return t && press(t->id, button);
}

const Overlay* OverlayScreens::top() const { return open_.empty() ? nullptr : &open_.back(); }

// The pointer leads into open_, so it holds only until the next overlay opens or closes. The same
// goes for top and findKind.
const Overlay* OverlayScreens::find(int id) const {
  for (auto& o : open_)
    if (o.id == id) return &o;
  return nullptr;
}

const Overlay* OverlayScreens::findKind(const std::string& kind) const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

double OverlayScreens::elapsed(int id) const {
  const Overlay* o = find(id);
  return o ? PeerScheduler::now() - o->openedAt : 0.0;
}

// Drops everything without calling a handler. hide erases the visual it is given, which is what
// ends the loop over visuals_.
void OverlayScreens::clear() {
  if (GameObject* t = toast_.get()) t->engine().destroy(t);
  toast_.reset();
  toastText_.clear();
  if (toastTask_) PeerScheduler::instance().cancel(toastTask_);
  toastTask_ = 0;
  while (!visuals_.empty()) hide(visuals_.front().id);
  open_.clear();
  handlers_.clear();
  if (tickTask_) PeerScheduler::instance().cancel(tickTask_);
  tickTask_ = 0;
}

namespace {
constexpr float kHalfHeight = 5;  // the overlay camera sees 10 units top to bottom
const Vec3 kPlace{100000, 100000, 0};  // far beyond any scene camera's far plane

GameObject* part(Engine& e, const std::string& name, Transform& parent, Vec3 local) {
  GameObject* o = e.createObject(name, &parent);
  o->layer = OverlayScreens::kLayer;
  o->transform().setLocalPosition(local);
  return o;
}

TextMesh* label(Engine& e, const std::string& name, Transform& parent, Vec3 at, const std::string& text, float size) {
  auto* t = part(e, name, parent, at)->addComponent<TextMesh>();
  t->text = text;
  t->anchor = "middle_center";
  t->alignment = "center";
  t->characterSize = size;
  t->sortingOrder = 3;
  return t;
}
}  // namespace

void OverlayScreens::show(const Overlay& o) {
  Engine* e = Engine::current();
  if (!e) return;
  Input& in = e->input();
  const float aspect = in.screenHeight() > 0 ? in.screenWidth() / in.screenHeight() : 16.f / 9.f;
  const float halfWidth = kHalfHeight * aspect;
  // Maps screen fractions to units in front of the camera: the middle (0.5, 0.5) becomes (0, 0),
  // and the title's height 0.72 becomes 2.2 of the 5 units above the middle. Depth 5 lies between
  // the near and far clip.
  auto world = [&](float fx, float fy) { return Vec3{(fx - 0.5f) * 2 * halfWidth, (fy - 0.5f) * 2 * kHalfHeight, 5}; };

  GameObject* root = e->createObject("Overlay " + o.kind);
  root->layer = kLayer;
  root->transform().setPosition(kPlace);
  e->dontDestroyOnLoad(root);
  auto* cam = part(*e, "OverlayCamera", root->transform(), {})->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = kHalfHeight;
  cam->nearClip = 0.1f;
  cam->farClip = 20;
  cam->depth = 1000;  // over every scene camera
  cam->clearFlags = "depth";
  cam->cullingMask = 1 << kLayer;
  // A dark cover over the whole game, the title and the text, then the buttons.
  auto* cover = part(*e, "Cover", root->transform(), world(0.5f, 0.5f))->addComponent<SpriteRenderer>();
  cover->size = {2 * halfWidth, 2 * kHalfHeight};
  // These two kinds hide the game completely; the others let a quarter of it show through.
  cover->color = o.kind == "interstitial" || o.kind == "rewarded" ? Color{0.05f, 0.05f, 0.1f, 1} : Color{0, 0, 0, 0.75f};
  label(*e, "Title", root->transform(), world(0.5f, 0.72f), o.title, 0.45f);
  if (!o.text.empty())
    label(*e, "Text", root->transform(), world(0.5f, o.textY), o.text, o.textSize)->alignment = o.textAlignment;
  Visual v;
  v.id = o.id;
  v.root = root;
  if (o.duration > 0) {
    // The track is 80% of the screen width and centred, so it runs from 0.1 to 0.9. The bar starts
    // at 0.1 with its pivot on the left edge, so widening it grows it to the right.
    auto* track = part(*e, "Track", root->transform(), world(0.5f, 0.1f))->addComponent<SpriteRenderer>();
    track->size = {1.6f * halfWidth, 0.2f};
    track->color = {0.3f, 0.3f, 0.3f, 1};
    track->sortingOrder = 1;
    auto* bar = part(*e, "Progress", root->transform(), world(0.1f, 0.1f))->addComponent<SpriteRenderer>();
    bar->pivot = {0, 0.5f};
    bar->size = {0, 0.2f};
    bar->color = {0.95f, 0.75f, 0.1f, 1};
    bar->sortingOrder = 2;
    v.progress = bar;
  }
  for (auto& b : o.buttons) {
    Vec3 c = world((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
    auto* s = part(*e, "Button " + b.name, root->transform(), c)->addComponent<SpriteRenderer>();
    s->size = {(b.x1 - b.x0) * 2 * halfWidth, (b.y1 - b.y0) * 2 * kHalfHeight};
    s->color = {0.85f, 0.85f, 0.9f, 1};
    s->sortingOrder = 1;
    // The label sits 0.1 nearer to the camera than its button.
    label(*e, "Label " + b.name, root->transform(), c - Vec3{0, 0, 0.1f}, b.label, 0.3f)->color = {0.1f, 0.1f, 0.1f, 1};
  }
  visuals_.push_back(v);
}

void OverlayScreens::toast(const std::string& text, double seconds) {
  Engine* e = Engine::current();
  if (!e) return;
  if (GameObject* old = toast_.get()) e->destroy(old);
  // Without this the old timer would take down the new toast too early.
  if (toastTask_) PeerScheduler::instance().cancel(toastTask_);
  toastText_ = text;
  Input& in = e->input();
  const float aspect = in.screenHeight() > 0 ? in.screenWidth() / in.screenHeight() : 16.f / 9.f;
  // Its own camera, as the overlays, a little above them in the drawing order; low on the screen.
  GameObject* root = e->createObject("Overlay toast");
  root->layer = kLayer;
  // Toasts share the overlays' layer, so distance keeps them apart: each camera sees 5 units up
  // and down, and 50 units lie between them.
  root->transform().setPosition(kPlace + Vec3{0, 50, 0});
  e->dontDestroyOnLoad(root);
  auto* cam = part(*e, "ToastCamera", root->transform(), {})->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = kHalfHeight;
  cam->nearClip = 0.1f;
  cam->farClip = 20;
  cam->depth = 1001;
  cam->clearFlags = "depth";
  cam->cullingMask = 1 << kLayer;
  // The back grows with the text up to 0.6 short of the screen width. 23 characters give 0.24 * 23
  // + 1.2 = 6.72 units.
  float width = std::min(2 * kHalfHeight * aspect - 0.6f, 0.24f * float(text.size()) + 1.2f);
  auto* back = part(*e, "Back", root->transform(), {0, -3.6f, 5})->addComponent<SpriteRenderer>();
  back->size = {width, 0.9f};
  back->color = {0.05f, 0.06f, 0.08f, 0.85f};
  back->raycastTarget = false;
  label(*e, "Text", root->transform(), {0, -3.6f, 4.9f}, text, 0.28f);
  toast_ = root;
  toastTask_ = PeerScheduler::instance().after(seconds, [this] {
    if (GameObject* t = toast_.get()) t->engine().destroy(t);
    toast_.reset();
    toastText_.clear();
    toastTask_ = 0;
  });
}

void OverlayScreens::hide(int id) {
  auto it = std::find_if(visuals_.begin(), visuals_.end(), [id](const Visual& v) { return v.id == id; });
  if (it == visuals_.end()) return;
  // Destroyed through the engine that owns the object, which need not be the current one.
  if (GameObject* root = it->root.get()) root->engine().destroy(root);
  visuals_.erase(it);
}

bool OverlayScreens::tick() {
  // A video's bar fills over its length.
  for (auto& v : visuals_)
    if (SpriteRenderer* bar = v.progress.get())
      if (const Overlay* o = find(v.id); o && o->duration > 0) {
        Input* in = Engine::current() ? &Engine::current()->input() : nullptr;
        float aspect = in && in->screenHeight() > 0 ? in->screenWidth() / in->screenHeight() : 16.f / 9.f;
        // Clamped so the bar stops at the track's end: 15 seconds into a 30 second video gives
        // 0.5, and any time past 30 gives 1.
        float done = float(std::min(1.0, (PeerScheduler::now() - o->openedAt) / o->duration));
        bar->size = {done * 1.6f * kHalfHeight * aspect, 0.2f};
      }
  if (open_.empty()) {
    tickTask_ = 0;
    return false;
  }
  // A copy, because press may remove the overlay while its fields are still needed below.
  Overlay t = open_.back();
  if (Engine* e = Engine::current()) {
    Input& in = e->input();
    std::string hit;
    // Back wins over Confirm, and both win over touches. With an empty backButton the back key
    // picks nothing, but a touch in the same frame can still count.
    if (in.backPressed() || in.controlPressed(Control::Cancel) || (t.padBackToo && in.controlPressed(Control::Nitro)))
      hit = t.backButton;
    else if (in.controlPressed(Control::Confirm) && !t.buttons.empty())
      hit = t.buttons.front().name;
    // Touch positions are divided by these to get fractions; 1 stands in for a missing size so
    // nothing is divided by zero.
    float w = in.screenWidth() > 0 ? in.screenWidth() : 1, h = in.screenHeight() > 0 ? in.screenHeight() : 1;
    for (auto& touch : in.touches())
      if (hit.empty() && touch.phase == TouchPhase::Began)
        for (auto& b : t.buttons)
          if (b.contains(touch.position.x / w, touch.position.y / h)) {
            hit = b.name;
            break;
          }
    // Looked at after the buttons, so a tap on a real button reports that button and not
    // tapButton.
    if (hit.empty() && !t.tapButton.empty())
      for (auto& touch : in.touches())
        if (touch.phase == TouchPhase::Began) hit = t.tapButton;
    // The overlay covers the game: what it was shown this frame does not reach the scene, and a
    // key still held when it closes does not press anything below it.
    in.swallow();
    if (!hit.empty()) press(t.id, hit);
  }
  // find comes first because the press above may have closed this overlay already, and it must not
  // be answered twice.
  if (find(t.id) && !interactive_ && t.autoAfter >= 0 && PeerScheduler::now() - t.openedAt >= t.autoAfter) press(t.id, t.autoButton);
  if (open_.empty()) {
    tickTask_ = 0;
    return false;
  }
  return true;
}

int showNotice(const std::string& title, const std::string& text) {
  Overlay o;
  o.kind = "notice";
  o.title = title;
  o.text = text;
  o.buttons = {{"ok", "OK", 0.40f, 0.20f, 0.60f, 0.35f}};
  o.backButton = "ok";
  o.autoAfter = 4;
  o.autoButton = "ok";
  return OverlayScreens::instance().open(o, [](const Overlay&, const std::string& button) { return button == "ok"; });
}

}  // namespace sk::device
