/*
 * Turns a renderer's designer fields into a material and a mesh when one is first asked for, and
 * again when the fields no longer match the snapshot in seeded_. On the material side own_, once
 * it exists, hides shared_. On the mesh side base_ is placed to give local_, details_ holds
 * coarser placed versions, and editable_ overrides them all. Enabling, disabling and mesh changes
 * mark the StaticBatch found for the transform dirty, if there is one.
 */
#include "platform/render/MeshRenderer.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/LiveList.h"
#include "platform/render/StaticBatch.h"

namespace sk {

void MeshRenderer::describe(Fields<MeshRenderer>& f) {
  f.field("shape", &MeshRenderer::shape)
      .field("size", &MeshRenderer::size)
      .field("offset", &MeshRenderer::offset)
      .field("orientation", &MeshRenderer::orientation)
      .field("mesh", &MeshRenderer::mesh)
      .field("color", &MeshRenderer::color)
      .field("texture", &MeshRenderer::texture)
      .field("emission", &MeshRenderer::emission)
      .field("shininess", &MeshRenderer::shininess)
      .field("materialName", &MeshRenderer::materialName)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("visible", &MeshRenderer::visible)
      .field("blend", &MeshRenderer::blend)
      .field("doubleSided", &MeshRenderer::doubleSided)
      .field("renderQueue", &MeshRenderer::renderQueue)
      .field("unlit", &MeshRenderer::unlit);
}

namespace {
// "auto" and any unrecognised word both end as Auto, so a misspelt blend in content raises no
// error.
BlendMode blendFrom(const std::string& s) {
  if (s == "opaque") return BlendMode::Opaque;
  if (s == "transparent") return BlendMode::Transparent;
  if (s == "additive") return BlendMode::Additive;
  return BlendMode::Auto;
}
}  // namespace

// What the designer fields said when the material was last taken from them, so a later change
// to a field (code setting `color` directly) reaches the material.
struct MeshRenderer::Seeded {
  Color color;
  std::string texture;
  Color emission;
  float shininess = 0;
  std::string blend;
  bool doubleSided = false;
  int renderQueue = 0;
  bool unlit = false;
  std::string materialName;
  // Mesh inputs.
  std::string shape, mesh;
  Vec3 size, offset;
  Quat orientation;
};

MeshRenderer::MeshRenderer() : seeded_(std::make_unique<Seeded>()) {}
// Defined here, where Seeded is a complete type, because unique_ptr needs that to delete it. The
// removal repeats onDisable's so that the live list can't keep a pointer to a destroyed renderer.
MeshRenderer::~MeshRenderer() { LiveList<MeshRenderer>::remove(this); }

void MeshRenderer::awake() {}

void MeshRenderer::onEnable() {
  LiveList<MeshRenderer>::add(this);
  if (auto* b = StaticBatch::of(transform())) b->markDirty();
}

void MeshRenderer::onDisable() {
  LiveList<MeshRenderer>::remove(this);
  if (auto* b = StaticBatch::of(transform())) b->markDirty();
}

// Builds shared_ from the fields and drops own_, so private material edits are lost when
// materialName changes. Without a name the material is a fresh one that no other renderer gets
// from here.
void MeshRenderer::seedMaterial() {
  Material seed;
  seed.color = color;
  seed.texture = texture;
  seed.emission = emission;
  seed.shininess = shininess;
  seed.blend = blendFrom(blend);
  seed.doubleSided = doubleSided;
  seed.renderQueue = renderQueue;
  seed.unlit = unlit;
  if (!materialName.empty()) {
    shared_ = Material::shared(materialName, &seed);
  } else {
    seed.name = gameObject().name;
    shared_ = std::make_shared<Material>(seed);
  }
  own_.reset();
  // The snapshot records the fields, not the values of the material that came back. A named
  // material may differ from this renderer's fields, and those differences must not count as
  // changes in syncFields().
  Seeded& s = *seeded_;
  s.color = color;
  s.texture = texture;
  s.emission = emission;
  s.shininess = shininess;
  s.blend = blend;
  s.doubleSided = doubleSided;
  s.renderQueue = renderQueue;
  s.unlit = unlit;
  s.materialName = materialName;
}

void MeshRenderer::syncFields() {
  if (!shared_ || materialName != seeded_->materialName) {
    seedMaterial();
    return;
  }
  Seeded& s = *seeded_;
  if (color == s.color && texture == s.texture && emission == s.emission && shininess == s.shininess &&
      blend == s.blend && doubleSided == s.doubleSided && renderQueue == s.renderQueue && unlit == s.unlit)
    return;
  // A field changed by code: it changes this renderer only.
  Material& m = material();
  // Each chained assignment updates the snapshot along with the material, so a field is applied
  // once per change. Set color to red, then material().color to blue: blue stays, because color
  // still equals s.color on later calls.
  if (!(color == s.color)) m.color = s.color = color;
  if (texture != s.texture) m.texture = s.texture = texture;
  if (!(emission == s.emission)) m.emission = s.emission = emission;
  if (shininess != s.shininess) m.shininess = s.shininess = shininess;
  if (blend != s.blend) m.blend = blendFrom(s.blend = blend);
  if (doubleSided != s.doubleSided) m.doubleSided = s.doubleSided = doubleSided;
  if (renderQueue != s.renderQueue) m.renderQueue = s.renderQueue = renderQueue;
  if (unlit != s.unlit) m.unlit = s.unlit = unlit;
}

const std::shared_ptr<Material>& MeshRenderer::materialPtr() {
  syncFields();
  return own_ ? own_ : shared_;
}

// Must not call syncFields(): that calls back here before its snapshot is updated, and the two
// would recurse without end.
Material& MeshRenderer::material() {
  if (!shared_) seedMaterial();
  if (!own_) own_ = std::make_shared<Material>(*shared_);
  return *own_;
}

Material& MeshRenderer::sharedMaterial() { return *materialPtr(); }

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (!m) return;
  // Seeding first fills the snapshot. With a blank one, the next syncFields() would take the
  // designer fields for fresh changes and put them over the material given here.
  if (!shared_) seedMaterial();
  shared_ = std::move(m);
  own_.reset();
}

