// Camera pass: for one camera, clear as it asks, draw the opaque items it sees near to far,
// the sky where nothing covers it, then everything blended back to front.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

void GlRenderer::Impl::drawCamera(Camera& cam, FrameItems& items) {
  ++cameraSerial;
  // Beyond the fog's end nothing shows: the far plane stops there, so what lies further is
  // neither drawn nor even sent down the pipeline.
  float far = cam.farClip;
  if (settings && !cam.orthographic) far = std::min(far, settings->fogHidesBeyond());
  viewProj = far < cam.farClip ? cam.projectionMatrix(far) * cam.viewMatrix() : cam.viewProjection();
  const Transform& ct = cam.transform();
  camPos = ct.position();
  Quat cr = ct.rotation();
  camRight = cr * Vec3::right();
  camUp = cr * Vec3::up();
  camForward = cr * Vec3::forward();
  camOrtho = cam.orthographic;
  Frustum fr = frustumOf(viewProj);
  focalPx = cam.orthographic ? 0 : float(height) * 0.5f / std::tan(std::clamp(cam.fieldOfView, 0.01f, 179.f) * 0.5f * kDeg2Rad);
  fogBits = 0;
  if (settings && settings->fog && !camOrtho) fogBits = uint32_t(1 + int(settings->fogModeValue())) << kFogShift;

  // Nothing changed for a while: the frame kept is the frame.
  StillUse use = stillUse(cam, items);
  if (use == StillUse::Copy && blitStill(true)) {
    ++stats.stillCopied;
    return;
  }

  setDepthWrite(true);
  switch (cam.clear()) {
    case ClearFlags::Skybox:
      // The sky is drawn after the opaque scene, only where nothing covers it.
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearFlags::SolidColor:
      gl::ClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
      gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case ClearFlags::Depth: gl::Clear(GL_DEPTH_BUFFER_BIT); break;
    case ClearFlags::Nothing: break;
  }

  int opaqueDrawn = drawOpaque(cam, fr, items);
  if (cam.clear() == ClearFlags::Skybox) drawSky(viewProj, cam);
  // Blended draws write no depth: over a cleared depth buffer with nothing opaque in it (the
  // screens' camera) the test always passes, and a software rasteriser saves reading it.
  bool depthTest = opaqueDrawn > 0 || cam.clear() == ClearFlags::Nothing;
  if (!depthTest) gl::Disable(GL_DEPTH_TEST);
  // Blended surfaces laid on opaque ones (a shadow on the road, a decal) win the depth tie.
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(-1, -1);
  drawBlended(cam, fr, items);
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  if (!depthTest) gl::Enable(GL_DEPTH_TEST);
  if (use == StillUse::Keep && blitStill(false)) ++stats.stillKept;
}

void GlRenderer::Impl::prepare(DrawItem& it) {
  if (focalPx > 0) {
    if (it.detailOf) {
      // Round shapes with as many segments as this distance shows.
      float ppu = focalPx * it.worldScale / std::max(nearest(it.bounds), 0.05f);
      const Mesh* m = it.detailOf->detailMesh(ppu);
      if (m && m != it.mesh) {
        it.mesh = m;
        it.gpu = nullptr;
      }
    }
  }
  if (it.range) {
    int level = 0;
    if (focalPx > 0 && it.detailLevels > 1) {
      float d = nearest(it.bounds);
      level = it.detailLevels - 1;
      while (level > 0 && d < kBatchDetailFrom[level]) --level;
    }
    it.gpu = &it.levels[level];
    it.first = it.range->first[level];
    it.count = it.range->count[level];
  }
  it.program = it.variant | fogBits;
  it.dirLights = it.localLights = it.spotLights = 0;
  bool lit = !(it.variant & kUnlit);
  if (lit) chooseLights(it);
  // All but the texture and the point and spot lights per vertex where that gives the same
  // picture: no highlight, reflection or second side, and under fog, triangles short enough
  // to interpolate it.
  if (it.mesh && !it.gpu) it.gpu = gpuMesh(*it.mesh);
  constexpr uint32_t kPerPixel = kSdf | kAdditive | kSpecular | kReflect | kDoubleSided;
  bool fogFine = !fogBits || (it.gpu && it.gpu != &stream && it.gpu->maxEdge * it.worldScale <= kFogEdge);
  bool vertexShaded = !(it.variant & kPerPixel) && fogFine;
  // Few variants: each costs the software rasteriser a compile and memory. Directional lights
  // are built for their most (dark ones fill the rest: per vertex, or on the few pixels of
  // shiny things, they cost little), and shading per vertex always adds emission and fog.
  if (vertexShaded) it.program = (it.program & ~uint32_t(kVertexEmission)) | kVertexShaded | kAddTerm;
  if (lit) it.program |= lightBits(kMaxDirLights, it.localLights, it.spotLights);
  it.program = sharedVariant(it.program);
}

