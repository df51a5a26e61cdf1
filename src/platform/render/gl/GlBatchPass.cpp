// Batch pass: the pieces under each static batch root merged into one mesh per material kind,
// rebuilt only when a member changed; members seen changing on their own draw alone.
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
  for (auto& [b, all] : out.batchMembers) {
    BatchCache& cache = batches[b];
    cache.lastUsed = frame;
    std::vector<MeshRenderer*> members;
    std::vector<BatchEntry> entries;
    members.reserve(all.size());
    entries.reserve(all.size());
    for (MeshRenderer* r : all) {
      if (cache.volatiles.count(r)) continue;
      members.push_back(r);
      entries.push_back(entryOf(r, *b));
    }
    if (entries != cache.entries || b->revision() != cache.revision) {
      // After the first build, whatever changed on its own (not through markDirty) goes volatile.
      if (!cache.entries.empty() && b->revision() == cache.revision) {
        std::unordered_map<const MeshRenderer*, const BatchEntry*> before;
        for (const BatchEntry& e : cache.entries) before[e.renderer] = &e;
        for (const BatchEntry& e : entries) {
          auto it = before.find(e.renderer);
          if (it == before.end() || !(*it->second == e)) cache.volatiles.insert(e.renderer);
          if (it != before.end()) before.erase(it);
        }
        for (auto& [r, e] : before) cache.volatiles.insert(r);  // switched off: comes back alone
        size_t k = 0;
        for (size_t i = 0; i < members.size(); ++i)
          if (!cache.volatiles.count(members[i])) {
            members[k] = members[i];
            entries[k++] = entries[i];
          }
        members.resize(k);
        entries.resize(k);
      }
      if (entries != cache.entries || b->revision() != cache.revision) {
        ++stats.batchRebuilds;
        rebuildBatch(*b, cache, members);
        cache.entries = std::move(entries);
        cache.revision = b->revision();
      }
    }
    for (MeshRenderer* r : all)
      if (cache.volatiles.count(r)) {
        const Material& m = *r->materialPtr();
        addAlone(*r, *r->localMesh(), m, texture(m.texture), out);
      }
    Mat4 rootWorld = worldMatrix(b->transform());
    for (BatchGroup& g : cache.groups) {
      DrawItem it;
      it.gpu = &g.gpu;
      it.world = rootWorld;
      it.bounds = transformBounds(g.localBounds, rootWorld);
      it.material = &g.material;
      const Texture& tex = texture(g.material.texture);
      it.texture = tex.id;
      it.layer = g.key.layer;
      it.variant = variantOf(g.material, !g.material.texture.empty(), false) | (g.emissive ? uint32_t(kVertexEmission) : 0u);
      it.mirrored = rootWorld.determinant3() < 0;
      it.texST = g.key.texST;
      out.opaque.push_back(it);
    }
    stats.batchedPieces += cache.pieces;
  }
  // Batches whose root went away.
  for (auto it = batches.begin(); it != batches.end();) {
    if (it->second.lastUsed != frame) {
      for (auto& g : it->second.groups) freeMesh(g.gpu);
      it = batches.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::Impl::rebuildBatch(const StaticBatch& b, BatchCache& cache, std::vector<MeshRenderer*>& members) {
  for (auto& g : cache.groups) freeMesh(g.gpu);
  cache.groups.clear();
  Mat4 rootInv = worldMatrix(b.transform()).inverseAffine();
  struct Building {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
  };
  std::vector<Building> building;
  for (MeshRenderer* r : members) {
    const Mesh* mesh = r->localMesh();
    const Material& m = *r->materialPtr();
    BatchGroupKey key{m.texture, m.shininess, m.unlit || m.getFloat("_Unlit", 0) > 0.5f, m.doubleSided,
                      m.getColor("_MainTex_ST", Color{1, 1, 0, 0}), r->gameObject().layer};
    size_t gi = 0;
    while (gi < cache.groups.size() && !(cache.groups[gi].key == key)) ++gi;
    if (gi == cache.groups.size()) {
      BatchGroup g;
      g.key = key;
      g.material = m;
      g.material.color = {1, 1, 1, 1};
      g.material.emission = {0, 0, 0, 1};
      cache.groups.push_back(std::move(g));
      building.emplace_back();
    }
    if (m.emission.r + m.emission.g + m.emission.b > 0) cache.groups[gi].emissive = true;
    Mat4 rel = rootInv * worldMatrix(r->transform());
    bool mirrored = rel.determinant3() < 0;
    auto nm = normalMatrix(rel);
    Building& out = building[gi];
    uint32_t base = uint32_t(out.v.size());
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
      Vec3 p = rel.transformPoint(mesh->vertices[i]);
      Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3::up();
      Vec3 wn = Vec3{nm[0] * n.x + nm[3] * n.y + nm[6] * n.z, nm[1] * n.x + nm[4] * n.y + nm[7] * n.z,
                     nm[2] * n.x + nm[5] * n.y + nm[8] * n.z}
                    .normalized();
      Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2{};
      Color c = i < mesh->colors.size() ? mesh->colors[i] : Color{};
      c = {c.r * m.color.r, c.g * m.color.g, c.b * m.color.b, c.a * m.color.a};
      out.v.push_back({{p.x, p.y, p.z}, {wn.x, wn.y, wn.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a},
                       {m.emission.r, m.emission.g, m.emission.b}});
      cache.groups[gi].localBounds.encapsulate(p);
    }
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
      out.idx.push_back(base + mesh->indices[i]);
      out.idx.push_back(base + mesh->indices[i + (mirrored ? 2 : 1)]);
      out.idx.push_back(base + mesh->indices[i + (mirrored ? 1 : 2)]);
    }
  }
  for (size_t gi = 0; gi < cache.groups.size(); ++gi) upload(cache.groups[gi].gpu, building[gi].v, building[gi].idx, false);
  cache.pieces = int(members.size());
}

}  // namespace sk