void MeshRenderer::setMaterial(const Material& m) {
  if (!shared_) seedMaterial();
  own_ = std::make_shared<Material>(m);
}

// ---- mesh ----

namespace {
// Bakes offset, rotation and scale into a mesh, sharing the result between renderers with the same
// base and placement. With nothing to apply it returns base itself, which is how local_ can equal
// base_.
std::shared_ptr<const Mesh> placed(const std::shared_ptr<const Mesh>& base, Vec3 offset, Quat orientation, Vec3 scl) {
  if (!base) return nullptr;
  if (offset == Vec3{} && orientation == Quat{} && scl == Vec3::one()) return base;
  // Weak pointers: the cache finds meshes that some renderer still holds but keeps none alive. An
  // expired entry is simply rebuilt.
  static std::map<std::string, std::weak_ptr<const Mesh>> cache;
  char key[256];
  std::snprintf(key, sizeof key, "%llu|%g,%g,%g|%g,%g,%g,%g|%g,%g,%g", (unsigned long long)base->id(),
                double(offset.x), double(offset.y), double(offset.z), double(orientation.x), double(orientation.y),
                double(orientation.z), double(orientation.w), double(scl.x), double(scl.y), double(scl.z));
  if (auto m = cache[key].lock()) return m;
  auto m = std::make_shared<Mesh>();
  m->name = base->name;
  m->append(*base, offset, orientation.normalized(), scl);
  m->recalculateBounds();
  cache[key] = m;
  return m;
}
}  // namespace

void MeshRenderer::buildMesh() {
  Seeded& s = *seeded_;
  s.shape = shape;
  s.mesh = mesh;
  s.size = size;
  s.offset = offset;
  s.orientation = orientation;
  // Set even if the lookup below fails, so an unknown shape is logged once per build and not on
  // every localMesh() call.
  meshBuilt_ = true;
  base_.reset();
  local_.reset();
  details_.clear();
  if (!mesh.empty()) {
    base_ = Mesh::load(engine().content().root(), mesh);
    // For a file, size acts as the scale. Below, the shape is already built at its size, so the
    // scale stays one: a box of width 2 scaled by 2 again would come out 4 wide.
    local_ = placed(base_, offset, orientation, size);
  } else if (!shape.empty()) {
    base_ = Mesh::shape(shape, size);
    if (!base_) log::error("MeshRenderer on " + gameObject().name + ": unknown shape \"" + shape + "\"");
    local_ = placed(base_, offset, orientation, Vec3::one());
  }
}