bool GlRenderer::Impl::continuesDraw(const DrawItem& a, const DrawItem& b) {
  return a.range && b.range && a.gpu == b.gpu && a.first + a.count == b.first && a.order == b.order &&
         a.program == b.program && a.texture == b.texture && a.dirLights == b.dirLights &&
         a.localLights == b.localLights && a.spotLights == b.spotLights && std::equal(a.lights, a.lights + a.dirLights + a.localLights, b.lights);
}

float GlRenderer::Impl::reach(const Bounds& b) const {
  float r = std::max(camPos.x - b.min.x, b.max.x - camPos.x);
  r = std::min(r, std::max(camPos.y - b.min.y, b.max.y - camPos.y));
  return std::min(r, std::max(camPos.z - b.min.z, b.max.z - camPos.z));
}

float GlRenderer::Impl::nearest(const Bounds& b) const {
  Vec3 c = b.center(), e = b.extents();
  Vec3 q{std::clamp(camPos.x, c.x - e.x, c.x + e.x), std::clamp(camPos.y, c.y - e.y, c.y + e.y),
         std::clamp(camPos.z, c.z - e.z, c.z + e.z)};
  return distance(q, camPos);
}

int GlRenderer::Impl::drawOpaque(Camera& cam, const Frustum& fr, FrameItems& items) {
  std::vector<DrawItem*> list;
  for (DrawItem& it : items.opaque) {
    if (!cam.sees(it.layer)) continue;
    if (!fr.visible(it.bounds)) {
      ++stats.culled;
      continue;
    }
    list.push_back(&it);
  }
  for (DrawItem* it : list) prepare(*it);
  // A software rasteriser is bound by pixels: near things first (coarse distance bands,
  // measured to the nearest point of the bounds) so the depth test rejects what they hide,
  // then by shader and texture within a band. The nearest band goes strictly by distance:
  // what stands around the camera (a tunnel's walls before the rock behind them) hides most.
  // A box the camera is inside counts as far as it reaches in its thinnest direction, so a
  // tunnel's walls go before the hill around them and the road before the fields under it.
  for (DrawItem* it : list) {
    float dist = nearest(it->bounds);
    it->order = dist < 15 ? 0 : dist < 50 ? 1 : dist < 150 ? 2 : 3;
    it->sortDepth = dist > 0 ? dist : reach(it->bounds);
  }
  std::sort(list.begin(), list.end(), [&](DrawItem* a, DrawItem* b) {
    if (a->order != b->order) return a->order < b->order;
    if (a->order == 0 && a->sortDepth != b->sortDepth) return a->sortDepth < b->sortDepth;
    if (a->program != b->program) return a->program < b->program;
    if (a->texture != b->texture) return a->texture < b->texture;
    if (a->gpu != b->gpu) return std::less<>()(a->gpu, b->gpu);
    if (a->first != b->first) return a->first < b->first;
    return a->sortDepth < b->sortDepth;
  });
  // Neighbouring rows and cells of a batch drawn alike go in one draw.
  int n = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    DrawItem* lead = list[i];
    while (i + 1 < list.size() && continuesDraw(*lead, *list[i + 1])) lead->count += list[++i]->count;
    draw(*lead);
    // A software rasteriser starts on what it has been given only at a flush: handing it the
    // near draws early lets its threads shade them while this one sends the rest.
    if (++n % kFlushEvery == 0) gl::Flush();
  }
  return int(list.size());
}

void GlRenderer::Impl::drawBlended(Camera& cam, const Frustum& fr, FrameItems& items) {
  // Meshes, sprites, text, particles, flares; by queue, order, then back to front.
  std::vector<DrawItem*> tlist;
  for (DrawItem& it : items.blended)
    if (cam.sees(it.layer) && fr.visible(it.bounds)) tlist.push_back(&it);
  for (DrawItem& it : items.screen)
    if (cam.sees(it.layer) && fr.visible(it.bounds)) tlist.push_back(&it);

  std::vector<DrawItem> facing;
  std::vector<Stream> streams;
  buildFacing(cam, items, facing, streams);
  for (size_t i = 0; i < facing.size(); ++i)
    if (fr.visible(facing[i].bounds)) tlist.push_back(&facing[i]);
  for (DrawItem* it : tlist) {
    prepare(*it);
    Vec3 c = it->bounds.center();
    it->sortDepth = dot(c - camPos, camForward);
  }
  std::stable_sort(tlist.begin(), tlist.end(), [](DrawItem* a, DrawItem* b) {
    if (a->queue != b->queue) return a->queue < b->queue;
    if (a->order != b->order) return a->order < b->order;
    return a->sortDepth > b->sortDepth;
  });
  for (DrawItem* it : tlist) {
    bool isStream = it >= facing.data() && it < facing.data() + facing.size();
    if (isStream) {
      Stream& s = streams[size_t(it - facing.data())];
      upload(stream, s.v, s.idx, true);
      it->gpu = &stream;
    }
    draw(*it);
  }
}

}  // namespace sk
