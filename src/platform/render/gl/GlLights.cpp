// The lights of a frame and the few that reach each draw.
#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

void GlRenderer::Impl::gatherLights(Engine& e) {
  lights.clear();
  for (Light* l : Light::all()) {
    if (&l->engine() != &e || !l->isActiveAndEnabled() || l->intensity <= 0) continue;
    const Transform& t = l->transform();
    LightInfo li;
    li.light = l;
    li.type = l->lightType();
    li.pos = t.position();
    li.dir = t.forward().normalized();
    li.color = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
    li.range = std::max(l->range, 0.01f);
    li.cosHalf = std::cos(std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f * kDeg2Rad);
    li.mask = l->cullingMask;
    lights.push_back(li);
  }
}

void GlRenderer::Impl::applyLights(Program& p, const Bounds& b, int layer) {
  // Directional lights first, then the point and spot lights nearest the draw that reach it.
  int chosen[kMaxLights];
  int n = 0;
  uint64_t key = 1469598103934665603ull;
  for (size_t i = 0; i < lights.size() && n < kMaxLights; ++i) {
    const LightInfo& l = lights[i];
    if (l.type == LightType::Directional && (layer < 0 || layer > 31 || ((l.mask >> layer) & 1))) chosen[n++] = int(i);
  }
  if (n < kMaxLights) {
    Vec3 c = b.center();
    float radius = b.extents().length();
    struct Cand {
      float score;
      int index;
    };
    Cand cands[64];
    int nc = 0;
    for (size_t i = 0; i < lights.size(); ++i) {
      const LightInfo& l = lights[i];
      if (l.type == LightType::Directional) continue;
      if (!(layer < 0 || layer > 31 || ((l.mask >> layer) & 1))) continue;
      float d = distance(l.pos, c) - radius;
      if (d > l.range) continue;
      float score = std::max(d, 0.f) / l.range;
      if (nc < 64) cands[nc++] = {score, int(i)};
    }
    std::sort(cands, cands + nc, [](const Cand& a, const Cand& b2) { return a.score < b2.score; });
    for (int i = 0; i < nc && n < kMaxLights; ++i) chosen[n++] = cands[i].index;
  }
  for (int i = 0; i < n; ++i) key = hashMix(key, uint64_t(chosen[i]) + 1);
  key = hashMix(key, uint64_t(n));
  if (key == p.lightKey) return;
  p.lightKey = key;
  float pos[kMaxLights * 4] = {}, col[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {};
  for (int i = 0; i < n; ++i) {
    const LightInfo& l = lights[size_t(chosen[i])];
    if (l.type == LightType::Directional) {
      pos[i * 4 + 0] = -l.dir.x;
      pos[i * 4 + 1] = -l.dir.y;
      pos[i * 4 + 2] = -l.dir.z;
      pos[i * 4 + 3] = 0;
    } else {
      pos[i * 4 + 0] = l.pos.x;
      pos[i * 4 + 1] = l.pos.y;
      pos[i * 4 + 2] = l.pos.z;
      pos[i * 4 + 3] = l.type == LightType::Spot ? 2.f : 1.f;
    }
    col[i * 4 + 0] = l.color.r;
    col[i * 4 + 1] = l.color.g;
    col[i * 4 + 2] = l.color.b;
    col[i * 4 + 3] = l.range;
    dir[i * 4 + 0] = l.dir.x;
    dir[i * 4 + 1] = l.dir.y;
    dir[i * 4 + 2] = l.dir.z;
    dir[i * 4 + 3] = l.cosHalf;
  }
  gl::Uniform1i(p.numLights, n);
  gl::Uniform4fv(p.lightPos, kMaxLights, pos);
  gl::Uniform4fv(p.lightColor, kMaxLights, col);
  gl::Uniform4fv(p.lightDir, kMaxLights, dir);
}

}  // namespace sk
