// Draws a shape or a glTF mesh with a material.
//
// Designer fields: shape ("box", "cylinder", "sphere", "capsule", "plane", "cone", "wedge",
// "torus"), size (full extents), offset (centre in the object's space), orientation (turns the
// shape), mesh (glTF file under content/models, instead of a shape), color, texture (PNG under
// content/textures), emission, shininess, materialName (renderers naming the same material
// share it; content/materials/<name>.json seeds it when present), castShadows, visible,
// blend, doubleSided, renderQueue, unlit.
//
// For a glTF mesh, size scales the file's model (1 1 1 as authored).
// Code: material() is this renderer's own material (copied from the shared one on first use,
// so changing it changes only this renderer); sharedMaterial() changes every renderer using it.
// Setting a designer field from code later (say `color`) changes this renderer's material too.
// Everything is built on first use, so code may add the component and then fill the fields.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace sk {

struct Mat4;

class MeshRenderer : public Component {
  SK_COMPONENT(MeshRenderer)
 public:
  std::string shape;
  Vec3 size{1, 1, 1};
  Vec3 offset;
  Quat orientation;
  std::string mesh;
  Color color{1, 1, 1, 1};
  std::string texture;
  Color emission{0, 0, 0, 1};
  float shininess = 0;
  std::string materialName;
  bool castShadows = true;  // kept for content; this forward renderer draws no shadow maps
  bool visible = true;
  std::string blend = "auto";  // "auto", "opaque", "transparent", "additive"
  bool doubleSided = false;     // thin things seen from both sides (signs, leaves)
  int renderQueue = 0;          // among blended materials, higher draws later
  bool unlit = false;           // screen pieces: colour and texture only, no lights or fog

  static void describe(Fields<MeshRenderer>& f);

  MeshRenderer();
  ~MeshRenderer() override;
  void awake() override;
  void onEnable() override;
  void onDisable() override;

  Material& material();
  Material& sharedMaterial();
  void setSharedMaterial(std::shared_ptr<Material> m);
  // Replaces this renderer's own material by a copy of `m` (paint jobs).
  void setMaterial(const Material& m);
  const std::shared_ptr<Material>& materialPtr();

  // The mesh in the object's own space (shape offset and orientation applied); null when the
  // shape or file is unknown.
  const Mesh* localMesh();
  // The mesh as drawn where one unit of the object's space covers `pixelsPerUnit` pixels: round
  // shapes with fewer segments far away (see Mesh::shape), anything else as localMesh().
  const Mesh* detailMesh(float pixelsPerUnit);
  // A private copy of the mesh to edit in place (dents); call mesh.markChanged() afterwards.
  Mesh& editableMesh();
  bool hasEditableMesh() const { return editable_ != nullptr; }
  // Rebuilds the mesh after code changed shape, size, offset, orientation or mesh.
  void refreshMesh();
  // The object-space triangles, for colliders made from this renderer.
  void localTriangles(std::vector<Vec3>& verts, std::vector<uint32_t>& indices);
  // World-space bounds of what is drawn.
  Bounds worldBounds();

  // Renderer bookkeeping.
  uint64_t meshKey() const;
  static const std::vector<MeshRenderer*>& all();

 private:
  struct Seeded;
  void buildMesh();
  void seedMaterial();
  void syncFields();
  std::unique_ptr<Seeded> seeded_;
  std::shared_ptr<const Mesh> base_;  // shared shape or file mesh, before offset/orientation
  std::shared_ptr<const Mesh> local_; // base_ with offset/orientation (may equal base_)
  std::unique_ptr<Mesh> editable_;
  // Coarser versions of local_ asked for lately, most recent first.
  std::vector<std::pair<std::shared_ptr<const Mesh>, std::shared_ptr<const Mesh>>> details_;
  std::shared_ptr<Material> shared_;
  std::shared_ptr<Material> own_;
  bool meshBuilt_ = false;
};

}  // namespace sk
