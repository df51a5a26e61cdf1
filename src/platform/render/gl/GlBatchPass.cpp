// Batch pass: the pieces under each static batch root merged into one mesh per material kind
// (small round pieces per cell, with coarser versions for distance), rebuilt only when a member
// changed; members seen changing on their own draw alone.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/render/LiveList.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

uint64_t GlRenderer::Impl::chainRevision(const Transform& t, const Transform& root) {
  uint64_t h = 0;
  for (const Transform* p = &t; p && p != &root; p = p->parent()) h = hashMix(h, p->revision());
  return h;
}

bool GlRenderer::Impl::batchable(MeshRenderer& r, const Material& m, const Texture& tex) {
  if (r.hasEditableMesh()) return false;
  if (m.isBlended(tex.hasAlpha) || m.isAdditive()) return false;
  if (m.hasFloat("_Height") || m.hasFloat("_Cutoff")) return false;
  if (m.hasColor("_ReflectColor")) return false;
  return true;
}

void GlRenderer::Impl::collectBatches(FrameItems& out) {
  auto entryOf = [](MeshRenderer* r, const StaticBatch& b) {
    return BatchEntry{r, hashMix(r->meshKey(), r->localMesh()->revision()), materialHash(*r->materialPtr()),
                      hashMix(chainRevision(r->transform(), b.transform()), uint64_t(r->gameObject().layer))};
  };
  std::vector<MeshRenderer*> members;
  std::vector<BatchEntry> entries;
  for (auto& item : out.batchMembers) {
    // Named copies, not a structured binding: the lambda below captures them.
    auto& b = item.first;
    auto& all = item.second;
    BatchCache& cache = batches[b];
    cache.lastUsed = frame;
    auto collect = [&] {
      members.clear();
      entries.clear();
      for (MeshRenderer* r : all) {
        if (cache.volatiles.count(r)) continue;
        members.push_back(r);
        entries.push_back(entryOf(r, *b));
      }
    };
    collect();
    if (entries != cache.entries) {
      // After the first build, a member that changed by itself, left the batch or came back
      // into it draws alone from then on: it would otherwise rebuild the batch again and again.
      if (!cache.entries.empty()) {
        std::unordered_map<const MeshRenderer*, const BatchEntry*> before;
        for (const BatchEntry& e : cache.entries) before[e.renderer] = &e;
        bool added = false;
        for (const BatchEntry& e : entries) {
          auto it = before.find(e.renderer);
          if (it == before.end()) {
            if (cache.everMerged.count(e.renderer)) cache.volatiles.insert(e.renderer);
            added = true;
          } else {
            if (!(*it->second == e)) cache.volatiles.insert(e.renderer);
            before.erase(it);
          }
        }
        // Gone while others stayed and none came: switched off, it comes back alone.
        if (!added)
          for (auto& [r, e] : before) cache.volatiles.insert(r);
        collect();
      }
      if (entries != cache.entries) {
        ++stats.batchRebuilds;
        rebuildBatch(*b, cache, members);
        cache.entries = entries;
        for (MeshRenderer* r : members) cache.everMerged.insert(r);
      }
    }
    for (MeshRenderer* r : all)
      if (cache.volatiles.count(r)) {
        const Material& m = *r->materialPtr();
        addAlone(*r, *r->localMesh(), m, texture(m.texture), out);
      }
    Mat4 rootWorld = worldMatrix(b->transform());
    bool mirrored = rootWorld.determinant3() < 0;
    for (BatchGroup& g : cache.groups) {
      const Texture& tex = texture(g.material.texture);
      uint32_t variant = variantOf(g.material, !g.material.texture.empty(), false) | (g.emissive ? uint32_t(kVertexEmission) : 0u);
      for (const BatchRange& r : g.ranges) {
        DrawItem it;
        it.gpu = &g.gpu[0];
        it.range = &r;
        it.levels = g.gpu;
        it.detailLevels = g.details;
        it.first = r.first[0];
        it.count = r.count[0];
        it.world = rootWorld;
        it.bounds = transformBounds(r.localBounds, rootWorld);
        it.material = &g.material;
        it.texture = tex.id;
        it.layer = g.key.layer;
        it.variant = variant;
        it.mirrored = mirrored;
        it.texST = g.key.texST;
        out.opaque.push_back(it);
      }
    }
    stats.batchedPieces += cache.pieces;
  }
  // Batches whose root went away.
  for (auto it = batches.begin(); it != batches.end();) {
    if (it->second.lastUsed != frame) {
      for (auto& g : it->second.groups)
        for (GpuMesh& m : g.gpu) freeMesh(m);
      it = batches.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

// The cell of the root's ground (z, then x) a small round piece falls in; none for others.
std::optional<std::pair<int, int>> cellOf(const Mesh& mesh, const std::string& shape, const Mat4& rel) {
  if (!Mesh::hasDetailLevels(shape)) return std::nullopt;
  Bounds b = transformBounds(mesh.bounds(), rel);
  Vec3 c = b.center(), e = b.extents();
  if (std::max(e.x, e.z) * 2 > kBatchCell) return std::nullopt;
  return std::pair{int(std::floor(c.z / kBatchCell)), int(std::floor(c.x / kBatchCell))};
}

float largestScale(const Mat4& m) {
  return std::max({m.transformDirection({1, 0, 0}).length(), m.transformDirection({0, 1, 0}).length(),
                   m.transformDirection({0, 0, 1}).length()});
}

// One piece moved into the root's space, its long triangles split (see kFogEdge).
struct Piece {
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;

  void build(const Mesh& mesh, const Mat4& rel, const Material& m, bool split) {
    v.clear();
    idx.clear();
    auto nm = normalMatrix(rel);
    bool mirrored = rel.determinant3() < 0;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      Vec3 p = rel.transformPoint(mesh.vertices[i]);
      Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3::up();
      Vec3 wn = Vec3{nm[0] * n.x + nm[3] * n.y + nm[6] * n.z, nm[1] * n.x + nm[4] * n.y + nm[7] * n.z,
                     nm[2] * n.x + nm[5] * n.y + nm[8] * n.z}
                    .normalized();
      Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{};
      Color c = i < mesh.colors.size() ? mesh.colors[i] : Color{};
      c = {c.r * m.color.r, c.g * m.color.g, c.b * m.color.b, c.a * m.color.a};
      v.push_back({{p.x, p.y, p.z}, {wn.x, wn.y, wn.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a},
                   {m.emission.r, m.emission.g, m.emission.b}});
    }
    midpoints.clear();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      uint32_t a = mesh.indices[i], b = mesh.indices[i + (mirrored ? 2 : 1)], c = mesh.indices[i + (mirrored ? 1 : 2)];
      if (split) tri(a, b, c, 0);
      else idx.insert(idx.end(), {a, b, c});
    }
  }

 private:
  std::unordered_map<uint64_t, uint32_t> midpoints;  // an edge's split vertex, shared by both sides

  static Vec3 pos(const Vertex& x) { return {x.pos[0], x.pos[1], x.pos[2]}; }
  uint32_t midpoint(uint32_t a, uint32_t b) {
    uint64_t key = uint64_t(std::min(a, b)) << 32 | std::max(a, b);
    auto it = midpoints.find(key);
    if (it != midpoints.end()) return it->second;
    Vertex m;
    const Vertex &x = v[a], &y = v[b];
    auto mix = [](const float* p, const float* q, float* out, int n) {
      for (int k = 0; k < n; ++k) out[k] = (p[k] + q[k]) * 0.5f;
    };
    mix(x.pos, y.pos, m.pos, 3);
    mix(x.normal, y.normal, m.normal, 3);
    mix(x.uv, y.uv, m.uv, 2);
    mix(x.color, y.color, m.color, 4);
    mix(x.emission, y.emission, m.emission, 3);
    Vec3 n = Vec3{m.normal[0], m.normal[1], m.normal[2]}.normalized();
    m.normal[0] = n.x, m.normal[1] = n.y, m.normal[2] = n.z;
    v.push_back(m);
    return midpoints[key] = uint32_t(v.size() - 1);
  }
  // Halves the longest edge until every edge is short enough.
  void tri(uint32_t a, uint32_t b, uint32_t c, int depth) {
    float ab = distance(pos(v[a]), pos(v[b])), bc = distance(pos(v[b]), pos(v[c])), ca = distance(pos(v[c]), pos(v[a]));
    float longest = std::max({ab, bc, ca});
    if (longest <= kFogEdge || depth > 16) {
      idx.insert(idx.end(), {a, b, c});
      return;
    }
    if (longest == ab) {
      uint32_t m = midpoint(a, b);
      tri(a, m, c, depth + 1);
      tri(m, b, c, depth + 1);
    } else if (longest == bc) {
      uint32_t m = midpoint(b, c);
      tri(a, b, m, depth + 1);
      tri(a, m, c, depth + 1);
    } else {
      uint32_t m = midpoint(c, a);
      tri(a, b, m, depth + 1);
      tri(m, b, c, depth + 1);
    }
  }
};

}  // namespace

