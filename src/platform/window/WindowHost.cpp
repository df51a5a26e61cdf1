/*
 * Opens an SDL window with a GL context, installs the renderer in the engine and drives the engine
 * frame by frame. open() must succeed before run() or step(); run() loops over step() and measures
 * real time around it, while step() polls events, applies any script, runs the engine's frame,
 * takes captures and swaps. The replay flag set by run() cuts the player's input and window pauses
 * out of that path. The engine owns the renderer and this class keeps only a raw pointer.
 */
#include "platform/window/WindowHost.h"

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/SdlInput.h"

namespace sk {

namespace {
// Init and quit both use this one mask, because SDL counts each subsystem separately and the
// counts must balance.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_EVENTS;
#if defined(__SANITIZE_ADDRESS__)
// Mesa's driver leaks a little by design; the leak check runs after SDL has unloaded it, and
// then its allocations show as unknown frames the suppressions (tools/lsan.supp) cannot name.
// Sanitizer builds keep it mapped to the end.
void keepGlDriverMapped() {
  for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libLLVM-15.so.1"})
    dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}
#endif
// A frame longer than this is a stall (a breakpoint, a dragged window): the game sees this much.
constexpr float kLongestFrame = 0.1f;
}  // namespace

WindowHost::WindowHost(Engine& e) : e_(e) {}

// Undoes open() with each step guarded by its own member, so it also cleans up after an open()
// that failed halfway. If no context could be made, for example, window_ is still null and only
// the subsystems are quit.
WindowHost::~WindowHost() {
  if (context_) {
    // The renderer frees its GL objects while the context still exists.
    e_.setRenderer(std::make_unique<NullRenderer>());
    renderer_ = nullptr;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  input_.reset();
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (sdlInit_) SDL_QuitSubSystem(kSubsystems);
}

namespace {
// A display found by displayAvailable stays open for the window that follows: connecting to
// the display server twice costs the start a good part of a tenth of a second.
bool probeHeld = false;

void setHints() {
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is finger 0 already; no copies
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}
}  // namespace

// Returns true at once when video is already up, without taking another reference. Otherwise a
// successful probe keeps one video reference, recorded in probeHeld for open() to release, and a
// failed one drops it. why may be null.
bool WindowHost::displayAvailable(std::string* why) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  setHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  bool ok = SDL_GetNumVideoDisplays() > 0;
  if (!ok && why) *why = "no display";
  if (ok) probeHeld = true;
  else SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

bool WindowHost::open(const WindowOptions& o, std::string& err) {
#if defined(__SANITIZE_ADDRESS__)
  keepGlDriverMapped();
#endif
  // The text's glyphs bake on another core while the window and GL start.
  Font::prewarm(Font::defaultPath());
  setHints();
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    err = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  sdlInit_ = true;
  // SDL counts video inits: the probe made it 1 and the call above 2, so this quit brings it back
  // to 1. Releasing the probe before that call would reach 0 and close the display.
  if (probeHeld) {
    // The window holds the display now; it closes with the window.
    probeHeld = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  // GL ES 3.0 first (what phones have), then desktop GL 3.3 core.
  struct Try {
    int profile, major, minor;
    bool gles;
  };
  Try tries[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}};
  if (o.desktopGlFirst) std::swap(tries[0], tries[1]);
  std::string lastErr;
  // GL attributes must be set before the window is created, since its pixel format depends on
  // them, so each attempt builds a new window. The members are set only for a window and context
  // that both worked.
  for (const Try& t : tries) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!w) {
      lastErr = SDL_GetError();
      continue;
    }
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) {
      lastErr = SDL_GetError();
      SDL_DestroyWindow(w);
      continue;
    }
    window_ = w;
    context_ = c;
    gles_ = t.gles;
    break;
  }
  if (!context_) {
    err = "no GL ES 3.0 or GL 3.3 context: " + lastErr;
    return false;
  }
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  std::string glErr;
  // Needs the current context that SDL_GL_CreateContext left behind, and must come before the gl::
  // calls below.
  if (!gl::load([](const char* n) { return SDL_GL_GetProcAddress(n); }, glErr)) {
    err = glErr;
    return false;
  }
  const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  log::info(std::string("GL: ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));

  auto r = std::make_unique<GlRenderer>(e_.content().root(), gles_);
  // On failure r is destroyed here, while the context still exists; the window and context stay in
  // the members for the destructor.
  if (!r->init(err)) return false;
  if (!o.variantCache.empty()) r->setVariantCache(o.variantCache);
  renderer_ = r.get();
  e_.setRenderer(std::move(r));

  input_ = std::make_unique<SdlInput>(e_);
  input_->loadBindings();
  input_->openDevices();
  // Comes last because it passes the sizes to both the renderer and the input, which must exist by
  // now.
  updateSizes();
  return true;
}

// Window size is in screen units and drawable size in pixels: on a high-DPI display a 1280x720
// window may have a 2560x1440 drawable. The viewport uses pixels, while the input gets both. If
// SDL reports no drawable size, the window size stands in.
void WindowHost::updateSizes() {
  auto* w = static_cast<SDL_Window*>(window_);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GL_GetDrawableSize(w, &drawW_, &drawH_);
  if (drawW_ <= 0 || drawH_ <= 0) {
    drawW_ = ww;
    drawH_ = wh;
  }
  if (renderer_) renderer_->setViewport(drawW_, drawH_);
  if (input_ && !replay_) input_->setSizes(drawW_, drawH_, ww, wh);
}

void WindowHost::toggleFullscreen() {
  auto* w = static_cast<SDL_Window*>(window_);
  bool full = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  updateSizes();
}

std::string WindowHost::nextScreenshotPath() const {
  std::time_t t = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
  std::string dir = e_.dataDir().empty() ? std::string(".") : e_.dataDir();
  std::string base = files::join(dir, std::string("screenshot-") + stamp);
  std::string path = base + ".png";
  // The stamp only resolves seconds, so a second shot within one gets "-2", the next "-3". The
  // search stops at "-999", and that name is returned even if it exists.
  for (int i = 2; files::exists(path) && i < 1000; ++i) path = base + "-" + std::to_string(i) + ".png";
  return path;
}

// Drains the whole queue even after a quit event, which is reported through the return value.
// During a replay closing, F11 and F12 still work, but no event reaches input_.
bool WindowHost::pumpEvents() {
  SDL_Event ev;
  bool open = true;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: open = false; break;
      case SDL_KEYDOWN:
        if (!ev.key.repeat && ev.key.keysym.sym == SDLK_F11) toggleFullscreen();
        if (!ev.key.repeat && ev.key.keysym.sym == SDLK_F12) wantScreenshot_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) updateSizes();
        // A replay pauses where the recording did, not when its window is put away.
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !replay_) e_.setApplicationPaused(true);
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED && !replay_) e_.setApplicationPaused(false);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        if (!replay_) e_.setApplicationPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (!replay_) e_.setApplicationPaused(false);
        break;
      default: break;
    }
    if (!replay_) input_->handle(ev);
  }
  return open;
}

