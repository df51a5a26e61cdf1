// The lights of a frame and the few that reach each draw: a draw's variant is built for
// exactly as many lights as its list holds (rounded up to a built count), so a pixel pays
// only for the lights that reach it.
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
    li.halfAngle = std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f * kDeg2Rad;
    li.cosHalf = std::cos(li.halfAngle);
    li.mask = l->cullingMask;
    lights.push_back(li);
  }
}

bool GlRenderer::Impl::outsideCone(const LightInfo& l, Vec3 c, float radius) {
  Vec3 v = c - l.pos;
  float len = v.length();
  if (len <= radius) return false;
  float fromAxis = std::acos(std::clamp(dot(v, l.dir) / len, -1.f, 1.f));
  return fromAxis - std::asin(radius / len) > l.halfAngle;
}

void GlRenderer::Impl::chooseLights(DrawItem& it) {
  // Directional lights first, then the point and spot lights nearest the draw that reach it.
  auto lit = [&](const LightInfo& l) { return it.layer < 0 || it.layer > 31 || ((l.mask >> it.layer) & 1); };
  int n = 0;
  for (size_t i = 0; i < lights.size() && n < kMaxDirLights; ++i)
    if (lights[i].type == LightType::Directional && lit(lights[i])) it.lights[n++] = uint8_t(i);
  it.dirLights = uint8_t(n);
  // Reach is measured to the nearest point of the draw's box: a long, flat row of road is
  // reached only where a lamp is near it.
  Vec3 c = it.bounds.center(), e = it.bounds.extents();
  struct Cand {
    float score;
    int index;
  };
  Cand cands[64];
  int nc = 0;
  for (size_t i = 0; i < lights.size() && i < 256; ++i) {
    const LightInfo& l = lights[i];
    if (l.type == LightType::Directional || !lit(l)) continue;
    Vec3 q{std::clamp(l.pos.x, c.x - e.x, c.x + e.x), std::clamp(l.pos.y, c.y - e.y, c.y + e.y),
           std::clamp(l.pos.z, c.z - e.z, c.z + e.z)};
    float d = distance(l.pos, q);
    if (d > l.range) continue;
    if (l.type == LightType::Spot && outsideCone(l, c, e.length())) continue;
    float score = std::max(d, 0.f) / l.range;
    if (nc < 64) cands[nc++] = {score, int(i)};
  }
  std::sort(cands, cands + nc, [](const Cand& a, const Cand& b) { return a.score < b.score; });
  nc = std::min(nc, kMaxLights - n);
  // Spots first (as many as a variant is built for), the cheaper point lights after them.
  int spots = 0;
  for (int i = 0; i < nc; ++i)
    if (lights[size_t(cands[i].index)].type == LightType::Spot && spots < kMaxSpots) {
      it.lights[n++] = uint8_t(cands[i].index);
      cands[i].index = -1;
      ++spots;
    }
  for (int i = 0; i < nc; ++i)
    if (cands[i].index >= 0 && lights[size_t(cands[i].index)].type != LightType::Spot) it.lights[n++] = uint8_t(cands[i].index);
  it.spotLights = uint8_t(spots);
  it.localLights = uint8_t(n - it.dirLights);
}

void GlRenderer::Impl::applyLights(Program& p, const DrawItem& it) {
  uint64_t key = 1469598103934665603ull;
  for (int i = 0; i < it.dirLights + it.localLights; ++i) key = hashMix(key, uint64_t(it.lights[i]) + 1);
  key = hashMix(key, uint64_t(it.dirLights) << 8 | it.localLights);
  if (key == p.lightKey) return;
  p.lightKey = key;
  if (p.dirs > 0) {
    float to[kMaxDirLights * 3] = {}, col[kMaxDirLights * 3] = {};
    for (int i = 0; i < it.dirLights; ++i) {
      const LightInfo& l = lights[it.lights[i]];
      to[i * 3 + 0] = -l.dir.x;
      to[i * 3 + 1] = -l.dir.y;
      to[i * 3 + 2] = -l.dir.z;
      col[i * 3 + 0] = l.color.r;
      col[i * 3 + 1] = l.color.g;
      col[i * 3 + 2] = l.color.b;
    }
    gl::Uniform3fv(p.dirTo, p.dirs, to);
    gl::Uniform3fv(p.dirColor, p.dirs, col);
  }
  if (p.locals > 0) {
    // Slots past the list stay dark (colour 0), so a variant built for more lights is exact.
    float pos[kMaxLights * 4] = {}, col[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {};
    for (int i = 0; i < p.locals; ++i) {
      pos[i * 4 + 3] = 1e6f;  // a range no pixel is within: the slot adds nothing
      dir[i * 4 + 3] = -2;
      col[i * 4 + 3] = 1;
    }
    for (int i = 0; i < it.localLights; ++i) {
      const LightInfo& l = lights[it.lights[it.dirLights + i]];
      pos[i * 4 + 0] = l.pos.x;
      pos[i * 4 + 1] = l.pos.y;
      pos[i * 4 + 2] = l.pos.z;
      pos[i * 4 + 3] = 1 / l.range;
      float outer = l.type == LightType::Spot ? l.cosHalf : -2.f;
      col[i * 4 + 0] = l.color.r;
      col[i * 4 + 1] = l.color.g;
      col[i * 4 + 2] = l.color.b;
      col[i * 4 + 3] = 1 / std::max(0.25f * (1 - outer), 1e-4f);  // the soft edge: the cone's outer quarter
      dir[i * 4 + 0] = l.dir.x;
      dir[i * 4 + 1] = l.dir.y;
      dir[i * 4 + 2] = l.dir.z;
      dir[i * 4 + 3] = outer;
    }
    gl::Uniform4fv(p.localPos, p.locals, pos);
    gl::Uniform4fv(p.localColor, p.locals, col);
    gl::Uniform4fv(p.localDir, p.locals, dir);
  }
}

}  // namespace sk
