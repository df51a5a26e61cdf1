/*
 * Dresses the showroom at start from a remote property, and again whenever "dress" is sent.
 */
#include "frontend/FlowSelector.h"

#include "core/Links.h"
#include "platform/render/MeshRenderer.h"

namespace sk {

SK_REGISTER_COMPONENT(FlowSelector)

void FlowSelector::describe(Fields<FlowSelector>& f) {
  f.field("materials", &FlowSelector::materials)
      .field("textures", &FlowSelector::textures)
      .field("punkRenderer", &FlowSelector::punkRenderer)
      .field("punkMesh", &FlowSelector::punkMesh)
      .message("dress", &FlowSelector::dress);
}

void FlowSelector::start() {
  RemoteProperties* remote = remoteProperties();
  // Missing remote properties, or a value other than 1, give the normal dress.
  dress(remote && remote->GetIntProperty("HalloweenEnabled", 0) == 1 ? 1 : 0);
}

void FlowSelector::dress(int h) {
  // Renderer i owns pictures 2i and 2i + 1: renderer 3 takes picture 7 for Halloween. One whose
  // picture is not in the list keeps what it has.
  for (size_t i = 0; i < materials.size(); ++i)
    if (MeshRenderer* r = materials[i].get(); r && 2 * i + size_t(h) < textures.size())
      r->texture = textures[2 * i + size_t(h)];
  if (size_t(h) >= punkMesh.size()) return;
  const std::string& m = punkMesh[size_t(h)];
  // The ending decides whether the name goes to the mesh or the shape.
  bool file = m.ends_with(".gltf") || m.ends_with(".glb");
  for (auto& handle : punkRenderer)
    if (MeshRenderer* r = handle.get()) {
      if (file) r->mesh = m;
      else r->shape = m;
      r->refreshMesh();
    }
}

}  // namespace sk
