// One draw of the mesh pipeline, and the sky.
#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

// Issues one indexed draw for an item that prepare has already given its program and lights, and
// fills the background with a sky triangle. Both set the blend, depth-write and cull state they
// need rather than relying on the draw before. drawCamera runs the sky between the opaque and the
// blended items, so it must leave the depth test as the later draws expect it.
void GlRenderer::Impl::draw(DrawItem& it) {
  Program* p = program(it.program);
  if (!p) return;
  if (it.mesh && it.gpu == nullptr) it.gpu = gpuMesh(*it.mesh);
  if (!it.gpu || it.gpu->indexCount == 0 || it.count == 0) return;
  useProgram(*p);
  if (!(it.variant & kUnlit)) applyLights(*p, it);
  gl::UniformMatrix4fv(p->model, 1, GL_FALSE, it.world.data());
  auto nm = normalMatrix(it.world);
  gl::UniformMatrix3fv(p->normalMat, 1, GL_FALSE, nm.data());
  gl::Uniform4f(p->color, it.color.r, it.color.g, it.color.b, it.color.a);
  gl::Uniform3f(p->emission, it.emission.r, it.emission.g, it.emission.b);
  gl::Uniform4f(p->texST, it.texST.r, it.texST.g, it.texST.b, it.texST.a);
  if (it.material) {
    const Material& m = *it.material;
    gl::Uniform1f(p->shininess, m.shininess);
    if (it.variant & kFill) gl::Uniform1f(p->height, m.getFloat("_Height", 1));
    if (it.variant & kCutoff) gl::Uniform1f(p->cutoff, m.getFloat("_Cutoff", 0.5f));
    if (it.program & kReflect) {
      // A variant shared with reflecting materials reflects nothing for one without.
      Color r = it.variant & kReflect ? m.getColor("_ReflectColor") : Color{0, 0, 0, 1};
      gl::Uniform3f(p->reflect, r.r, r.g, r.b);
    }
  } else {
    // Uniforms keep their value in the program between draws, so an item without a material must
    // clear the last one's shininess.
    gl::Uniform1f(p->shininess, 0);
  }
  bindTexture(it.texture ? it.texture : white.id);
  setBlend(it.additive ? 2 : (it.blended ? 1 : 0));
  noteDrawn(it.program, curBlend);
  setDepthWrite(!it.blended && !it.noDepthWrite);
  setCull(!it.noCull && !(it.variant & kDoubleSided));
  setFront(it.mirrored);
  bindVao(it.gpu->vao);
  // A negative count means the whole mesh; zero has already returned above.
  GLsizei count = it.count < 0 ? it.gpu->indexCount : it.count;
  // first counts indices but GL wants a byte offset: first 300 with 2-byte indices gives 600.
  gl::DrawElements(GL_TRIANGLES, count, it.gpu->indexType, reinterpret_cast<const void*>(uintptr_t(it.first) * it.gpu->indexSize));
  ++stats.drawCalls;
  stats.triangles += count / 3;
}

void GlRenderer::Impl::drawSky(const Mat4& vp, Camera& cam) {
  // The brightest directional light is the sun.
  const LightInfo* sun = nullptr;
  for (auto& l : lights)
    if (l.type == LightType::Directional && (!sun || l.color.r + l.color.g + l.color.b > sun->color.r + sun->color.g + sun->color.b))
      sun = &l;
  Vec3 sd = sun ? -sun->dir : Vec3{0, 1, 0};
  // With no sun, or one well below the horizon, the colour is black, which makes the glow below 0.
  Color sc = sun && sd.y > -0.05f ? sun->color : Color{0, 0, 0, 1};
  sc = {sc.r * 0.8f, sc.g * 0.75f, sc.b * 0.6f, 1};
  // The glow fades as cos^12 away from the sun: from the nearest edge of this view, it must
  // add less than half a step of an 8-bit screen to be left out.
  float halfV = std::clamp(cam.fieldOfView, 0.01f, 179.f) * 0.5f * kDeg2Rad;
  // Half the angle across the view's corners: a 60 degree field of view at 16:9 gives about 49.7
  // degrees.
  float halfDiag = std::atan(std::tan(halfV) * std::sqrt(1 + cam.aspect() * cam.aspect()));
  float fromView = std::acos(std::clamp(dot(sd.normalized(), camForward), -1.f, 1.f)) - halfDiag;
  // Capped at 90 degrees because cos^12 would rise again for a sun behind the camera.
  float nearest = fromView > 0 ? std::cos(std::min(fromView, kPi * 0.5f)) : 1.f;
  float glow = std::max({sc.r, sc.g, sc.b}) * (std::pow(nearest, 400.f) * 2 + std::pow(nearest, 12.f) * 0.25f);
  const SkyProgram* built = skyProgram(glow > 0.5f / 255);
  if (!built) return;
  const SkyProgram& p = *built;
  Mat4 inv = vp.inverse();
  gl::UseProgram(p.id);
  // Recorded by hand since useProgram is bypassed here.
  curProgram = p.id;
  gl::UniformMatrix4fv(p.invVP, 1, GL_FALSE, inv.data());
  gl::Uniform3f(p.top, skyTopC.r, skyTopC.g, skyTopC.b);
  gl::Uniform3f(p.horizon, skyHorizonC.r, skyHorizonC.g, skyHorizonC.b);
  gl::Uniform3f(p.sunDir, sd.x, sd.y, sd.z);
  gl::Uniform3f(p.sunColor, sc.r, sc.g, sc.b);
  setBlend(0);
  setDepthWrite(false);
  setCull(false);
  // GL_LESS would reject fragments at exactly the cleared depth; it is restored after the draw for
  // the meshes that follow.
  gl::DepthFunc(GL_LEQUAL);
  bindVao(emptyVao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::DepthFunc(GL_LESS);
  ++stats.drawCalls;
}

}  // namespace sk
