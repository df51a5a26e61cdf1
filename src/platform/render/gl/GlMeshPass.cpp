// Mesh pass: one world-space item per visible mesh renderer; renderers under a static batch
// that can merge are handed to the batch pass instead.
#include <algorithm>

#include "platform/Engine.h"
#include "platform/render/LiveList.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

// The item keeps pointers to the mesh and the material, so both must outlive the frame's item
// lists.
void GlRenderer::Impl::addAlone(MeshRenderer& r, const Mesh& mesh, const Material& m, const Texture& tex, FrameItems& out) {
  DrawItem it;
  it.mesh = &mesh;
  it.world = worldMatrix(r.transform());
  it.bounds = transformBounds(mesh.bounds(), it.world);
  it.material = &m;
  it.texture = tex.id;
  it.textureAlpha = tex.hasAlpha;
  it.layer = r.gameObject().layer;
  it.additive = m.isAdditive();
  it.blended = m.isBlended(tex.hasAlpha);
  it.variant = variantOf(m, !m.texture.empty(), it.additive);
  // A scale such as (-1, 1, 1) has a negative determinant and reverses the triangles' winding, so
  // the draw must know which side is now the front.
  it.mirrored = it.world.determinant3() < 0;
  // Only a plain built-in shape may change its level of detail; a named or edited mesh is drawn as
  // it is.
  if (Mesh::hasDetailLevels(r.shape) && r.mesh.empty() && !r.hasEditableMesh()) {
    it.detailOf = &r;
    // The longest transformed axis counts: a scale of (1, 3, 2) gives 3.
    it.worldScale = std::max({it.world.transformDirection({1, 0, 0}).length(), it.world.transformDirection({0, 1, 0}).length(),
                              it.world.transformDirection({0, 0, 1}).length()});
  }
  it.queue = m.renderQueue;
  it.color = m.color;
  it.emission = m.emission;
  it.texST = m.getColor("_MainTex_ST", Color{1, 1, 0, 0});
  (it.blended ? out.blended : out.opaque).push_back(it);
}

void GlRenderer::Impl::collectMeshes(Engine& e, FrameItems& out) {
  for (MeshRenderer* r : MeshRenderer::all()) {
    // The list spans engines, so renderers of another one are passed over here.
    if (&r->engine() != &e || !r->visible || !r->isActiveAndEnabled()) continue;
    const Mesh* mesh = r->localMesh();
    if (!mesh || mesh->indices.empty()) continue;
    const Material& m = *r->materialPtr();
    const Texture& tex = texture(m.texture);
    // A renderer goes to its batch or to addAlone, never both, or it would be drawn twice. The
    // members gathered here are what collectBatches works from, so it has to run afterwards.
    if (StaticBatch* b = StaticBatch::of(r->transform()); b && batchable(*r, m, tex)) {
      out.batchMembers[b].push_back(r);
      continue;
    }
    addAlone(*r, *mesh, m, tex, out);
  }
}

}  // namespace sk
