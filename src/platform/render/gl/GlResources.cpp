// What the renderer keeps on the GPU (meshes, textures, font atlases) and the GL state it
// tracks to skip redundant changes.
#include <algorithm>
#include <cmath>
#include <cstddef>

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

void GlRenderer::Impl::makeVao(GpuMesh& g) {
  gl::GenVertexArrays(1, &g.vao);
  gl::GenBuffers(1, &g.vbo);
  gl::GenBuffers(1, &g.ibo);
  bindVao(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  auto attr = [](GLuint i, GLint n, size_t off) {
    gl::EnableVertexAttribArray(i);
    gl::VertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(off));
  };
  attr(0, 3, offsetof(Vertex, pos));
  attr(1, 3, offsetof(Vertex, normal));
  attr(2, 2, offsetof(Vertex, uv));
  attr(3, 4, offsetof(Vertex, color));
  attr(4, 3, offsetof(Vertex, emission));
}

void GlRenderer::Impl::upload(GpuMesh& g, const std::vector<Vertex>& v, const std::vector<uint32_t>& idx, bool stream) {
  if (!g.vao) makeVao(g);
  bindVao(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  size_t vb = v.size() * sizeof(Vertex), ib = idx.size() * sizeof(uint32_t);
  GLenum usage = stream ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  if (stream || vb > g.vboBytes) {
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb), v.data(), usage);
    g.vboBytes = vb;
  } else {
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), v.data());
  }
  if (stream || ib > g.iboBytes) {
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib), idx.data(), usage);
    g.iboBytes = ib;
  } else {
    gl::BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), idx.data());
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
    toVertices(m, scratch);
    upload(g, scratch, m.indices, false);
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
  Image flipped = img;
  flipped.flipRows();  // GL's first row is the bottom one
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ++stats.textureUploads;
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.rgba.data());
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mips) {
    gl::GenerateMipmap(GL_TEXTURE_2D);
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
  // Free GPU copies nothing drew for a while (dented meshes of vehicles long gone).
  if (frame % 120 == 0) {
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
