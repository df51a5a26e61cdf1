// Simulated phone screens that cover the game: an advertisement, a rewarded video, a yes/no
// dialog, a purchase confirmation. Each is drawn over the scene by its own camera (objects
// far off the world, on their own layer, surviving scene loads) and closed by input (a touch
// on one of its buttons, the back key or Cancel for its back button, Confirm for its first
// button) or a test pressing a button; while one is open it takes all input. Without a player
// (headless) each closes itself after a set time.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Handle.h"

namespace sk {
class GameObject;
class SpriteRenderer;
}

namespace sk::device {

struct OverlayButton {
  std::string name;   // what pressing it reports
  std::string label;  // what it shows
  // Screen rectangle as fractions of the screen, origin bottom-left.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool contains(float fx, float fy) const { return fx >= x0 && fx <= x1 && fy >= y0 && fy <= y1; }
};

struct Overlay {
  int id = 0;
  std::string kind;  // "interstitial", "rewarded", "prompt", "purchase", "notice"
  std::string title;
  std::string text;
  std::vector<OverlayButton> buttons;
  double openedAt = 0;    // real seconds
  double duration = 0;    // a video's length; 0 when it has none
  double autoAfter = -1;  // closes itself after this long when nobody plays; < 0 never
  std::string autoButton;
  std::string backButton;  // what the back key presses
  std::string tapButton;   // when set, a tap anywhere presses it (views closed with a tap)
  bool padBackToo = false;  // the pad's B (and Space, the same control) press the back button
  float textSize = 0.3f;
  float textY = 0.55f;  // where the text's middle sits, as a fraction of the screen height
  std::string textAlignment = "center";  // lines within the centred block: "left" for lists
};

class OverlayScreens {
 public:
  // The handler hears the button pressed; returning true closes the overlay.
  using Handler = std::function<bool(const Overlay&, const std::string& button)>;

  static OverlayScreens& instance();
  static constexpr int kLayer = 31;  // what the overlay camera draws, and nothing else does

  int open(Overlay o, Handler onButton);
  // Presses a button of an open overlay (input, a test, the auto-close); false when not open.
  bool press(int id, const std::string& button);
  bool pressTop(const std::string& button);
  const Overlay* top() const;
  const Overlay* find(int id) const;
  const Overlay* findKind(const std::string& kind) const;
  const std::vector<Overlay>& overlays() const { return open_; }
  // Real seconds since the overlay opened; 0 when it is not open.
  double elapsed(int id) const;
  // A short notice over the game ("Copied to the clipboard") that takes no input and goes by
  // itself after `seconds` of real time; a new one replaces the one showing.
  void toast(const std::string& text, double seconds = 2.5);
  // The notice showing, or "" when none.
  const std::string& toastText() const { return toastText_; }

  // With a player at the screen the overlays wait for input; without one they close themselves.
  void setInteractive(bool on) { interactive_ = on; }
  bool interactive() const { return interactive_; }
  void clear();

 private:
  struct Visual {
    int id = 0;
    Handle<GameObject> root;
    Handle<SpriteRenderer> progress;  // a video's bar
  };
  void show(const Overlay& o);
  void hide(int id);
  bool tick();
  std::vector<Visual> visuals_;
  std::vector<Overlay> open_;
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 1;
  int tickTask_ = 0;
  bool interactive_ = false;
  Handle<GameObject> toast_;
  std::string toastText_;
  int toastTask_ = 0;
};

// A message the player must see, as the phone's system dialog shows one: a title, a text and OK.
// Without a player (headless) it closes itself after a few seconds. Returns the overlay's id.
int showNotice(const std::string& title, const std::string& text);

}  // namespace sk::device
