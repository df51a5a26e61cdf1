// What the renderer keeps on the GPU (meshes, textures, font atlases) and the GL state it
// tracks to skip redundant changes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

// ---- GL state ----

void GlRenderer::Impl::setBlend(int mode) {
  if (mode == curBlend) return;
  curBlend = mode;
  if (mode == 0) {
    gl::Disable(GL_BLEND);
    return;
  }
  gl::Enable(GL_BLEND);
  if (mode == 1) gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  else gl::BlendFunc(GL_ONE, GL_ONE);
}

void GlRenderer::Impl::setCull(bool on) {
  if (int(on) == curCull) return;
  curCull = on;
  if (on) gl::Enable(GL_CULL_FACE);
  else gl::Disable(GL_CULL_FACE);
}

void GlRenderer::Impl::setFront(bool mirrored) {
  if (int(mirrored) == curFront) return;
  curFront = mirrored;
  gl::FrontFace(mirrored ? GL_CW : GL_CCW);
}

void GlRenderer::Impl::setDepthWrite(bool on) {
  if (int(on) == curDepthWrite) return;
  curDepthWrite = on;
  gl::DepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlRenderer::Impl::bindTexture(GLuint t) {
  if (t == curTexture) return;
  curTexture = t;
  gl::BindTexture(GL_TEXTURE_2D, t);
}

void GlRenderer::Impl::bindVao(GLuint v) {
  if (v == curVao) return;
  curVao = v;
  gl::BindVertexArray(v);
}

// ---- meshes ----

namespace glr {

uint16_t halfOf(float f) {
  uint32_t x = 0;
  std::memcpy(&x, &f, sizeof x);
  uint32_t sign = x >> 16 & 0x8000u, bits = x >> 23 & 0xffu, mant = x & 0x7fffffu;
  if (bits == 0xff) return uint16_t(sign | 0x7c00u | (mant ? 0x200u : 0u));  // infinity, NaN
  int exp = int(bits) - 127 + 15;
  if (exp >= 31) return uint16_t(sign | 0x7c00u);  // too large: infinity
  // Keep the top bits of the mantissa (fewer below the normal range), rounded to even.
  int shift = 13;
  uint32_t base = uint32_t(exp) << 10;
  if (exp <= 0) {
    if (exp < -10) return uint16_t(sign);
    mant |= 0x800000u;
    shift = 14 - exp;
    base = 0;
  }
  uint32_t h = base | mant >> shift, rest = mant & ((1u << shift) - 1), half = 1u << (shift - 1);
  if (rest > half || (rest == half && (h & 1u))) ++h;  // a carry into the exponent is right too
  return uint16_t(sign | h);
}

void packVertices(const std::vector<Vertex>& v, std::vector<PackedVertex>& out) {
  out.resize(v.size());
  auto snorm10 = [](float f) { return uint32_t(std::lround(std::clamp(f, -1.f, 1.f) * 511.f)) & 0x3ffu; };
  for (size_t i = 0; i < v.size(); ++i) {
    const Vertex& a = v[i];
    PackedVertex& b = out[i];
    std::copy(a.pos, a.pos + 3, b.pos);
    std::copy(a.uv, a.uv + 2, b.uv);
    float n[3] = {a.normal[0], a.normal[1], a.normal[2]};
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 1) {
      for (float& c : n) c /= len;  // the shaders normalise it anyway
    }
    b.normal = snorm10(n[0]) | snorm10(n[1]) << 10 | snorm10(n[2]) << 20;
    for (int c = 0; c < 4; ++c) b.color[c] = halfOf(a.color[c]);
    for (int c = 0; c < 3; ++c) b.emission[c] = halfOf(a.emission[c]);
    b.emission[3] = 0;
  }
}

}  // namespace glr

void GlRenderer::Impl::makeVao(GpuMesh& g) {
  gl::GenVertexArrays(1, &g.vao);
  gl::GenBuffers(1, &g.vbo);
  gl::GenBuffers(1, &g.ibo);
  bindVao(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  // One layout for every mesh, streams too: a software driver builds its vertex fetch per
  // layout and program.
  auto attr = [](GLuint i, GLint n, GLenum type, bool normalized, size_t off) {
    gl::EnableVertexAttribArray(i);
    gl::VertexAttribPointer(i, n, type, normalized ? GL_TRUE : GL_FALSE, GLsizei(sizeof(PackedVertex)),
                            reinterpret_cast<const void*>(off));
  };
  attr(0, 3, GL_FLOAT, false, offsetof(PackedVertex, pos));
  attr(1, 4, GL_INT_2_10_10_10_REV, true, offsetof(PackedVertex, normal));
  attr(2, 2, GL_FLOAT, false, offsetof(PackedVertex, uv));
  attr(3, 4, GL_HALF_FLOAT, false, offsetof(PackedVertex, color));
  attr(4, 4, GL_HALF_FLOAT, false, offsetof(PackedVertex, emission));
}

void GlRenderer::Impl::upload(GpuMesh& g, const std::vector<Vertex>& v, const std::vector<uint32_t>& idx, bool stream) {
  if (!g.vao) makeVao(g);
  bindVao(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // What the GPU is given is made here and let go after: a copy kept for the largest mesh so
  // far would stay for the whole run.
  std::vector<PackedVertex> packed;
  std::vector<uint16_t> shortIdx;
  packVertices(v, packed);
  const void* vdata = packed.data();
  size_t vb = packed.size() * sizeof(PackedVertex);
  const void* idata = idx.data();
  size_t ib = idx.size() * sizeof(uint32_t);
  g.indexType = GL_UNSIGNED_INT;
  g.indexSize = sizeof(uint32_t);
  if (v.size() <= 65536) {
    shortIdx.assign(idx.begin(), idx.end());
    idata = shortIdx.data();
    ib = shortIdx.size() * sizeof(uint16_t);
    g.indexType = GL_UNSIGNED_SHORT;
    g.indexSize = sizeof(uint16_t);
  }
  GLenum usage = stream ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  if (stream || vb > g.vboBytes) {
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb), vdata, usage);
    g.vboBytes = vb;
  } else {
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), vdata);
  }
  if (stream || ib > g.iboBytes) {
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib), idata, usage);
    g.iboBytes = ib;
  } else {
    gl::BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), idata);
  }
  g.indexCount = GLsizei(idx.size());
  ++stats.uploads;
  stats.uploadBytes += long(vb + ib);
  // Streams are particles and flares: small quads, drawn per pixel anyway.
  g.maxEdge = 0;
  if (!stream)
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const float *a = v[idx[i]].pos, *b = v[idx[i + 1]].pos, *c = v[idx[i + 2]].pos;
      auto d2 = [](const float* p, const float* q) {
        return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
      };
      g.maxEdge = std::max({g.maxEdge, d2(a, b), d2(b, c), d2(c, a)});
    }
  g.maxEdge = std::sqrt(g.maxEdge);
}

