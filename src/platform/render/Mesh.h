// Triangle meshes on the CPU side: built from shape descriptions or read from glTF files,
// cached and shared by every renderer that asks for the same thing. A renderer that wants to
// change its vertices (dents) takes a private copy and calls markChanged() afterwards; the
// renderer uploads it again.
//
// Winding: seen from the front a triangle's corners run clockwise in this left-handed world
// (the same as the engine the content comes from), so cross(b - a, c - a) points inwards.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace sk {

struct Bounds {
  Vec3 min{0, 0, 0}, max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  void encapsulate(Vec3 p);
  void encapsulate(const Bounds& b);
  bool empty = true;
};

// The box around a box of `center` and half size `half` whose corners `toWorld` maps (a
// transform or a matrix): what a collider or a mesh covers in the world.
template <class ToWorld>
Bounds boxBounds(Vec3 center, Vec3 half, ToWorld toWorld) {
  Bounds b;
  for (int i = 0; i < 8; ++i)
    b.encapsulate(toWorld(Vec3{center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                               center.z + ((i & 4) ? half.z : -half.z)}));
  return b;
}

class Mesh {
 public:
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;      // optional per-vertex tint; empty means white
  std::vector<uint32_t> indices;  // triangles
  std::string name;

  size_t vertexCount() const { return vertices.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  const Bounds& bounds() const { return bounds_; }
  void recalculateBounds();
  // Smooth normals from the triangles (keeps existing seams since vertices are not merged).
  void recalculateNormals();
  // Call after editing vertices (and normals): bounds are refreshed and the GPU copy re-sent.
  void markChanged();
  uint64_t revision() const { return revision_; }
  // A unique id for GPU caches; copies get a new one.
  uint64_t id() const { return id_; }

  Mesh();
  Mesh(const Mesh& o);
  Mesh& operator=(const Mesh& o);

  // Appends `o` transformed by position p, rotation r and scale s.
  void append(const Mesh& o, Vec3 p, Quat r, Vec3 s);

  // Shapes of the given full extents centred at the origin; cylinder, cone, capsule and torus
  // along y (a torus of size (d, t, d) has outer diameter d and tube thickness t), plane in x-z
  // facing +y. Known names: box, cylinder, sphere, capsule, plane, cone, wedge (slope rising
  // from -z to +z), torus, quad (x-y facing -z, for sprites and text). Null for an unknown name.
  // Cached by name and size.
  // With `pixelsPerUnit` (how many pixels one unit of `size` covers where it is drawn), round
  // shapes get only as many segments as keep their outline within half a pixel of the full
  // one: far or small things cost fewer triangles and look the same. 0: full detail.
  static std::shared_ptr<const Mesh> shape(const std::string& name, Vec3 size = {1, 1, 1}, float pixelsPerUnit = 0);
  static bool isShape(const std::string& name);
  // Whether shape() gives coarser versions of this shape far away.
  static bool hasDetailLevels(const std::string& name);
  // A glTF (.gltf or .glb) file under content/models, all its meshes merged in the file's
  // node hierarchy, converted to this world's axes. Null with a log line when unreadable. Cached.
  static std::shared_ptr<const Mesh> load(const std::string& contentRoot, const std::string& file);

 private:
  Bounds bounds_;
  uint64_t revision_ = 0;
  uint64_t id_ = 0;
};

}  // namespace sk
