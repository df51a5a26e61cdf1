/*
 * Keeps the touches, controls, tilt and one-frame presses that the game reads. beginFrame() clears
 * what belonged to the last frame, and the events that follow build up the new one. Outside events
 * are told to the observer before they change the state; queued touches bypass it and wait for the
 * next beginFrame().
 */
#include "platform/Input.h"

#include <algorithm>

namespace sk {

void Input::beginFrame() {
  // A finished touch lasts until here, so the game has one frame in which to see it end.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  backDown_ = false;
  // Copied before new events arrive, so the two sets differ only where a control changes during
  // this frame.
  prevControls_ = controls_;
  keyName_.clear();
  padName_.clear();
  // The game's own touches (a key pressing a screen button) come again from the key on a replay.
  for (const Touch& t : queued_) applyTouch(t.fingerId, t.phase, t.position);
  queued_.clear();
}

void Input::touchEvent(int fingerId, TouchPhase phase, Vec2 pos) {
  if (observer_) observer_->touch(fingerId, phase, pos);
  applyTouch(fingerId, phase, pos);
}

void Input::setAcceleration(Vec3 a) {
  // Only a changed value is reported, so a steady tilt does not flood the observer.
  if (observer_ && !(a.x == acceleration_.x && a.y == acceleration_.y && a.z == acceleration_.z)) observer_->tilt(a);
  acceleration_ = a;
}

void Input::pressBack() {
  if (observer_) observer_->back();
  backDown_ = true;
}

void Input::setControl(Control c, bool down) {
  if (observer_ && controls_[size_t(c)] != down) observer_->control(c, down);
  controls_[size_t(c)] = down;
}

void Input::setScreenSize(float w, float h) {
  if (observer_ && (w != screenW_ || h != screenH_)) observer_->screen(w, h);
  screenW_ = w;
  screenH_ = h;
}

void Input::applyTouch(int fingerId, TouchPhase phase, Vec2 pos) {
  for (auto& t : touches_) {
    if (t.fingerId != fingerId) continue;
    t.deltaPosition = pos - t.position;
    t.position = pos;
    // A touch that began this frame keeps Began even if it also moved.
    if (!(t.phase == TouchPhase::Began && phase == TouchPhase::Moved)) t.phase = phase;
    return;
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) return;  // a finger we never saw
  touches_.push_back({fingerId, pos, {}, phase});
}

void Input::queueTouch(int fingerId, TouchPhase phase, Vec2 pos) { queued_.push_back({fingerId, pos, {}, phase}); }

void Input::clear() {
  touches_.clear();
  queued_.clear();
  backDown_ = false;
  controls_.fill(false);
  prevControls_.fill(false);
  keyName_.clear();
  padName_.clear();
}

// Unlike clear(), held controls stay held; making both sets equal hides any change made this
// frame.
void Input::swallow() {
  touches_.clear();
  queued_.clear();
  backDown_ = false;
  prevControls_ = controls_;
  keyName_.clear();
  padName_.clear();
}

}  // namespace sk
