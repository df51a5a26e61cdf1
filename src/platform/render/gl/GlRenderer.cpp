// The forward renderer's frame and life: set-up, the passes in order (GlRendererImpl.h lists
// them), read-back.
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

namespace {
// What warming remembered variants may add to a frame (the first frames of a start, mostly).
constexpr double kWarmUpMsPerFrame = 8;
}  // namespace

GlRenderer::GlRenderer(std::string contentRoot, bool gles) : d_(std::make_unique<Impl>()) {
  d_->root = std::move(contentRoot);
  d_->gles = gles;
}

GlRenderer::~GlRenderer() {
  d_->saveVariantCache();
  if (!gl::loaded()) return;
  d_->freeMesh(d_->warmMesh);
  if (d_->warmFont) gl::DeleteTextures(1, &d_->warmFont);
  d_->freeStill();
  for (auto& [id, g] : d_->meshes) d_->freeMesh(g);
  for (auto& [b, c] : d_->batches)
    for (auto& g : c.groups)
      for (auto& m : g.gpu) d_->freeMesh(m);
  d_->freeMesh(d_->stream);
  for (auto& [n, t] : d_->textures)
    if (t.id && t.id != d_->white.id) gl::DeleteTextures(1, &t.id);
  for (auto& [f, t] : d_->fontTextures) gl::DeleteTextures(1, &t.id);
  if (d_->white.id) gl::DeleteTextures(1, &d_->white.id);
  if (d_->glow.id) gl::DeleteTextures(1, &d_->glow.id);
  for (auto& [v, p] : d_->programs)
    if (p.id) gl::DeleteProgram(p.id);
  for (auto& sky : d_->sky)
    if (sky.id) gl::DeleteProgram(sky.id);
  if (d_->emptyVao) gl::DeleteVertexArrays(1, &d_->emptyVao);
}

bool GlRenderer::init(std::string& err) {
  if (!gl::loaded()) {
    err = "GL functions are not loaded";
    return false;
  }
  auto readShader = [&](const char* name, std::string& out) {
    std::string path = files::join(files::join(d_->root, "shaders"), name);
    // Shaders are the engine's own: a fixture content folder without them uses the built-in ones.
    if (!files::exists(path)) path = files::join(files::join(files::shippedContentDir(), "shaders"), name);
    auto text = files::read(path);
    if (!text) {
      err = "cannot read the shader " + path;
      return false;
    }
    out = *text;
    return true;
  };
  if (!readShader("forward.vert", d_->vertSrc) || !readShader("forward.frag", d_->fragSrc) ||
      !readShader("sky.vert", d_->skyVertSrc) || !readShader("sky.frag", d_->skyFragSrc))
    return false;
  // The shaders and the driver a remembered variant list must have been made with.
  const char* glRenderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  const char* glVersion = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  d_->sourceHash = std::hash<std::string>{}(d_->vertSrc + d_->fragSrc + (glRenderer ? glRenderer : "") +
                                            (glVersion ? glVersion : "") + (d_->gles ? "es" : "core"));
  // A variant every screen draws (sprites) must build, or nothing will draw. Each build costs
  // the software rasteriser tens of milliseconds of the start: the others (the sky's too) are
  // built when first drawn or warmed up, as remembered.
  if (!d_->program(kUnlit | kTextured | kVertexShaded | kAddTerm)) {
    err = "the forward shader does not compile (see the log)";
    return false;
  }
  gl::GenVertexArrays(1, &d_->emptyVao);

  Image w;
  w.width = w.height = 1;
  w.rgba = {255, 255, 255, 255};
  d_->white = d_->makeTexture(w, false);
  // A soft round spot for particles and flares.
  Image g;
  g.width = g.height = 64;
  g.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = (float(x) + 0.5f) / 32.f - 1, dy = (float(y) + 0.5f) / 32.f - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp(1 - r, 0.f, 1.f);
      a = a * a * (3 - 2 * a);
      uint8_t* p = &g.rgba[size_t(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(a * 255);
    }
  d_->glow = d_->makeTexture(g, true);

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  return true;
}

void GlRenderer::setVariantCache(const std::string& path) {
  d_->variantCache = path;
  d_->loadVariantCache();
}

void GlRenderer::setViewport(int w, int h) {
  d_->width = std::max(1, w);
  d_->height = std::max(1, h);
}

void GlRenderer::keepStillPictures(bool on) {
  d_->still.allowed = on;
  if (!on) d_->freeStill();
}

const RenderStats& GlRenderer::stats() const { return d_->stats; }

void GlRenderer::Impl::beginFrame(Engine& e) {
  ++frame;
  stats = RenderStats{};
  gl::Viewport(0, 0, width, height);
  curTexture = ~0u;
  curVao = ~0u;
  curProgram = 0;
  curBlend = curCull = curDepthWrite = curFront = -1;
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);

  settings = RenderSettings::active(e);
  ambient = settings ? settings->ambientColor : Color{0.4f, 0.4f, 0.45f, 1};
  if (settings) {
    skyTopC = settings->skyTopColor();
    skyHorizonC = settings->skyHorizon();
  } else {
    skyTopC = {0.35f, 0.55f, 0.85f, 1};
    skyHorizonC = {0.7f, 0.8f, 0.9f, 1};
  }
  gatherLights(e);
}

void GlRenderer::render(Engine& e) {
  // Scene names are designer text: a space would break the cache file's lines.
  d_->currentScene = e.sceneName();
  std::replace(d_->currentScene.begin(), d_->currentScene.end(), ' ', '_');
  if (skipping_) {
    d_->warmUp(kWarmUpMsPerFrame);
    return;
  }
  Impl& d = *d_;
  d.beginFrame(e);
  FrameItems items;
  d.collectMeshes(e, items);
  d.collectBatches(items);
  d.collectScreen(e, items);

  auto cameras = Camera::allCameras(e);
  d.stats.cameras = int(cameras.size());
  if (cameras.empty()) {
    gl::ClearColor(0, 0, 0, 1);
    d.setDepthWrite(true);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // A camera before the last one that clears nothing has its depth drawn against.
  size_t depthRead = 0;
  for (size_t i = 0; i < cameras.size(); ++i)
    if (cameras[i]->clear() == ClearFlags::Nothing) depthRead = i;
  for (size_t i = 0; i < cameras.size(); ++i) {
    d.depthReadLater = i < depthRead;
    d.drawCamera(*cameras[i], items);
  }
  // Variants earlier runs drew, built now, a few a frame, rather than when first needed; from
  // the second frame on, so the first is shown as soon as what it needs is built.
  if (d.frame > 1) d.warmUp(kWarmUpMsPerFrame);
  d.endFrame();
}

bool GlRenderer::capture(Image& out) {
  if (!gl::loaded()) return false;
  out.width = d_->width;
  out.height = d_->height;
  out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
  while (gl::GetError() != GL_NO_ERROR) {
  }
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  if (gl::GetError() != GL_NO_ERROR) return false;
  out.flipRows();  // GL reads bottom-up
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

bool GlRenderer::screenshot(const std::string& path) {
  Image img;
  if (!capture(img)) return false;
  return img.savePng(path);
}

}  // namespace sk
