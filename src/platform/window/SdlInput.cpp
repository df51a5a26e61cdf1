/*
 * Gathers SDL events during a frame and turns them into touches, held controls and tilt on the
 * engine's Input. handle passes touches and press names on as they come and records keys; endFrame
 * then polls the controllers, joins all sources into held controls and sets the acceleration. The
 * order matters: the taps and Back presses noted by handle last only until the next beginFrame.
 * Controller and sensor handles are owned here and closed on removal or destruction.
 */
#include "platform/window/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace sk {

SdlInput::SdlInput(Engine& e) : e_(e) { e_.input().setBindings(this); }

SdlInput::~SdlInput() {
  if (e_.input().bindings() == this) e_.input().setBindings(nullptr);
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (accel_) SDL_SensorClose(accel_);
}

void SdlInput::loadBindings() { map_.load(e_.prefs()); }

bool SdlInput::remap(const std::string& binding, bool pad, std::string* err) {
  return map_.remap(e_.prefs(), binding, pad, err);
}

void SdlInput::resetToDefaults() {
  map_.setDefaults();
  KeyMap::clearStored(e_.prefs());
}

// toPixels divides by the window size, so a size of 0 is raised to 1.
void SdlInput::setSizes(int dw, int dh, int ww, int wh) {
  drawW_ = std::max(1, dw);
  drawH_ = std::max(1, dh);
  winW_ = std::max(1, ww);
  winH_ = std::max(1, wh);
  e_.input().setScreenSize(float(drawW_), float(drawH_));
}

void SdlInput::openDevices() {
  // Pads are keyed by instance id, not by the loop's device index, because the removal event names
  // a pad by its instance id.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
  for (int i = 0; i < SDL_NumSensors() && !accel_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel_ = SDL_SensorOpen(i);
  if (accel_) log::info("accelerometer found: tilt steers");
}

Vec2 SdlInput::toPixels(float x, float y) const {
  // With a 2560x1440 drawable over a 1280x720 window, (100, 50) becomes (200, 1340): scaled by 2,
  // then y counted from the bottom.
  float sx = float(drawW_) / float(winW_), sy = float(drawH_) / float(winH_);
  return {x * sx, float(drawH_) - y * sy};
}

// Returns -1 for the motion or release of a finger not on record, as after releaseAll has dropped
// it; only a finger-down event adds one.
int SdlInput::fingerSlot(SDL_FingerID id, bool create) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  // Ids stay small and are not reused while the finger is down; finger 0 is the mouse.
  return fingers_[id] = nextFinger_++;
}

void SdlInput::beginFrame() {
  Input& in = e_.input();
  in.beginFrame();
  // Touches that began and ended within the last frame get their Ended here, after Input's own
  // beginFrame.
  for (const PendingEnd& p : pendingEnds_) in.touchEvent(p.slot, TouchPhase::Ended, p.pos);
  pendingEnds_.clear();
  keysTapped_.clear();
  sawBackThisFrame_ = false;
}

void SdlInput::endTouch(int slot, Vec2 pos) {
  Input& in = e_.input();
  for (const Touch& t : in.touches())
    if (t.fingerId == slot && t.phase == TouchPhase::Began) {
      in.touchEvent(slot, TouchPhase::Moved, pos);  // keeps Began, takes the last position
      pendingEnds_.push_back({slot, pos});
      return;
    }
  in.touchEvent(slot, TouchPhase::Ended, pos);
}

// Cancels touches at their last position. Only keysDown_ is cleared, so keys tapped earlier in the
// frame still count in its endFrame, and scripted controls stay held.
void SdlInput::releaseAll() {
  keysDown_.clear();
  Input& in = e_.input();
  for (auto& [id, slot] : fingers_)
    for (auto& t : in.touches())
      if (t.fingerId == slot) {
        in.touchEvent(slot, TouchPhase::Canceled, t.position);
        break;
      }
  fingers_.clear();
  nextFinger_ = 1;
  if (mouseDown_) {
    for (auto& t : in.touches())
      if (t.fingerId == 0) {
        in.touchEvent(0, TouchPhase::Canceled, t.position);
        break;
      }
    mouseDown_ = false;
  }
}

