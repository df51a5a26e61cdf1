// Camera pass: for one camera, clear as it asks, draw the opaque items it sees near to far,
// the sky where nothing covers it, then everything blended back to front.
#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

void GlRenderer::Impl::drawCamera(Camera& cam, FrameItems& items) {
  ++cameraSerial;
  viewProj = cam.viewProjection();
  const Transform& ct = cam.transform();
  camPos = ct.position();
  Quat cr = ct.rotation();
  camRight = cr * Vec3::right();
  camUp = cr * Vec3::up();
  camForward = cr * Vec3::forward();
  camOrtho = cam.orthographic;
  Frustum fr = frustumOf(viewProj);
  fogBits = 0;
  if (settings && settings->fog && !camOrtho) fogBits = uint32_t(1 + int(settings->fogModeValue())) << kFogShift;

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

  drawOpaque(cam, fr, items);
  if (cam.clear() == ClearFlags::Skybox) drawSky(viewProj);
  drawBlended(cam, fr, items);
}

void GlRenderer::Impl::drawOpaque(Camera& cam, const Frustum& fr, FrameItems& items) {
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
  // then by shader and texture within a band.
  auto nearDist = [&](const DrawItem* it) {
    Vec3 c = it->bounds.center(), e = it->bounds.extents();
    Vec3 q{std::clamp(camPos.x, c.x - e.x, c.x + e.x), std::clamp(camPos.y, c.y - e.y, c.y + e.y),
           std::clamp(camPos.z, c.z - e.z, c.z + e.z)};
    return distance(q, camPos);
  };
  for (DrawItem* it : list) {
    float dist = nearDist(it);
    it->sortDepth = dist;
    it->order = dist < 15 ? 0 : dist < 50 ? 1 : dist < 150 ? 2 : 3;
  }
  std::sort(list.begin(), list.end(), [&](DrawItem* a, DrawItem* b) {
    if (a->order != b->order) return a->order < b->order;
    if (a->program != b->program) return a->program < b->program;
    if (a->texture != b->texture) return a->texture < b->texture;
    return a->sortDepth < b->sortDepth;
  });
  for (DrawItem* it : list) draw(*it);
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