// step() runs the script after pumpEvents(), so an event pushed from there is polled one frame
// later.
void WindowHost::key(int32_t code, const std::string&, bool down) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.windowID = window_ ? SDL_GetWindowID(static_cast<SDL_Window*>(window_)) : 0;
  ev.key.keysym.sym = SDL_Keycode(code);
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(SDL_Keycode(code));
  SDL_PushEvent(&ev);
}

bool WindowHost::step(float dt, Image* capture, const std::string& screenshotPath) {
  if (!window_) return false;
  if (replay_) e_.input().beginFrame();
  else input_->beginFrame();
  bool open = pumpEvents();
  if (!replay_) input_->endFrame(dt);
  // The script runs after the real input's endFrame, so its changes come last. Comparing with the
  // snapshot passes on only what it changed: a control that was off and is now on goes to
  // setScripted as on.
  if (script_) {
    Input& in = e_.input();
    bool before[size_t(Control::Count)];
    for (int c = 0; c < int(Control::Count); ++c) before[c] = in.control(Control(c));
    applyScript(*script_, cursor_, now_, e_, this);
    for (int c = 0; c < int(Control::Count); ++c)
      if (in.control(Control(c)) != before[c]) input_->setScripted(Control(c), in.control(Control(c)));
    // A recorded frame time replaces the measured one for both the engine and now_, which keeps
    // the script's clock in line with the game's.
    if (cursor_.frameTime) dt = *cursor_.frameTime;
  }
  e_.frame(dt);
  now_ += dt;
  if (renderer_) {
    // Read back before the swap: afterwards the back buffer is undefined.
    if (capture) renderer_->capture(*capture);
    if (!screenshotPath.empty() && !renderer_->screenshot(screenshotPath))
      log::error("cannot write the screenshot " + screenshotPath);
    if (wantScreenshot_) {
      wantScreenshot_ = false;
      std::string p = nextScreenshotPath();
      if (renderer_->screenshot(p)) log::notice("screenshot saved: " + p);
      else log::error("cannot write the screenshot " + p);
    }
  }
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  return open;
}