void MeshRenderer::refreshMesh() {
  // Edits go first, since localMesh() returns editable_ for as long as it exists and ignores
  // changes to the mesh fields.
  editable_.reset();
  buildMesh();
  if (auto* b = StaticBatch::of(transform())) b->markDirty();
}

const Mesh* MeshRenderer::localMesh() {
  if (editable_) return editable_.get();
  Seeded& s = *seeded_;
  if (!meshBuilt_ || shape != s.shape || mesh != s.mesh || !(size == s.size) || !(offset == s.offset) ||
      !(orientation == s.orientation)) {
    buildMesh();
    // A disabled renderer needs no mark here, as onEnable() marks the batch when it comes back.
    if (isActiveAndEnabled())
      if (auto* b = StaticBatch::of(transform())) b->markDirty();
  }
  return local_.get();
}

const Mesh* MeshRenderer::detailMesh(float pixelsPerUnit) {
  const Mesh* full = localMesh();
  if (editable_ || !full || !mesh.empty() || !Mesh::hasDetailLevels(shape)) return full;
  std::shared_ptr<const Mesh> base = Mesh::shape(shape, size, pixelsPerUnit);
  // Getting base_ back means this distance needs full detail, so local_ serves and no slot is
  // used.
  if (!base || base == base_) return full;
  for (size_t i = 0; i < details_.size(); ++i)
    if (details_[i].first == base) {
      // Moving the hit to the front keeps it from being the next one that pop_back() drops.
      if (i) std::swap(details_[i], details_[0]);
      return details_[0].second.get();
    }
  constexpr size_t kKept = 3;  // a renderer moves through a few levels; more would only pile up
  if (details_.size() >= kKept) details_.pop_back();
  // details_ owns the placed mesh. With only the weak cache in placed(), it could be freed and
  // built again on each call.
  details_.insert(details_.begin(), {base, placed(base, offset, orientation, Vec3::one())});
  return details_[0].second.get();
}

Mesh& MeshRenderer::editableMesh() {
  if (!editable_) {
    const Mesh* m = localMesh();
    // Starts from an empty mesh when the shape or file is unknown, so callers always get a valid
    // reference. The copy has its own id, which meshKey() reports from then on.
    editable_ = m ? std::make_unique<Mesh>(*m) : std::make_unique<Mesh>();
    if (auto* b = StaticBatch::of(transform())) b->markDirty();
  }
  return *editable_;
}

void MeshRenderer::localTriangles(std::vector<Vec3>& verts, std::vector<uint32_t>& idx) {
  verts.clear();
  idx.clear();
  if (const Mesh* m = localMesh()) {
    verts = m->vertices;
    idx = m->indices;
  }
}

// Reports what was last built without rebuilding, so call localMesh() first if fields may have
// changed. 0 means that no mesh is there.
uint64_t MeshRenderer::meshKey() const {
  if (editable_) return editable_->id();
  return local_ ? local_->id() : 0;
}

// Boxes the eight transformed corners of the local box, not the vertices, so a turned mesh can get
// a loose fit: a sphere of diameter 1 turned 45 degrees about y gets a box about 1.41 wide in x
// and z. Without a mesh the result has `empty` set.
Bounds MeshRenderer::worldBounds() {
  const Mesh* m = localMesh();
  if (!m || m->bounds().empty) return {};
  Mat4 w = worldMatrix(transform());
  return boxBounds(m->bounds().center(), m->bounds().extents(), [&w](Vec3 p) { return w.transformPoint(p); });
}

const std::vector<MeshRenderer*>& MeshRenderer::all() { return LiveList<MeshRenderer>::items(); }

SK_REGISTER_COMPONENT(MeshRenderer)

}  // namespace sk
