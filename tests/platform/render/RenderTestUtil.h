// Shared set-up for the render tests: an engine on the fixture content and a hidden window
// host on the offscreen video driver. Tests skip (with the reason) where no GL context exists.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/window/WindowHost.h"

namespace sk::test {

inline std::string artifactPath(const std::string& name) {
  // Next to the test program in the build folder, wherever it is run from: the pictures stay
  // there for a person to open.
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "render_artifacts";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

struct Rgb {
  int r, g, b;
};
inline Rgb at(const Image& img, int x, int yFromBottom) {
  const uint8_t* p = img.pixelFromBottom(x, yFromBottom);
  return {p[0], p[1], p[2]};
}

// Counts pixels in a rectangle (bottom-left origin) that pass a test.
template <class F>
int countPixels(const Image& img, int x0, int y0, int x1, int y1, F pred) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
      if (pred(at(img, x, y))) ++n;
  return n;
}

// Pixels where the two pictures differ by more than `tolerance` in some channel.
inline int differing(const Image& a, const Image& b, int tolerance) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      Rgb p = at(a, x, y), q = at(b, x, y);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance) ++n;
    }
  return n;
}

class RenderTest : public ::testing::Test {
 protected:
  // Fixtures that draw the game's own content pass its folder.
  explicit RenderTest(const std::string& contentDir = SK_TEST_DIR "/content") : engine(contentDir) {}

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    host = std::make_unique<WindowHost>(engine);
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.vsync = false;
    o.desktopGlFirst = desktopGl;
    std::string err;
    if (!host->open(o, err)) {
      host.reset();
      GTEST_SKIP() << "no GL context here: " << err;
    }
  }
  void TearDown() override { host.reset(); }

  // Runs frames and captures the last one.
  Image frames(int n, float dt = 1.f / 60.f) {
    Image img;
    for (int i = 0; i < n; ++i) host->step(dt, i == n - 1 ? &img : nullptr);
    return img;
  }

  // A shape of the given size and colour at `pos` (under `parent` when given).
  GameObject* piece(GameObject* parent, const char* shape, Vec3 pos, Vec3 size, Color color) {
    GameObject* o = engine.createObject(shape, parent ? &parent->transform() : nullptr);
    o->transform().setPosition(pos);
    auto* r = o->addComponent<MeshRenderer>();
    r->shape = shape;
    r->size = size;
    r->color = color;
    return o;
  }

  int width = 480, height = 270;
  bool desktopGl = false;  // set before SetUp: the GL 3.3 core context instead of GL ES
  Engine engine;
  std::unique_ptr<WindowHost> host;
};

}  // namespace sk::test