long WindowHost::run(const WindowRunOptions& o) {
  script_ = o.script;
  cursor_ = {};
  replay_ = o.replay;
  long frames = 0;
  auto last = std::chrono::steady_clock::now();
  double elapsed = 0;
  bool open = true;
  float dt = 1.f / 60.f;  // the first frame has no measured time yet
  std::vector<float> frameMs;
  long stillFrames = 0;  // drawn over a kept still picture
  if (report::enabled(e_)) frameMs.reserve(size_t(std::max(o.seconds, 1.0) * 120));
  while (open && !e_.quitRequested()) {
    // Decided before the frame is drawn, because the screenshot is taken inside it. With o.frames
    // at 3, the third pass has frames at 2, and 2 + 1 >= 3 holds. A time limit has to guess the
    // coming frame's length from dt.
    bool lastFrame = o.frames > 0 ? frames + 1 >= o.frames : o.seconds > 0 && elapsed + dt >= o.seconds;
    open = step(dt, nullptr, lastFrame ? o.screenshotPath : std::string());
    if (frames == 0 && report::enabled(e_)) report::set(e_, "start_to_first_frame_s", secondsSinceProcessStart());
    ++frames;
    auto now = std::chrono::steady_clock::now();
    double real = std::chrono::duration<double>(now - last).count();
    last = now;
    elapsed += real;
    if (report::enabled(e_) && frames > 1) frameMs.push_back(float(real * 1000));
    if (renderer_ && renderer_->stats().stillCopied) ++stillFrames;
    if (lastFrame) break;
    // Only the game's step is capped: a 2 second stall adds 2 to elapsed but hands the next frame
    // 0.1.
    dt = std::min(float(real), kLongestFrame);
  }
  if (report::enabled(e_)) reportFrames(frameMs, elapsed, stillFrames);
  return frames;
}

std::string WindowHost::defaultVariantCache() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string dir = cache && *cache ? cache : "";
  if (dir.empty()) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    dir = files::join(home, ".cache");
  }
  return files::join(files::join(dir, "skarnorid"), "render-variants.txt");
}

double WindowHost::secondsSinceProcessStart() {
  // The kernel's start time of this process, so loading the program and its libraries counts.
  double now = 0, start = -1;
  if (auto up = files::read("/proc/uptime")) now = std::atof(up->c_str());
  if (auto stat = files::read("/proc/self/stat")) {
    // Field 22 (starttime, clock ticks since boot) comes after the command name's ")".
    size_t close = stat->rfind(')');
    if (close != std::string::npos) {
      // The command name may itself hold spaces or brackets, hence the search for the last ")".
      // Two characters on is field 3, and 19 skips over spaces reach field 22. A line that is too
      // short leaves p empty and start at -1, so the result is 0.
      const char* p = stat->c_str() + close + 2;
      for (int field = 3; field < 22 && *p; ++field) p = std::strchr(p, ' ') ? std::strchr(p, ' ') + 1 : "";
      if (*p) start = double(std::strtoull(p, nullptr, 10)) / double(sysconf(_SC_CLK_TCK));
    }
  }
  if (start < 0 || now <= 0) return 0;
  return now - start;
}

void WindowHost::reportFrames(std::vector<float>& frameMs, double seconds, long stillFrames) {
  // Frame times as a player sees them (event handling, the frame, the swap), without the first.
  nlohmann::json w;
  w["frames"] = frameMs.size() + 1;
  w["seconds"] = seconds;
  w["still_frames"] = stillFrames;
  if (!frameMs.empty()) {
    std::sort(frameMs.begin(), frameMs.end());
    double sum = 0;
    for (float f : frameMs) sum += f;
    // Frames over total time, not a mean of rates: 10, 10 and 40 ms give 3000 / 60 = 50.
    w["fps"] = 1000.0 * double(frameMs.size()) / sum;
    w["frame_ms_median"] = frameMs[frameMs.size() / 2];
    w["frame_ms_p99"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 99 / 100)];
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  w["peak_rss_mib"] = double(ru.ru_maxrss) / 1024.0;  // Linux gives KiB
  report::set(e_, "window", w);
}

}  // namespace sk