void GlRenderer::Impl::rebuildBatch(const StaticBatch& b, BatchCache& cache, std::vector<MeshRenderer*>& members) {
  for (auto& g : cache.groups)
    for (GpuMesh& m : g.gpu) freeMesh(m);
  cache.groups.clear();
  Mat4 rootInv = worldMatrix(b.transform()).inverseAffine();
  struct Building {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
  };
  struct Cell {
    Bounds bounds;
    std::array<Building, kBatchDetails> level;
  };
  // Per group, its rows or cells by place (rows by z; cells by z, then x): ordered, so the
  // meshes hold neighbours one after the other.
  std::vector<std::map<std::pair<int, int>, Cell>> building;
  // Pixels per world unit at distance 1, for a view a little narrower and taller than the
  // window's: the coarse levels stay fine when the camera zooms in or the window grows.
  float focal = float(std::max(height, 720)) * 0.5f / std::tan(25 * kDeg2Rad);
  auto groupFor = [&](const BatchGroupKey& key, const Material& m, bool glows) -> size_t {
    size_t gi = 0;
    while (gi < cache.groups.size() && !(cache.groups[gi].key == key)) ++gi;
    if (gi == cache.groups.size()) {
      BatchGroup g;
      g.key = key;
      g.details = key.round ? kBatchDetails : 1;
      g.material = m;
      g.material.color = {1, 1, 1, 1};
      g.material.emission = {0, 0, 0, 1};
      cache.groups.push_back(std::move(g));
      building.emplace_back();
    }
    cache.groups[gi].emissive = cache.groups[gi].emissive || glows;
    return gi;
  };
  Piece piece;
  for (MeshRenderer* r : members) {
    const Mesh* full = r->localMesh();
    const Material& m = *r->materialPtr();
    Mat4 world = worldMatrix(r->transform());
    Mat4 rel = rootInv * world;
    auto cell = cellOf(*full, r->shape, rel);
    BatchGroupKey key{m.texture, m.shininess, m.unlit || m.getFloat("_Unlit", 0) > 0.5f, m.doubleSided,
                      m.getColor("_MainTex_ST", Color{1, 1, 0, 0}), r->gameObject().layer, cell.has_value()};
    size_t gi = groupFor(key, m, m.emission.r + m.emission.g + m.emission.b > 0);
    if (cell) {
      // A round piece: its whole mesh in its cell, once per detail level.
      Cell& c = building[gi][*cell];
      float scale = largestScale(world);
      for (int level = 0; level < kBatchDetails; ++level) {
        const Mesh* mesh = level == 0 ? full : r->detailMesh(focal * scale / kBatchDetailFrom[level]);
        piece.build(*mesh, rel, m, false);
        Building& out = c.level[size_t(level)];
        uint32_t base = uint32_t(out.v.size());
        out.v.insert(out.v.end(), piece.v.begin(), piece.v.end());
        for (uint32_t i : piece.idx) out.idx.push_back(base + i);
        if (level == 0)
          for (const Vertex& x : piece.v) c.bounds.encapsulate({x.pos[0], x.pos[1], x.pos[2]});
      }
      continue;
    }
    // Anything else: split into short triangles, each into the row its centre lies in.
    piece.build(*full, rel, m, true);
    std::map<int, std::vector<uint32_t>> remaps;  // by row: the piece's vertex in that row's mesh
    for (size_t t = 0; t + 2 < piece.idx.size(); t += 3) {
      float z = (piece.v[piece.idx[t]].pos[2] + piece.v[piece.idx[t + 1]].pos[2] + piece.v[piece.idx[t + 2]].pos[2]) / 3;
      int row = int(std::floor(z / kBatchRow));
      Cell& c = building[gi][{row, 0}];
      std::vector<uint32_t>& remap = remaps[row];
      if (remap.empty()) remap.assign(piece.v.size(), ~0u);
      Building& out = c.level[0];
      for (int k = 0; k < 3; ++k) {
        uint32_t i = piece.idx[t + size_t(k)];
        if (remap[i] == ~0u) {
          remap[i] = uint32_t(out.v.size());
          out.v.push_back(piece.v[i]);
          c.bounds.encapsulate({piece.v[i].pos[0], piece.v[i].pos[1], piece.v[i].pos[2]});
        }
        out.idx.push_back(remap[i]);
      }
    }
  }
  // Each group's cells one after the other, per level.
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  for (size_t gi = 0; gi < cache.groups.size(); ++gi) {
    BatchGroup& g = cache.groups[gi];
    g.ranges.resize(building[gi].size());
    for (int level = 0; level < g.details; ++level) {
      v.clear();
      idx.clear();
      size_t ri = 0;
      for (auto& [place, c] : building[gi]) {
        BatchRange& range = g.ranges[ri++];
        range.localBounds = c.bounds;
        const Building& part = c.level[size_t(level)];
        range.first[level] = GLint(idx.size());
        range.count[level] = GLsizei(part.idx.size());
        uint32_t base = uint32_t(v.size());
        v.insert(v.end(), part.v.begin(), part.v.end());
        for (uint32_t i : part.idx) idx.push_back(base + i);
      }
      upload(g.gpu[level], v, idx, false);
    }
  }
  cache.pieces = int(members.size());
}

}  // namespace sk
