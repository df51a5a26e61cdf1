/*
 * Holds triangle meshes and makes them in two ways: shapes generated from a size, and glTF models
 * read from disk. shape() picks segment counts from the size on screen, lets a maker fill a
 * Builder whose finish() settles the winding, and caches by name, size and detail. load() flattens
 * the scene's node tree into one mesh and caches it by path. Both caches are guarded by one mutex
 * and hand out const meshes that callers share. Assignment, append() and markChanged() raise the
 * revision so that a change of contents can be noticed.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/Mat4.h"

#ifdef SK_HAVE_TINYGLTF
#include <tiny_gltf.h>
#endif

namespace sk {

namespace {
// Atomic, so meshes constructed on different threads get different ids; numbering starts at 1.
std::atomic<uint64_t> g_nextMeshId{1};
}

void Bounds::encapsulate(Vec3 p) {
  // The first point replaces both corners, so the default corner values do not count as points.
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Bounds::encapsulate(const Bounds& b) {
  // An empty box has no real corners, and adding them would stretch this one.
  if (b.empty) return;
  encapsulate(b.min);
  encapsulate(b.max);
}

Mesh::Mesh() : id_(g_nextMeshId++) {}
// A copy is a mesh of its own: it takes a fresh id and starts again at revision 0.
Mesh::Mesh(const Mesh& o)
    : vertices(o.vertices), normals(o.normals), uvs(o.uvs), colors(o.colors), indices(o.indices),
      name(o.name), bounds_(o.bounds_), revision_(0), id_(g_nextMeshId++) {}
Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  vertices = o.vertices;
  normals = o.normals;
  uvs = o.uvs;
  colors = o.colors;
  indices = o.indices;
  name = o.name;
  bounds_ = o.bounds_;
  // The id stays the same across assignment, so the raised revision is what tells that the
  // contents are new. Self-assignment returns earlier and raises nothing.
  ++revision_;
  return *this;
}

void Mesh::recalculateBounds() {
  bounds_ = Bounds{};
  for (Vec3 v : vertices) bounds_.encapsulate(v);
}

// Sums the face normals at each vertex before normalising. The cross product's length is twice the
// triangle's area, so large faces weigh more at a shared vertex. Indices must lie within vertices.
void Mesh::recalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vec3 a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
    Vec3 n = cross(c - a, b - a);  // outwards with this winding
    for (int k = 0; k < 3; ++k) normals[indices[i + size_t(k)]] += n;
  }
  for (auto& n : normals) n = n.normalized();
}

// For use after the arrays were edited directly; append() keeps the bounds and the revision up to
// date itself.
void Mesh::markChanged() {
  recalculateBounds();
  ++revision_;
}

// Adds o's geometry scaled, then rotated, then moved by p, with its indices shifted past the
// vertices already here. o must be a different mesh, because its arrays are read while these grow.
void Mesh::append(const Mesh& o, Vec3 p, Quat r, Vec3 s) {
  uint32_t base = uint32_t(vertices.size());
  // Colours stay absent when neither mesh has them. Otherwise this mesh's short arrays are padded
  // first, so that one index reaches the same vertex in each array.
  bool hadColors = !colors.empty() || !o.colors.empty();
  if (hadColors && colors.size() < vertices.size()) colors.resize(vertices.size(), Color{});
  if (uvs.size() < vertices.size()) uvs.resize(vertices.size(), Vec2{});
  if (normals.size() < vertices.size()) normals.resize(vertices.size(), Vec3::up());
  // An odd number of negative factors mirrors the shape and reverses its winding. With s = (-1, 1,
  // 1) the product is -1, and triangle 0, 1, 2 is written as 0, 2, 1 to face outwards again.
  bool mirror = s.x * s.y * s.z < 0;
  // Normals scale by the inverse to stay perpendicular to stretched faces: with s = (2, 1, 1), the
  // normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised. A zero factor gives 0 instead of
  // a division by zero.
  Vec3 inv{s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0};
  for (size_t i = 0; i < o.vertices.size(); ++i) {
    Vec3 v = p + r * scale(o.vertices[i], s);
    vertices.push_back(v);
    // The bounds are only grown here, so they must already cover the earlier vertices.
    bounds_.encapsulate(v);
    Vec3 n = i < o.normals.size() ? o.normals[i] : Vec3::up();
    normals.push_back((r * scale(n, inv)).normalized());
    uvs.push_back(i < o.uvs.size() ? o.uvs[i] : Vec2{});
    if (hadColors) colors.push_back(i < o.colors.size() ? o.colors[i] : Color{});
  }
  for (size_t i = 0; i + 2 < o.indices.size(); i += 3) {
    indices.push_back(base + o.indices[i]);
    indices.push_back(base + o.indices[i + (mirror ? 2 : 1)]);
    indices.push_back(base + o.indices[i + (mirror ? 1 : 2)]);
  }
  ++revision_;
}

// ---- shapes ----

namespace {

// Collects vertices and triangles for one shape. The makers may list corners in either direction,
// since finish() turns each triangle by its vertex normals; the normals given to vert() therefore
// have to point outwards.
struct Builder {
  Mesh m;
  uint32_t vert(Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n.normalized());
    m.uvs.push_back(uv);
    return uint32_t(m.vertices.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  // The corners must go round the outline in order, because the quad is cut along the line from a
  // to c.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
  // Turns every triangle so that it faces along its corners' normals, in this world's winding.
  Mesh finish() {
    auto& v = m.vertices;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
      // The facing direction in this world is cross(c - a, b - a), the opposite of this product. A
      // positive dot therefore means the triangle faces against its normals, and swapping two
      // corners turns it.
      Vec3 face = cross(v[b] - v[a], v[c] - v[a]);
      Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
      if (dot(face, n) > 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
    m.recalculateBounds();
    // Moves the mesh out, so the builder is spent after this call.
    return std::move(m);
  }
};

constexpr int kRound = 24;  // segments around round shapes at full detail
constexpr int kRings = 16;  // rings of a sphere at full detail
constexpr int kTube = 12;   // segments around a torus's tube at full detail

// Each face gets four corners of its own, 24 in all, so the edges stay sharp and the texture
// covers each face once.
Mesh makeBox(Vec3 s) {
  Builder b;
  Vec3 h = s * 0.5f;
  struct Face { Vec3 n, u, v; };
  const Face faces[6] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                         {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const Face& f : faces) {
    auto corner = [&](float a, float c) {
      // On the +x face, corner(-1, -1) is (1, 0, 0) - (0, 0, 1) - (0, 1, 0) = (1, -1, -1), which
      // is then scaled by half the size, with uv (0, 0).
      Vec3 p = f.n + f.u * a + f.v * c;
      return b.vert(scale(p, h), f.n, {(a + 1) * 0.5f, (c + 1) * 0.5f});
    };
    // The compiler may evaluate the four arguments in another order. That changes the vertex
    // numbering but not the shape, since each returned index goes with its corner.
    b.quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
  }
  return b.finish();
}

// A flat rectangle facing up; s.y is not used.
Mesh makePlane(Vec3 s) {
  Builder b;
  float hx = s.x * 0.5f, hz = s.z * 0.5f;
  Vec3 n{0, 1, 0};
  b.quad(b.vert({-hx, 0, -hz}, n, {0, 0}), b.vert({hx, 0, -hz}, n, {1, 0}), b.vert({hx, 0, hz}, n, {1, 1}),
         b.vert({-hx, 0, hz}, n, {0, 1}));
  return b.finish();
}

// An upright rectangle facing -z, towards a viewer who looks along +z; s.z is not used.
Mesh makeQuad(Vec3 s) {
  Builder b;
  float hx = s.x * 0.5f, hy = s.y * 0.5f;
  Vec3 n{0, 0, -1};
  b.quad(b.vert({-hx, -hy, 0}, n, {0, 0}), b.vert({hx, -hy, 0}, n, {1, 0}), b.vert({hx, hy, 0}, n, {1, 1}),
         b.vert({-hx, hy, 0}, n, {0, 1}));
  return b.finish();
}

// Cylinder (topScale 1) or cone (topScale 0) along y.
Mesh makeRound(Vec3 s, float topScale, int kRound) {
  Builder b;
  float rx = s.x * 0.5f, rz = s.z * 0.5f, hy = s.y * 0.5f;
  float slope = (1 - topScale) * std::max(rx, rz) / std::max(s.y, 1e-4f);
  // The parameter hides the constant of the same name, so this is the caller's segment count. The
  // loop includes the end: the last column repeats the first position with u = 1, so the texture
  // closes without running backwards.
  for (int i = 0; i <= kRound; ++i) {
    float a = float(i) / kRound * 2 * kPi, c = std::cos(a), sn = std::sin(a);
    Vec3 n{c / std::max(rx, 1e-4f), slope, sn / std::max(rz, 1e-4f)};
    float u = float(i) / kRound;
    b.vert({c * rx, -hy, sn * rz}, n, {u, 0});
    b.vert({c * rx * topScale, hy, sn * rz * topScale}, n, {u, 1});
  }
  for (int i = 0; i < kRound; ++i) {
    // Vertices come in pairs, bottom at 2 * i and top at 2 * i + 1, so k, k + 2, k + 3, k + 1 goes
    // round one side panel.
    uint32_t k = uint32_t(i * 2);
    b.quad(k, k + 2, k + 3, k + 1);
  }
  // A cone gets just the bottom cap. Caps have their own rim vertices because their normals point
  // straight up or down, unlike those of the side.
  for (int cap = 0; cap < (topScale > 0 ? 2 : 1); ++cap) {
    float y = cap ? hy : -hy, r = cap ? topScale : 1;
    Vec3 n{0, cap ? 1.f : -1.f, 0};
    uint32_t centre = b.vert({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = uint32_t(b.m.vertices.size());
    for (int i = 0; i <= kRound; ++i) {
      float a = float(i) / kRound * 2 * kPi, c = std::cos(a), sn = std::sin(a);
      b.vert({c * rx * r, y, sn * rz * r}, n, {0.5f + c * 0.5f, 0.5f + sn * 0.5f});
    }
    for (int i = 0; i < kRound; ++i) b.tri(centre, first + uint32_t(i), first + uint32_t(i) + 1);
  }
  return b.finish();
}

// Ellipsoid, or a capsule when `straight` (the length of the cylinder part) is above 0.
Mesh makeSphere(Vec3 radii, float straight, int kRound, int rings) {
  Builder b;
  // rings must be even, so that one ring lies on the equator where a capsule is split; detailFor()
  // rounds its count accordingly.
  int ringsPerHalf = rings / 2;
  std::vector<uint32_t> rowStart;
  // With rings = 4 a capsule has six rows whose latitudes run 0, 1, 2, 2, 3, 4. The two equator
  // rows lie `straight` apart, and the quads between them form the cylinder part.
  int rows = straight > 0 ? rings + 2 : rings + 1;
  float totalH = 2 * radii.y + straight;
  for (int r = 0; r < rows; ++r) {
    // With a straight part the equator ring is doubled, one copy per half.
    int lat = straight > 0 ? (r <= ringsPerHalf ? r : r - 1) : r;
    float shift = straight > 0 ? (r <= ringsPerHalf ? -straight * 0.5f : straight * 0.5f) : 0;
    float phi = float(lat) / rings * kPi - kPi * 0.5f;  // -90 .. 90
    float cy = std::sin(phi), cr = std::cos(phi);
    rowStart.push_back(uint32_t(b.m.vertices.size()));
    for (int i = 0; i <= kRound; ++i) {
      float a = float(i) / kRound * 2 * kPi;
      Vec3 unit{cr * std::cos(a), cy, cr * std::sin(a)};
      Vec3 p{unit.x * radii.x, unit.y * radii.y + shift, unit.z * radii.z};
      // Dividing the unit direction by the radii gives the true normal of an ellipsoid, where the
      // direction from the centre would lean the wrong way. The lower limit avoids dividing by
      // zero on a flat one.
      Vec3 n{unit.x / std::max(radii.x, 1e-4f), unit.y / std::max(radii.y, 1e-4f), unit.z / std::max(radii.z, 1e-4f)};
      // v follows the height, from 0 at the lowest point to 1 at the highest, straight part
      // included.
      b.vert(p, n, {float(i) / kRound, (p.y + totalH * 0.5f) / std::max(totalH, 1e-4f)});
    }
  }
  for (int r = 0; r + 1 < rows; ++r)
    for (int i = 0; i < kRound; ++i) {
      // Rows run from bottom to top and hold kRound + 1 vertices each, so i + 1 is valid in both
      // rows.
      uint32_t a = rowStart[size_t(r)] + uint32_t(i), c = rowStart[size_t(r + 1)] + uint32_t(i);
      b.quad(a, a + 1, c + 1, c);
    }
  // Drop the degenerate triangles at the poles.
  Mesh m = b.finish();
  std::vector<uint32_t> keep;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 A = m.vertices[m.indices[i]], B = m.vertices[m.indices[i + 1]], C = m.vertices[m.indices[i + 2]];
    // The cosine at the poles is not exactly 0 in floats, so the test uses a small area instead of
    // zero. The vertices stay where they are, which keeps the remaining indices valid.
    if (cross(B - A, C - A).sqrLength() > 1e-14f) keep.insert(keep.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
  }
  m.indices = std::move(keep);
  return m;
}

// s.y is the full height, caps included. A size of (1, 3, 1) gives r = 0.5, a straight part of 2
// and caps 0.5 high; (1, 0.6, 1) leaves no straight part and becomes an ellipsoid with a vertical
// radius of 0.3.
Mesh makeCapsule(Vec3 s, int around, int rings) {
  float r = std::min(s.x, s.z) * 0.5f;
  float straight = std::max(0.f, s.y - 2 * r);
  float ry = std::min(r, s.y * 0.5f);
  return makeSphere({s.x * 0.5f, ry, s.z * 0.5f}, straight, around, rings);
}

Mesh makeWedge(Vec3 s) {
  // A ramp: flat bottom, vertical back at +z, slope rising from the front edge at -z.
  Builder b;
  Vec3 h = s * 0.5f;
  Vec3 fl{-h.x, -h.y, -h.z}, fr{h.x, -h.y, -h.z}, bl{-h.x, -h.y, h.z}, br{h.x, -h.y, h.z};
  Vec3 tl{-h.x, h.y, h.z}, tr{h.x, h.y, h.z};
  Vec3 down{0, -1, 0}, back{0, 0, 1}, left{-1, 0, 0}, right{1, 0, 0};
  // For s = (2, 2, 2) the cross product points along (0, -4, 4), into the ramp. The sign is turned
  // below so that the normal points up and to the front, because finish() winds the face by it.
  Vec3 slope = cross(tr - fr, fl - fr).normalized();
  if (slope.y < 0) slope = -slope;
  b.quad(b.vert(fl, down, {0, 0}), b.vert(fr, down, {1, 0}), b.vert(br, down, {1, 1}), b.vert(bl, down, {0, 1}));
  b.quad(b.vert(bl, back, {0, 0}), b.vert(br, back, {1, 0}), b.vert(tr, back, {1, 1}), b.vert(tl, back, {0, 1}));
  b.quad(b.vert(fl, slope, {0, 0}), b.vert(fr, slope, {1, 0}), b.vert(tr, slope, {1, 1}), b.vert(tl, slope, {0, 1}));
  b.tri(b.vert(fl, left, {0, 0}), b.vert(bl, left, {1, 0}), b.vert(tl, left, {1, 1}));
  b.tri(b.vert(fr, right, {0, 0}), b.vert(br, right, {1, 0}), b.vert(tr, right, {1, 1}));
  return b.finish();
}

// s.x and s.z are the outer diameters and s.y the tube's thickness: (4, 1, 4) gives a tube radius
// of 0.5 around a ring of radius 1.5, which reaches out to 2.
Mesh makeTorus(Vec3 s, int around, int tube) {
  Builder b;
  float rt = s.y * 0.5f;
  // A tube thicker than the ring allows would make the ring radius negative, so it stops at 0.
  float Rx = std::max(s.x * 0.5f - rt, 0.f), Rz = std::max(s.z * 0.5f - rt, 0.f);
  for (int i = 0; i <= around; ++i) {
    float a = float(i) / around * 2 * kPi, ca = std::cos(a), sa = std::sin(a);
    for (int j = 0; j <= tube; ++j) {
      float t = float(j) / tube * 2 * kPi, ct = std::cos(t), st = std::sin(t);
      Vec3 n{ca * ct, st, sa * ct};
      Vec3 p{ca * (Rx + rt * ct), rt * st, sa * (Rz + rt * ct)};
      b.vert(p, n, {float(i) / around, float(j) / tube});
    }
  }
  // The seam column is stored twice for its uv, so one turn of the tube takes tube + 1 vertices.
  uint32_t row = tube + 1;
  for (int i = 0; i < around; ++i)
    for (int j = 0; j < tube; ++j) {
      uint32_t a = uint32_t(i) * row + uint32_t(j), c = a + row;
      b.quad(a, c, c + 1, a + 1);
    }
  return b.finish();
}

// Segments a circle of this many pixels' radius needs so that its outline stays within
// about half a pixel of the true curve; full detail when it needs all of them.
int segmentsForRadius(float radiusPx, int full) {
  // Written as a negation so that NaN ends here as well.
  if (!(radiusPx > 0)) return 4;
  constexpr float kError = 0.5f;
  // At a radius of 1 the formula below gives pi / acos(0.5) = 3, already less than the smallest
  // step, and under 0.25 acos would have no answer.
  if (radiusPx <= kError * 2) return 4;
  // A segment spanning the half angle t leaves a gap of radius * (1 - cos t), so t = acos(1 -
  // kError / radius) and a circle takes pi / t segments. For 10 pixels that is pi / acos(0.95),
  // about 9.9, which rounds up to the step 10.
  float n = kPi / std::acos(1 - kError / radiusPx);
  // Few steps, so neighbouring distances share one cached mesh.
  for (int step : {4, 6, 8, 10, 12, 16, 20})
    if (n <= float(step)) return std::min(step, full);
  // Above 20 the full count applies directly, while a step larger than `full` is cut to it: 16
  // gives 12 for a torus's tube.
  return full;
}

// The defaults are full detail, and shape() compares with a default Detail to recognise it.
struct Detail {
  int around = kRound, rings = kRings, tube = kTube, torusAround = kRound * 2;
  bool operator==(const Detail&) const = default;
};

Detail detailFor(const std::string& n, Vec3 s, float pixelsPerUnit) {
  Detail d;
  // Zero, a negative number or NaN asks for full detail.
  if (!(pixelsPerUnit > 0)) return d;
  float biggest = std::max({s.x, s.y, s.z}) * 0.5f * pixelsPerUnit;
  if (n == "torus") {
    float tube = s.y * 0.5f * pixelsPerUnit;
    d.torusAround = segmentsForRadius(biggest, kRound * 2);
    d.tube = segmentsForRadius(tube, kTube);
  } else if (n == "sphere" || n == "capsule") {
    d.around = segmentsForRadius(biggest, kRound);
    // Keeps the rings in proportion to the segments and makes them even, as makeSphere() needs:
    // around = 10 gives 160 / 24 = 6, and around = 8 gives 128 / 24 = 5, rounded down to 4.
    d.rings = std::max(4, d.around * kRings / kRound / 2 * 2);
  } else if (n == "cylinder" || n == "cone") {
    d.around = segmentsForRadius(std::max(s.x, s.z) * 0.5f * pixelsPerUnit, kRound);
  }
  return d;
}

std::mutex g_cacheMutex;

}  // namespace

bool Mesh::isShape(const std::string& n) {
  return n == "box" || n == "cylinder" || n == "sphere" || n == "capsule" || n == "plane" || n == "cone" ||
         n == "wedge" || n == "torus" || n == "quad";
}

// These are the shapes whose counts detailFor() changes, so the two lists must agree.
bool Mesh::hasDetailLevels(const std::string& n) {
  return n == "cylinder" || n == "sphere" || n == "capsule" || n == "cone" || n == "torus";
}

// Returns null for a name that isShape() does not know. The mesh already has its size built in, so
// it needs no further scaling.
std::shared_ptr<const Mesh> Mesh::shape(const std::string& n, Vec3 s, float pixelsPerUnit) {
  if (!isShape(n)) return nullptr;
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  Detail d = detailFor(n, s, pixelsPerUnit);
  char key[200];
  // Sizes are keyed to five significant digits, so 1.00001 and 1.00002 both print as 1 and share a
  // mesh.
  std::snprintf(key, sizeof key, "%s|%.5g|%.5g|%.5g", n.c_str(), double(s.x), double(s.y), double(s.z));
  std::string k = key;
  // Full detail adds nothing to the key, so a call without a pixel scale and one close enough for
  // full detail find the same mesh.
  if (!(d == Detail{})) k += "|" + std::to_string(d.around) + "," + std::to_string(d.rings) + "," +
                             std::to_string(d.tube) + "," + std::to_string(d.torusAround);
  // Held while the mesh is built, so two threads that ask for the same new shape do not build it
  // twice.
  std::lock_guard lock(g_cacheMutex);
  auto& slot = cache[k];
  if (slot) return slot;
  Mesh m;
  // The last branch takes the torus without testing, because isShape() let only known names
  // through; a new shape needs a branch here as well.
  if (n == "box") m = makeBox(s);
  else if (n == "plane") m = makePlane(s);
  else if (n == "quad") m = makeQuad(s);
  else if (n == "cylinder") m = makeRound(s, 1, d.around);
  else if (n == "cone") m = makeRound(s, 0, d.around);
  else if (n == "sphere") m = makeSphere(s * 0.5f, 0, d.around, d.rings);
  else if (n == "capsule") m = makeCapsule(s, d.around, d.rings);
  else if (n == "wedge") m = makeWedge(s);
  else m = makeTorus(s, d.torusAround, d.tube);
  m.name = n;
  m.recalculateBounds();
  slot = std::make_shared<const Mesh>(std::move(m));
  return slot;
}

// ---- glTF ----

#ifdef SK_HAVE_TINYGLTF
namespace {

// Reads accessor element i as up to 4 floats (normalised integers scaled to 0..1).
bool readAccessor(const tinygltf::Model& model, int accessorIndex, std::vector<std::array<float, 4>>& out, int& comps) {
  if (accessorIndex < 0 || size_t(accessorIndex) >= model.accessors.size()) return false;
  const auto& acc = model.accessors[size_t(accessorIndex)];
  if (acc.bufferView < 0 || size_t(acc.bufferView) >= model.bufferViews.size()) return false;
  const auto& view = model.bufferViews[size_t(acc.bufferView)];
  if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) return false;
  const auto& buf = model.buffers[size_t(view.buffer)].data;
  comps = tinygltf::GetNumComponentsInType(uint32_t(acc.type));
  int csize = tinygltf::GetComponentSizeInBytes(uint32_t(acc.componentType));
  if (comps <= 0 || comps > 4 || csize <= 0) return false;
  // A byteStride of 0 means that the elements are tightly packed.
  size_t stride = view.byteStride ? view.byteStride : size_t(comps * csize);
  size_t start = view.byteOffset + acc.byteOffset;
  // The last element needs its own bytes, not a whole stride: three float triples at stride 32
  // take 2 * 32 + 12 = 76 bytes. With a count of 0, count - 1 would wrap, so the test is skipped.
  if (acc.count > 0 && start + (acc.count - 1) * stride + size_t(comps * csize) > buf.size()) return false;
  out.resize(acc.count);
  for (size_t i = 0; i < acc.count; ++i) {
    const unsigned char* p = buf.data() + start + i * stride;
    // Components the accessor lacks keep these defaults, so a missing fourth one reads as 1.
    std::array<float, 4> v{0, 0, 0, 1};
    for (int c = 0; c < comps; ++c) {
      const unsigned char* q = p + c * csize;
      float f = 0;
      switch (acc.componentType) {
        // Copied bytewise because the data need not be aligned for a float.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, q, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = acc.normalized ? *q / 255.f : float(*q); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, q, 2);
          f = acc.normalized ? s / 65535.f : float(s);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t s;
          std::memcpy(&s, q, 4);
          f = float(s);
          break;
        }
        // Signed component types are refused. out has been resized by then, so callers must go by
        // the return value.
        default: return false;
      }
      v[size_t(c)] = f;
    }
    out[i] = v;
  }
  return true;
}

bool readIndices(const tinygltf::Model& model, int accessorIndex, std::vector<uint32_t>& out) {
  if (accessorIndex < 0 || size_t(accessorIndex) >= model.accessors.size()) return false;
  const auto& acc = model.accessors[size_t(accessorIndex)];
  if (acc.bufferView < 0 || size_t(acc.bufferView) >= model.bufferViews.size()) return false;
  const auto& view = model.bufferViews[size_t(acc.bufferView)];
  if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) return false;
  const auto& buf = model.buffers[size_t(view.buffer)].data;
  int csize = tinygltf::GetComponentSizeInBytes(uint32_t(acc.componentType));
  // Tested by size alone; 1, 2 and 4 byte indices are all widened to 32 bits below.
  if (csize != 1 && csize != 2 && csize != 4) return false;
  size_t stride = view.byteStride ? view.byteStride : size_t(csize);
  size_t start = view.byteOffset + acc.byteOffset;
  if (acc.count > 0 && start + (acc.count - 1) * stride + size_t(csize) > buf.size()) return false;
  out.resize(acc.count);
  for (size_t i = 0; i < acc.count; ++i) {
    const unsigned char* p = buf.data() + start + i * stride;
    uint32_t v = 0;
    if (csize == 1) v = *p;
    else if (csize == 2) { uint16_t s; std::memcpy(&s, p, 2); v = s; }
    else std::memcpy(&v, p, 4);
    out[i] = v;
  }
  return true;
}

Mat4 nodeMatrix(const tinygltf::Node& n) {
  Mat4 m;
  // glTF stores the matrix by columns, as Mat4 does, so it is copied straight across, and the
  // separate translation, rotation and scale are then ignored.
  if (n.matrix.size() == 16) {
    for (size_t i = 0; i < 16; ++i) m.m[i] = float(n.matrix[i]);
    return m;
  }
  Vec3 t, s{1, 1, 1};
  Quat r;
  if (n.translation.size() == 3) t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
  if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
  if (n.rotation.size() == 4)
    r = Quat{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])}.normalized();
  return Mat4::trs(t, r, s);
}

// Walks the tree depth first, carrying the parent matrix down, and adds each triangle primitive to
// `out` in world space. An unreadable primitive is skipped while its siblings and the child nodes
// still count. The depth limit ends the recursion should a node lead back to itself.
void addNode(const tinygltf::Model& model, int nodeIndex, const Mat4& parent, Mesh& out, int depth) {
  if (nodeIndex < 0 || size_t(nodeIndex) >= model.nodes.size() || depth > 64) return;
  const auto& node = model.nodes[size_t(nodeIndex)];
  Mat4 world = parent * nodeMatrix(node);
  // The inverse transpose keeps normals perpendicular under uneven scale. Transposing moves the
  // translation into the last row, which transformDirection() does not read.
  Mat4 normalM = world.inverseAffine().transposed();
  if (node.mesh >= 0 && size_t(node.mesh) < model.meshes.size()) {
    for (const auto& prim : model.meshes[size_t(node.mesh)].primitives) {
      // A mode of -1 means none was set, and triangles are glTF's default.
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
      auto pos = prim.attributes.find("POSITION");
      if (pos == prim.attributes.end()) continue;
      std::vector<std::array<float, 4>> P, N, T, C;
      int pc = 0, nc = 0, tc = 0, cc = 0;
      if (!readAccessor(model, pos->second, P, pc) || pc < 3) continue;
      auto it = prim.attributes.find("NORMAL");
      // An optional attribute counts only with one entry per position; otherwise it is treated as
      // absent and the primitive is still used.
      bool hasN = it != prim.attributes.end() && readAccessor(model, it->second, N, nc) && nc >= 3 && N.size() == P.size();
      it = prim.attributes.find("TEXCOORD_0");
      bool hasT = it != prim.attributes.end() && readAccessor(model, it->second, T, tc) && tc >= 2 && T.size() == P.size();
      it = prim.attributes.find("COLOR_0");
      bool hasC = it != prim.attributes.end() && readAccessor(model, it->second, C, cc) && cc >= 3 && C.size() == P.size();
      // The material's base colour is multiplied into the vertex colours, so parts with different
      // materials keep their colours within the one mesh.
      Color base{1, 1, 1, 1};
      if (prim.material >= 0 && size_t(prim.material) < model.materials.size()) {
        const auto& f = model.materials[size_t(prim.material)].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) base = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
      }
      std::vector<uint32_t> idx;
      if (prim.indices >= 0) {
        if (!readIndices(model, prim.indices, idx)) continue;
      } else {
        // Without indices, each three vertices in a row form a triangle.
        idx.resize(P.size());
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint32_t(i);
      }
      uint32_t first = uint32_t(out.vertices.size());
      for (size_t i = 0; i < P.size(); ++i) {
        Vec3 p = world.transformPoint({P[i][0], P[i][1], P[i][2]});
        // glTF is right-handed with -x to the model's right; mirroring x gives this world's axes
        // and, with it, this world's winding.
        out.vertices.push_back({-p.x, p.y, p.z});
        Vec3 n = hasN ? normalM.transformDirection({N[i][0], N[i][1], N[i][2]}).normalized() : Vec3::up();
        out.normals.push_back({-n.x, n.y, n.z});
        // glTF measures v down from the top of the picture, while the shapes here have v = 0 at
        // the bottom.
        out.uvs.push_back(hasT ? Vec2{T[i][0], 1 - T[i][1]} : Vec2{});
        Color c = base;
        if (hasC) c = {c.r * C[i][0], c.g * C[i][1], c.b * C[i][2], c.a * (cc == 4 ? C[i][3] : 1)};
        out.colors.push_back(c);
      }
      // A mirroring node matrix reverses the winding once more, on top of the x mirror that each
      // vertex gets, so two corners change places.
      bool mirrored = world.determinant3() < 0;
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        // An index beyond this primitive's vertices drops its triangle; otherwise it could reach
        // another primitive's vertices or none.
        if (idx[i] >= P.size() || idx[i + 1] >= P.size() || idx[i + 2] >= P.size()) continue;
        out.indices.push_back(first + idx[i]);
        out.indices.push_back(first + idx[i + (mirrored ? 2 : 1)]);
        out.indices.push_back(first + idx[i + (mirrored ? 1 : 2)]);
      }
      if (!hasN) {
        // Faceted normals are recomputed for the whole mesh below.
        out.name += "#nonormals";
      }
    }
  }
  for (int c : node.children) addNode(model, c, world, out, depth + 1);
}

}  // namespace
#endif

std::shared_ptr<const Mesh> Mesh::load(const std::string& root, const std::string& file) {
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  // A name that begins with '/' is used as it stands; others are looked up under the root's models
  // folder.
  std::string path = file.size() && file[0] == '/' ? file : files::join(files::join(root, "models"), file);
  {
    // Released before the file is read, so a slow load does not hold up other threads. Two threads
    // may then read the same file, and the later result takes the cache entry.
    std::lock_guard lock(g_cacheMutex);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
  }
  std::shared_ptr<const Mesh> result;
#ifdef SK_HAVE_TINYGLTF
  if (file.find("..") != std::string::npos) {
    log::error("model " + file + ": a path outside the models folder is not read");
  } else if (!files::exists(path)) {
    log::error("model " + path + " does not exist");
  } else {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    bool binary = path.size() > 4 && path.substr(path.size() - 4) == ".glb";
    bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                     : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    if (!ok) {
      log::error("model " + path + ": " + (err.empty() ? std::string("cannot be read") : err));
    } else {
      Mesh m;
      m.name = file;
      // Falls back to the first scene when the file names no default.
      int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
      if (size_t(sceneIndex) < model.scenes.size()) {
        for (int n : model.scenes[size_t(sceneIndex)].nodes) addNode(model, n, Mat4{}, m, 0);
      } else {
        for (size_t n = 0; n < model.nodes.size(); ++n) addNode(model, int(n), Mat4{}, m, 0);
      }
      if (m.name.find("#nonormals") != std::string::npos) {
        m.name = file;
        m.recalculateNormals();
      }
      if (m.vertices.empty()) log::warning("model " + path + " has no triangles");
      m.recalculateBounds();
      result = std::make_shared<const Mesh>(std::move(m));
    }
  }
#else
  log::error("model " + file + ": this build reads no glTF files");
#endif
  std::lock_guard lock(g_cacheMutex);
  // A failure is stored as null too, so the error is logged once and later calls return null
  // without trying the file again.
  cache[path] = result;
  return result;
}

}  // namespace sk
