// The still picture: a camera that has not moved keeps what its standing opaque items drew
// (colour and depth) and copies it back on later frames, drawing on it only what moved. Items
// are told apart by everything their draw reads (mesh and its revision, place, material,
// texture, variant), the view by the camera, the lights and the scene's look: any change there
// and the picture is drawn anew.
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
  for (DrawItem& it : items.opaque) it.moving = false;
  bool wholeScreen = cam.clear() == ClearFlags::SolidColor || cam.clear() == ClearFlags::Skybox;
  // One camera a frame keeps a picture: the first that clears the whole screen.
  if (!still.allowed || still.broken || !wholeScreen || still.claimed == frame) return StillUse::None;
  still.claimed = frame;
  if (still.camera != &cam) {
    still.camera = &cam;
    still.view = still.lastStill = still.held = 0;
    still.seen.clear();
  }
  // A batch rebuilt or a texture replaced this frame may have changed what the picture shows
  // under the same names.
  if (stats.batchRebuilds > 0 || stats.textureUploads > 0) still.held = 0;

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
    // Moving: nothing to keep, and not worth telling items apart.
    still.view = v.h;
    still.lastStill = 0;
    still.stable = 0;
    still.seen.clear();
    return StillUse::None;
  }

  auto known = [&](uint64_t k) { return std::binary_search(still.seen.begin(), still.seen.end(), k); };
  uint64_t standing = v.h;
  int n = 0;
  bool anyMoving = false;
  still.seenNow.clear();
  for (DrawItem& it : items.opaque) {
    uint64_t k = itemKey(it);
    still.seenNow.push_back(k);
    it.moving = !known(k);
    if (!it.moving) {
      standing += spread(k);
      ++n;
    } else {
      anyMoving |= cam.sees(it.layer);
    }
  }
  // What is drawn blended: when it stands too, the picture holds the camera's whole frame.
  // (Particles and flares face the camera anew each frame: they count as moving.)
  uint64_t blendedStanding = 0;
  bool blendedMoving = !items.particles.empty() || !items.flares.empty();
  for (const auto* list : {&items.blended, &items.screen})
    for (const DrawItem& it : *list) {
      if (!cam.sees(it.layer)) continue;
      uint64_t k = itemKey(it);
      still.seenNow.push_back(k);
      if (known(k)) blendedStanding += spread(k);
      else blendedMoving = true;
    }
  std::sort(still.seenNow.begin(), still.seenNow.end());
  std::swap(still.seen, still.seenNow);
  still.wholeCamera = !anyMoving && !blendedMoving;
  if (still.wholeCamera) standing += spread(blendedStanding ^ 0x77686f6c65ull);  // another picture than the opaque part's

  still.stable = standing == still.lastStill ? still.stable + 1 : 0;
  StillUse use = StillUse::None;
  if (still.held != 0 && standing == still.held)
    use = StillUse::Copy;
  else if (n > 0 && still.stable >= kStillAfterFrames && makeStillTarget())
    // The same items have stood still for a while: likely to go on so (a camera that only
    // pauses, as a ride's does, is not worth the copy).
    use = StillUse::Keep;
  still.lastStill = standing;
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
  // The depth copied back must be in the screen's own format.
  GLint depthBits = 0, stencilBits = 0;
  GLenum depthName = screen == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT, stencilName = screen == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
  gl::GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, depthName, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  gl::GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, stencilName, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
  while (gl::GetError() != GL_NO_ERROR) {
  }
  still.stencil = stencilBits > 0;
  GLenum depthFormat = still.stencil ? GL_DEPTH24_STENCIL8
                       : depthBits == 16 ? GL_DEPTH_COMPONENT16
                       : depthBits == 32 ? GL_DEPTH_COMPONENT32F
                                         : GL_DEPTH_COMPONENT24;
  gl::GenFramebuffers(1, &still.fbo);
  gl::GenRenderbuffers(1, &still.color);
  gl::GenRenderbuffers(1, &still.depth);
  gl::BindRenderbuffer(GL_RENDERBUFFER, still.color);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl::BindRenderbuffer(GL_RENDERBUFFER, still.depth);
  gl::RenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
  gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl::BindFramebuffer(GL_FRAMEBUFFER, still.fbo);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, still.color);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, still.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, still.depth);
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

bool GlRenderer::Impl::copyStill(bool depth) {
  if (depth && still.noDepthCopy) return false;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, still.fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, screenFbo);
  GLbitfield what = GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | (still.stencil ? GL_STENCIL_BUFFER_BIT : 0) : 0);
  gl::BlitFramebuffer(0, 0, still.w, still.h, 0, 0, still.w, still.h, what, GL_NEAREST);
  GLenum err = gl::GetError();
  if (err != GL_NO_ERROR && depth) {
    // (A window's 32-bit depth has no match among GL ES's formats.) The colour alone still
    // serves frames with nothing drawn over the picture.
    still.noDepthCopy = true;
    log::notice("the renderer cannot copy a still picture's depth back here; it is kept for frames with nothing drawn over it");
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo);
  if (err == GL_NO_ERROR) return true;
  if (!depth) {
    log::notice("the renderer cannot copy a still picture back here; every frame is drawn whole");
    freeStill();
    still.broken = true;
  }
  return false;
}

void GlRenderer::Impl::freeStill() {
  if (still.fbo) gl::DeleteFramebuffers(1, &still.fbo);
  if (still.color) gl::DeleteRenderbuffers(1, &still.color);
  if (still.depth) gl::DeleteRenderbuffers(1, &still.depth);
  still.fbo = still.color = still.depth = 0;
  still.w = still.h = 0;
  still.held = 0;
}

}  // namespace sk