void SdlInput::handle(const SDL_Event& ev) {
  Input& in = e_.input();
  switch (ev.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger coordinates are 0..1 across the window, from the top left.
      Vec2 p{ev.tfinger.x * float(drawW_), float(drawH_) - ev.tfinger.y * float(drawH_)};
      bool down = ev.type == SDL_FINGERDOWN;
      int slot = fingerSlot(ev.tfinger.fingerId, down);
      if (slot < 0) break;
      if (ev.type == SDL_FINGERUP) endTouch(slot, p);
      else in.touchEvent(slot, down ? TouchPhase::Began : TouchPhase::Moved, p);
      if (ev.type == SDL_FINGERUP) fingers_.erase(ev.tfinger.fingerId);
      // Numbering restarts only once no finger is down and no end is waiting: a waiting end still
      // names its slot, and a new finger given the same number would be ended by it.
      if (fingers_.empty() && pendingEnds_.empty()) nextFinger_ = 1;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      // SDL also makes mouse events out of touches, marked SDL_TOUCH_MOUSEID; taking them would
      // count one finger twice, in its own slot and as finger 0.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      in.touchEvent(0, TouchPhase::Began, toPixels(float(ev.button.x), float(ev.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      in.touchEvent(0, TouchPhase::Moved, toPixels(float(ev.motion.x), float(ev.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      endTouch(0, toPixels(float(ev.button.x), float(ev.button.y)));
      break;
    case SDL_KEYDOWN:
      if (!ev.key.repeat) {
        keysDown_.insert(ev.key.keysym.sym);
        keysTapped_.insert(ev.key.keysym.sym);
        in.setKeyPressed(KeyMap::keyName(ev.key.keysym.sym));
        if (map_.keyBound(int(Control::Back), ev.key.keysym.sym)) sawBackThisFrame_ = true;
      }
      break;
    case SDL_KEYUP: keysDown_.erase(ev.key.keysym.sym); break;
    case SDL_CONTROLLERBUTTONDOWN:
      in.setPadPressed(KeyMap::padButtonName(ev.cbutton.button));
      if (map_.padButtonBound(int(Control::Back), ev.cbutton.button)) sawBackThisFrame_ = true;
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // Down means past 0.35 of the range: a value of 11469 out of 32767 counts, 11468 does not.
        // The insert succeeds only on the first crossing, so further motion names nothing until
        // the trigger drops back.
        bool down = ev.caxis.value / 32767.f > kTriggerDown;
        if (down && triggersDown_.insert(ev.caxis.axis).second) in.setPadPressed(KeyMap::padAxisName(ev.caxis.axis));
        if (!down) triggersDown_.erase(ev.caxis.axis);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // A pad opened by openDevices can also be announced by an event. SDL counts openings, so
        // the surplus one is closed and the first handle stays valid.
        if (pads_.count(id)) SDL_GameControllerClose(c);
        else {
          pads_[id] = c;
          log::info(std::string("game controller connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(ev.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      break;
    }
    case SDL_SENSORUPDATE:
      if (accel_ && ev.sensor.which == SDL_SensorGetInstanceID(accel_)) {
        // SDL reports m/s^2 with the reaction to gravity (flat: +9.81 on z); the game reads g
        // the other way round (flat: z = -1), in the screen's landscape axes.
        const float* d = ev.sensor.data;
        Vec3 g{-d[0] / 9.81f, -d[1] / 9.81f, -d[2] / 9.81f};
        // Turns the device's own axes to the screen's. In LANDSCAPE a reading of (9.81, 0, 0)
        // becomes g = (-1, 0, 0) and then (0, -1, 0), gravity pointing down the screen.
        switch (SDL_GetDisplayOrientation(0)) {
          case SDL_ORIENTATION_LANDSCAPE: g = {-g.y, g.x, g.z}; break;
          case SDL_ORIENTATION_LANDSCAPE_FLIPPED: g = {g.y, -g.x, g.z}; break;
          case SDL_ORIENTATION_PORTRAIT_FLIPPED: g = {-g.x, -g.y, g.z}; break;
          default: break;
        }
        sensor_ = g;
        haveSensor_ = true;
      }
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      break;
    default: break;
  }
}

void SdlInput::endFrame(float dt) {
  Input& in = e_.input();
  auto padAxis = [&](int axis) {
    float v = 0;
    for (auto& [id, p] : pads_) v = std::max(v, std::fabs(SDL_GameControllerGetAxis(p, SDL_GameControllerAxis(axis)) / 32767.f));
    return v;
  };
  float stickX = 0, stickY = 0;
  for (auto& [id, p] : pads_) {
    float x = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX) / 32767.f;
    float y = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY) / 32767.f;
    // The strongest push over all pads wins but keeps its sign: with -0.6 on one pad and 0.4 on
    // another, stickX is -0.6.
    if (std::fabs(x) > std::fabs(stickX)) stickX = x;
    if (std::fabs(y) > std::fabs(stickY)) stickY = y;
  }
  // On the screens the stick moves the focus as the d-pad does (SDL's y grows downwards).
  bool menuUp = stickY < -kMenuStick, menuDown = stickY > kMenuStick;
  bool menuLeft = stickX < -kMenuStick, menuRight = stickX > kMenuStick;
  // At 0.2 the stick does not steer; at 0.3 it steers and leans, yet stays short of the 0.5 that
  // moves a menu's focus.
  if (std::fabs(stickX) < kStickDeadZone) stickX = 0;

  bool held[kBindingCount] = {};
  for (int b = 0; b < kBindingCount; ++b) {
    for (int32_t k : map_.keys(b))
      if (keysDown_.count(k) || keysTapped_.count(k)) held[b] = true;
    for (auto& [id, p] : pads_) {
      for (int btn = 0; btn < SDL_CONTROLLER_BUTTON_MAX && !held[b]; ++btn)
        if (map_.padButtonBound(b, btn) && SDL_GameControllerGetButton(p, SDL_GameControllerButton(btn))) held[b] = true;
    }
    for (int ax = 0; ax < SDL_CONTROLLER_AXIS_MAX && !held[b]; ++ax)
      if (map_.padAxisBound(b, ax) && padAxis(ax) > kTriggerDown) held[b] = true;
  }
  // The left stick steers as the d-pad does.
  if (stickX < 0) held[int(Control::Left)] = true;
  if (stickX > 0) held[int(Control::Right)] = true;
  if (menuUp) held[int(Control::MenuUp)] = true;
  if (menuDown) held[int(Control::MenuDown)] = true;
  if (menuLeft) held[int(Control::MenuLeft)] = true;
  if (menuRight) held[int(Control::MenuRight)] = true;
  for (int c = 0; c < int(Control::Count); ++c) in.setControl(Control(c), held[c] || scripted_[size_t(c)]);
  if (sawBackThisFrame_) in.pressBack();

  // Tilt: the sensor when there is one; on a desktop the tilt keys lean the device gradually
  // and the stick leans it in proportion.
  float target = (held[int(Binding::TiltRight)] ? kKeyTilt : 0.f) - (held[int(Binding::TiltLeft)] ? kKeyTilt : 0.f);
  // The tilt moves by 2.5 * dt at most: 0.04 in a 16 ms frame, 0.5 in 0.2 s. Both tilt keys
  // together give a target of 0, and a negative dt counts as 0.
  keyTilt_ = moveTowards(keyTilt_, target, kTiltRate * std::max(dt, 0.f));
  // Without a sensor reading the base is a device lying flat. Full key lean and full stick add up
  // to 1; on top of a tilted sensor the sum can pass that, hence the clamp.
  Vec3 a = haveSensor_ ? sensor_ : Vec3{0, 0, -1};
  a.x = std::clamp(a.x + keyTilt_ + stickX * kKeyTilt, -1.f, 1.f);
  in.setAcceleration(a);
}

}  // namespace sk
