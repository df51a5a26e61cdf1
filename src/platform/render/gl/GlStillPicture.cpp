// The still picture: a camera that has not moved and draws the same as last frame for a while
// keeps its finished frame and copies it back on the frames after, while nothing changes.
// Items are told apart by everything their draw reads (mesh and its revision, place,
// material, texture, variant), the view by the camera, the lights and the scene's look: any
// change there and the frame is drawn anew.
#include <algorithm>
#include <cstring>

#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

namespace {

struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  void add(const Color& c) { add(std::array<float, 4>{c.r, c.g, c.b, c.a}); }
  void add(Vec3 v) { add(std::array<float, 3>{v.x, v.y, v.z}); }
};

// An order-free sum of item keys needs each key spread over all 64 bits.
uint64_t spread(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

uint64_t itemKey(const DrawItem& it) {
  Hasher h;
  h.add(it.mesh ? it.mesh->id() : 0);
  h.add(it.mesh ? it.mesh->revision() : 0);
  h.add(it.mesh ? nullptr : it.gpu);
  h.add(it.levels);
  h.add(it.range);
  h.add(it.detailOf);
  h.add(it.first);
  h.add(it.count);
  h.add(it.material);
  if (const Material* m = it.material) {
    h.add(m->shininess);
    if (it.variant & kFill) h.add(m->getFloat("_Height", 1));
    if (it.variant & kCutoff) h.add(m->getFloat("_Cutoff", 0.5f));
    if (it.variant & kReflect) h.add(m->getColor("_ReflectColor"));
  }
  h.add(it.texture);
  h.add(it.variant);
  h.add(it.layer);
  h.add(std::array<bool, 5>{it.blended, it.additive, it.mirrored, it.noCull, it.noDepthWrite});
  h.add(it.queue);
  h.bytes(it.world.data(), 16 * sizeof(float));
  h.add(it.worldScale);
  h.add(it.color);
  h.add(it.emission);
  h.add(it.texST);
  return h.h;
}

}  // namespace

GlRenderer::Impl::StillUse GlRenderer::Impl::stillUse(Camera& cam, FrameItems& items) {
  bool wholeScreen = cam.clear() == ClearFlags::SolidColor || cam.clear() == ClearFlags::Skybox;
  // One camera a frame keeps a picture: the first that clears the whole screen. A later camera
  // that clears nothing would draw against its depth, which the picture does not hold.
  if (!still.allowed || still.broken || !wholeScreen || still.claimed == frame || depthReadLater) return StillUse::None;
  still.claimed = frame;
  if (still.camera != &cam) {
    still.camera = &cam;
    still.view = still.lastStill = still.held = 0;
  }
  // A batch rebuilt or a texture replaced this frame may have changed what the picture shows
  // under the same names.
  if (stats.batchRebuilds > 0 || stats.textureUploads > 0) still.held = 0;
  // Particles and flares face the camera anew each frame.
  if (!items.particles.empty() || !items.flares.empty()) {
    still.lastStill = 0;
    still.stable = 0;
    return StillUse::None;
  }

  Hasher v;
  v.bytes(viewProj.data(), 16 * sizeof(float));
  v.add(camPos);
  v.add(cam.clear());
  v.add(cam.backgroundColor);
  v.add(cam.cullingMask);
  v.add(width);
  v.add(height);
  v.add(fogBits);
  v.add(focalPx);
  v.add(ambient);
  v.add(skyTopC);
  v.add(skyHorizonC);
  if (settings) {
    v.add(settings->fogColor);
    v.add(std::array<float, 3>{settings->fogDensity, settings->fogStart, settings->fogEnd});
  }
  for (const LightInfo& l : lights) {
    v.add(l.type);
    v.add(l.pos);
    v.add(l.dir);
    v.add(l.color);
    v.add(std::array<float, 2>{l.range, l.halfAngle});
    v.add(l.mask);
  }
  if (v.h != still.view) {
    // Moving: nothing can be kept, and the items are not worth a look.
    still.view = v.h;
    still.lastStill = 0;
    still.stable = 0;
    return StillUse::None;
  }
  // Everything the camera draws, in any order.
  uint64_t standing = v.h;
  for (const auto* list : {&items.opaque, &items.blended, &items.screen})
    for (const DrawItem& it : *list)
      if (cam.sees(it.layer)) standing += spread(itemKey(it));

  still.stable = standing == still.lastStill ? still.stable + 1 : 0;
  still.lastStill = standing;
  StillUse use = StillUse::None;
  if (still.held != 0 && standing == still.held)
    use = StillUse::Copy;
  else if (still.stable >= kStillAfterFrames && makeStillTarget())
    // Nothing has moved for a while: likely to stay so (a camera that only pauses, as a
    // ride's does while traffic passes, draws on as usual).
    use = StillUse::Keep;
  if (use == StillUse::Keep) still.held = standing;
  if (use != StillUse::None) still.lastUsed = frame;
  return use;
}

bool GlRenderer::Impl::makeStillTarget() {
  if (still.fbo && still.w == width && still.h == height) return true;
  freeStill();
  GLint screen = 0;
  gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
  screenFbo = GLuint(screen);
  while (gl::GetError() != GL_NO_ERROR) {
  }
  // Colour only: the picture is of a finished frame, nothing is drawn against its depth.
  gl::GenFramebuffers(1, &still.fbo);
  gl::GenRenderbuffers(1, &still.color);
  gl::BindRenderbuffer(GL_RENDERBUFFER, still.color);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl::BindFramebuffer(GL_FRAMEBUFFER, still.fbo);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, still.color);
  GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo);
  if (status != GL_FRAMEBUFFER_COMPLETE || gl::GetError() != GL_NO_ERROR) {
    log::notice("the renderer cannot keep a still picture here; every frame is drawn whole");
    freeStill();
    still.broken = true;
    return false;
  }
  still.w = width;
  still.h = height;
  return true;
}

bool GlRenderer::Impl::blitStill(bool toScreen) {
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, toScreen ? still.fbo : screenFbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, toScreen ? screenFbo : still.fbo);
  gl::BlitFramebuffer(0, 0, still.w, still.h, 0, 0, still.w, still.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo);
  if (gl::GetError() == GL_NO_ERROR) return true;
  log::notice("the renderer cannot copy a still picture here; every frame is drawn whole");
  freeStill();
  still.broken = true;
  return false;
}

void GlRenderer::Impl::freeStill() {
  if (still.fbo) gl::DeleteFramebuffers(1, &still.fbo);
  if (still.color) gl::DeleteRenderbuffers(1, &still.color);
  still.fbo = still.color = 0;
  still.w = still.h = 0;
  still.held = 0;
}

}  // namespace sk
