// Turns SDL events into the engine's Input: fingers with phases (the mouse is finger 0),
// the back key, keyboard and game controllers through the KeyMap, and the tilt of the device
// from its accelerometer, or from the tilt keys and the left stick on a desktop.
// Positions are pixels of the drawable with the origin at the bottom left.
#pragma once
#include <SDL.h>

#include <map>
#include <set>
#include <vector>

#include "platform/window/KeyMap.h"

namespace sk {

class Engine;

class SdlInput : public KeyBindings {
 public:
  explicit SdlInput(Engine& e);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  KeyMap& keyMap() { return map_; }
  // Reads the bindings from the engine's preferences.
  void loadBindings();
  // Sets and stores a binding ("Accelerate=Up,W"; with `pad`, controller inputs); false when
  // a name is unknown. See KeyMap::remap.
  bool remap(const std::string& binding, bool pad = false, std::string* err = nullptr) override;
  // KeyBindings, for a controls screen.
  std::string keysText(int binding) const override { return map_.keysText(binding); }
  std::string padText(int binding) const override { return map_.padText(binding); }
  void resetToDefaults() override;
  // The drawable's size in pixels and the window's in screen points (they differ on high-DPI).
  void setSizes(int drawableW, int drawableH, int windowW, int windowH);

  // A frame: beginFrame(), handle() for each event, then endFrame(dt) to settle held
  // controls and the tilt.
  void beginFrame();
  void handle(const SDL_Event& ev);
  void endFrame(float dt);
  // Opens the devices present now (controllers, the accelerometer); later ones come by events.
  void openDevices();
  // Lets go of everything held (focus lost), so no key sticks.
  void releaseAll();
  // A control held by a scripted input file rather than a device.
  void setScripted(Control c, bool down) { scripted_[size_t(c)] = down; }

  // Where the desktop tilt keys lean the device, and how fast it gets there: 0.5 is a full
  // turn for the tilt controls, reached in a fifth of a second so a tap steers a little.
  static constexpr float kKeyTilt = 0.5f;
  static constexpr float kTiltRate = 2.5f;  // units of tilt per second
  static constexpr float kStickDeadZone = 0.25f;
  static constexpr float kTriggerDown = 0.35f;
  // How far the stick leans before it moves a screen's focus.
  static constexpr float kMenuStick = 0.5f;

 private:
  int fingerSlot(SDL_FingerID id, bool create);
  // Ends a touch, or next frame when it began in this one: a tap shorter than a frame still
  // shows its Began phase for a frame, as the press handlers need.
  void endTouch(int slot, Vec2 pos);
  Vec2 toPixels(float windowX, float windowY) const;
  Engine& e_;
  KeyMap map_;
  std::set<int32_t> keysDown_;
  std::set<int32_t> keysTapped_;  // went down this frame: a tap shorter than a frame still counts
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
  bool mouseDown_ = false;
  struct PendingEnd {
    int slot;
    Vec2 pos;
  };
  std::vector<PendingEnd> pendingEnds_;
  bool sawBackThisFrame_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::set<int> triggersDown_;  // axes past kTriggerDown, so a pull names itself once
  SDL_Sensor* accel_ = nullptr;
  Vec3 sensor_{0, 0, -1};
  bool haveSensor_ = false;
  float keyTilt_ = 0;
  std::array<bool, size_t(Control::Count)> scripted_{};
  int drawW_ = 1280, drawH_ = 720, winW_ = 1280, winH_ = 720;
};

}  // namespace sk
