#include "platform/device/Overlay.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/device/PeerScheduler.h"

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
  if (!tickTask_) tickTask_ = PeerScheduler::instance().everyFrame([this] { return tick(); });
  return o.id;
}

bool OverlayScreens::press(int id, const std::string& button) {
  auto it = std::find_if(open_.begin(), open_.end(), [id](const Overlay& o) { return o.id == id; });
  if (it == open_.end()) return false;
  auto h = std::find_if(handlers_.begin(), handlers_.end(), [id](auto& p) { return p.first == id; });
  Overlay copy = *it;
  Handler fn = h != handlers_.end() ? h->second : Handler{};
  bool close = fn ? fn(copy, button) : true;
  if (close) {
    open_.erase(std::remove_if(open_.begin(), open_.end(), [id](const Overlay& o) { return o.id == id; }), open_.end());
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](auto& p) { return p.first == id; }),
                    handlers_.end());
  }
  return true;
}

bool OverlayScreens::pressTop(const std::string& button) {
  const Overlay* t = top();
  return t && press(t->id, button);
}

const Overlay* OverlayScreens::top() const { return open_.empty() ? nullptr : &open_.back(); }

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

void OverlayScreens::clear() {
  open_.clear();
  handlers_.clear();
  if (tickTask_) PeerScheduler::instance().cancel(tickTask_);
  tickTask_ = 0;
}

bool OverlayScreens::tick() {
  if (open_.empty()) {
    tickTask_ = 0;
    return false;
  }
  Overlay t = open_.back();
  if (Engine* e = Engine::current()) {
    Input& in = e->input();
    std::string hit;
    if (in.backPressed()) hit = t.backButton;
    float w = in.screenWidth() > 0 ? in.screenWidth() : 1, h = in.screenHeight() > 0 ? in.screenHeight() : 1;
    for (auto& touch : in.touches())
      if (hit.empty() && touch.phase == TouchPhase::Began)
        for (auto& b : t.buttons)
          if (b.contains(touch.position.x / w, touch.position.y / h)) {
            hit = b.name;
            break;
          }
    // The overlay covers the game: what it was shown this frame does not reach the scene.
    in.clear();
    if (!hit.empty()) press(t.id, hit);
  }
  if (find(t.id) && !interactive_ && t.autoAfter >= 0 && PeerScheduler::now() - t.openedAt >= t.autoAfter) press(t.id, t.autoButton);
  if (open_.empty()) {
    tickTask_ = 0;
    return false;
  }
  return true;
}

}  // namespace sk::device