void GlRenderer::Impl::toVertices(const Mesh& m, std::vector<Vertex>& out) {
  out.resize(m.vertices.size());
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    Vertex& v = out[i];
    Vec3 p = m.vertices[i];
    Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3::up();
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
    Color c = i < m.colors.size() ? m.colors[i] : Color{};
    v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}, {0, 0, 0}};
  }
}

GlRenderer::Impl::GpuMesh* GlRenderer::Impl::gpuMesh(const Mesh& m) {
  GpuMesh& g = meshes[m.id()];
  g.lastUsed = frame;
  if (g.revision != m.revision()) {
    std::vector<Vertex> v;
    toVertices(m, v);
    upload(g, v, m.indices, false);
    g.revision = m.revision();
  }
  return &g;
}

void GlRenderer::Impl::freeMesh(GpuMesh& g) {
  if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
  if (g.vbo) gl::DeleteBuffers(1, &g.vbo);
  if (g.ibo) gl::DeleteBuffers(1, &g.ibo);
  if (curVao == g.vao) curVao = ~0u;
  g = GpuMesh{};
}

// ---- textures ----

GlRenderer::Impl::Texture GlRenderer::Impl::makeTexture(const Image& img, bool mips) {
  Texture t;
  gl::GenTextures(1, &t.id);
  bindTexture(t.id);
  Image level = img;
  level.flipRows();  // GL's first row is the bottom one
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ++stats.textureUploads;
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.rgba.data());
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mips) {
    // The smaller levels are made here rather than by glGenerateMipmap: a software driver
    // builds and keeps shader programs of its own to make them.
    for (int l = 1; level.width > 1 || level.height > 1; ++l) {
      level = level.halved();
      gl::TexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.rgba.data());
    }
    // Nearest mip level: trilinear costs a software rasteriser dearly and looks the same here.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  } else {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  t.hasAlpha = img.hasAlpha();
  t.width = img.width;
  t.height = img.height;
  return t;
}

const GlRenderer::Impl::Texture& GlRenderer::Impl::texture(const std::string& name) {
  if (name.empty()) return white;
  if (Sprite::isRuntimeTexture(name)) return runtimeTexture(name);
  auto it = textures.find(name);
  if (it != textures.end()) return it->second;
  std::string path = name[0] == '/' ? name : files::join(files::join(root, "textures"), name);
  Image img;
  if (name.find("..") != std::string::npos || !img.loadPng(path)) {
    if (missingTextures.insert(name).second) log::warning("texture " + name + " is missing; drawn plain");
    return textures[name] = white;
  }
  return textures[name] = makeTexture(img, true);
}

// A picture made while the game runs: uploaded once, let go when its sprite is gone.
const GlRenderer::Impl::Texture& GlRenderer::Impl::runtimeTexture(const std::string& name) {
  auto img = Sprite::runtimeImage(name);
  auto it = textures.find(name);
  if (!img) {
    if (it != textures.end()) {
      if (it->second.id != white.id) gl::DeleteTextures(1, &it->second.id);
      textures.erase(it);
    }
    return white;
  }
  if (it != textures.end()) return it->second;
  return textures[name] = makeTexture(*img, true);
}

GLuint GlRenderer::Impl::fontTexture(Font& f) {
  FontTex& t = fontTextures[&f];
  if (!t.id) {
    gl::GenTextures(1, &t.id);
    bindTexture(t.id);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  if (t.revision != f.atlasRevision()) {
    bindTexture(t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ++stats.textureUploads;
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, f.atlasSize(), f.atlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE, f.atlas().data());
    t.revision = f.atlasRevision();
  }
  return t.id;
}

// ---- end of frame ----

void GlRenderer::Impl::endFrame() {
  if (frame - lastBuild > kCompilerIdleFrames) releaseCompiler();
  // Free GPU copies nothing drew for a while (dented meshes of vehicles long gone); not while
  // a kept still picture stands in for the draws.
  if (frame % 120 == 0 && still.lastUsed != frame) {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.lastUsed > kEvictFrames) {
        freeMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }
  // A still picture nobody copied for a second: the camera moves on (a ride after the menu).
  if (still.fbo && frame - still.lastUsed > kStillKeptFrames) freeStill();
  setDepthWrite(true);
}

}  // namespace sk
