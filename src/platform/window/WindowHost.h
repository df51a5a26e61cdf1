// The window host: an SDL2 window (resizable, F11 full screen, high-DPI) with a GL ES 3.0
// context (GL 3.3 core when ES is not offered), the forward renderer and real input. It runs
// the same Engine::frame as the headless host, with the real frame time.
// F12 writes a screenshot into the data folder.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Script.h"

namespace sk {

class Engine;
class GlRenderer;
class SdlInput;
struct Image;

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool hidden = false;  // tests and offscreen captures
  bool vsync = true;
  bool desktopGlFirst = false;  // try GL 3.3 core before GL ES 3.0 (tests of the fallback)
  std::string variantCache;     // where the renderer remembers its shader variants (empty: nowhere)
  std::string title = "Skarnorid";
};

struct WindowRunOptions {
  double seconds = 0;            // 0: until the window closes or the game quits
  std::string screenshotPath;    // written from the last frame when the run ends
  const InputScript* script = nullptr;
  // A replay: the script is the only input (the player's keys, mouse and pads are not read), its
  // frame times are the ones used, and the run ends after `frames` frames.
  bool replay = false;
  long frames = 0;
};

class WindowHost : public ScriptKeys {
 public:
  explicit WindowHost(Engine& e);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Whether SDL can open a display here (a desktop session or SDL_VIDEODRIVER=offscreen).
  static bool displayAvailable(std::string* why = nullptr);

  // Opens the window and the GL context, installs the renderer in the engine. False with a
  // reason when there is no display or no usable GL.
  bool open(const WindowOptions& o, std::string& err);
  bool isOpen() const { return window_ != nullptr; }
  bool isGles() const { return gles_; }

  // Runs frames until the time is up, the window closes or the game quits; returns frames.
  // With a report asked for, it adds "start_to_first_frame_s" (from the process's start to
  // the first frame shown) and "window": frames, seconds, fps, frame_ms_median, frame_ms_p99,
  // peak_rss_mib.
  long run(const WindowRunOptions& o);
  static double secondsSinceProcessStart();
  // $XDG_CACHE_HOME/skarnorid/render-variants.txt, else under ~/.cache (empty without either).
  static std::string defaultVariantCache();
  // One frame of dt seconds: events, the engine's frame, then (before the swap) the capture
  // or screenshot if asked for, then the swap. False once the window was closed.
  bool step(float dt, Image* capture = nullptr, const std::string& screenshotPath = "");

  SdlInput& input() { return *input_; }
  // A script for frames stepped by hand.
  void setScript(const InputScript* s) {
    script_ = s;
    cursor_ = {};
    now_ = 0;
  }
  GlRenderer* renderer() { return renderer_; }
  void toggleFullscreen();
  // A script's key goes to SDL's queue, so it arrives next frame as a real key would.
  void key(int32_t code, const std::string& name, bool down) override;
  int drawableWidth() const { return drawW_; }
  int drawableHeight() const { return drawH_; }

 private:
  void updateSizes();
  // The "window" report: frame times, peak memory, frames drawn over a kept still picture.
  void reportFrames(std::vector<float>& frameMs, double seconds, long stillFrames);
  bool pumpEvents();
  std::string nextScreenshotPath() const;
  Engine& e_;
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  GlRenderer* renderer_ = nullptr;  // owned by the engine once installed
  std::unique_ptr<SdlInput> input_;
  bool gles_ = true;
  bool sdlInit_ = false;
  bool wantScreenshot_ = false;
  bool replay_ = false;
  int drawW_ = 0, drawH_ = 0;
  const InputScript* script_ = nullptr;
  ScriptCursor cursor_;
  double now_ = 0;
};

}  // namespace sk
