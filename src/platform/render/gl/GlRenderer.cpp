#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Light.h"
#include "platform/render/LiveList.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gl/GlApi.h"

namespace sk {

namespace {

constexpr int kMaxLights = 8;
constexpr long kEvictFrames = 600;  // GPU copies unused this long are freed

enum Variant : uint32_t {
  kTextured = 1,
  kUnlit = 2,
  kSdf = 4,
  kFill = 8,
  kCutoff = 16,
  kReflect = 32,
  kDoubleSided = 64,
  kAdditive = 128,
};

struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];
  float color[4];
  float emission[3];
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint64_t revision = ~0ull;
  long lastUsed = 0;
  size_t vboBytes = 0, iboBytes = 0;
};

struct Program {
  GLuint id = 0;
  GLint viewProj = -1, model = -1, normalMat = -1, texST = -1, color = -1, emission = -1, shininess = -1,
        height = -1, cutoff = -1, reflect = -1, tex = -1, camPos = -1, ambient = -1, fogColor = -1, fog = -1,
        skyTop = -1, skyHorizon = -1, numLights = -1, lightPos = -1, lightColor = -1, lightDir = -1;
  long cameraSerial = -1;
  uint64_t lightKey = ~0ull;
};

struct Texture {
  GLuint id = 0;
  bool hasAlpha = false;
  int width = 0, height = 0;
};

struct Plane {
  Vec3 n;
  float d;
};

struct Frustum {
  Plane p[6];
  bool visible(const Bounds& b) const {
    if (b.empty) return false;
    for (const Plane& pl : p) {
      Vec3 v{pl.n.x >= 0 ? b.max.x : b.min.x, pl.n.y >= 0 ? b.max.y : b.min.y, pl.n.z >= 0 ? b.max.z : b.min.z};
      if (dot(pl.n, v) + pl.d < 0) return false;
    }
    return true;
  }
};

Frustum frustumOf(const Mat4& vp) {
  Frustum f;
  auto row = [&](int r) { return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  std::array<float, 4> planes[6];
  for (int i = 0; i < 4; ++i) {
    planes[0][size_t(i)] = r3[size_t(i)] + r0[size_t(i)];
    planes[1][size_t(i)] = r3[size_t(i)] - r0[size_t(i)];
    planes[2][size_t(i)] = r3[size_t(i)] + r1[size_t(i)];
    planes[3][size_t(i)] = r3[size_t(i)] - r1[size_t(i)];
    planes[4][size_t(i)] = r3[size_t(i)] + r2[size_t(i)];
    planes[5][size_t(i)] = r3[size_t(i)] - r2[size_t(i)];
  }
  for (int i = 0; i < 6; ++i) {
    Vec3 n{planes[i][0], planes[i][1], planes[i][2]};
    float len = std::max(n.length(), 1e-9f);
    f.p[i] = {n / len, planes[i][3] / len};
  }
  return f;
}

Bounds transformBounds(const Bounds& b, const Mat4& w) {
  Bounds out;
  if (b.empty) return out;
  Vec3 c = w.transformPoint(b.center()), e = b.extents();
  Vec3 we{std::fabs(w.at(0, 0)) * e.x + std::fabs(w.at(0, 1)) * e.y + std::fabs(w.at(0, 2)) * e.z,
          std::fabs(w.at(1, 0)) * e.x + std::fabs(w.at(1, 1)) * e.y + std::fabs(w.at(1, 2)) * e.z,
          std::fabs(w.at(2, 0)) * e.x + std::fabs(w.at(2, 1)) * e.y + std::fabs(w.at(2, 2)) * e.z};
  out.encapsulate(c - we);
  out.encapsulate(c + we);
  return out;
}

// Inverse transpose of the upper 3x3, for normals under non-uniform scale.
std::array<float, 9> normalMatrix(const Mat4& m) {
  Mat4 inv = m.inverseAffine();
  std::array<float, 9> n{};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) n[size_t(c * 3 + r)] = inv.at(c, r);
  return n;
}

uint64_t hashMix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}
uint64_t hashFloat(uint64_t h, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return hashMix(h, u);
}
uint64_t hashColor(uint64_t h, Color c) { return hashFloat(hashFloat(hashFloat(hashFloat(h, c.r), c.g), c.b), c.a); }

uint64_t materialHash(const Material& m) {
  uint64_t h = std::hash<std::string>{}(m.texture);
  h = hashColor(h, m.color);
  h = hashColor(h, m.emission);
  h = hashFloat(h, m.shininess);
  h = hashMix(h, uint64_t(m.blend) | (uint64_t(m.doubleSided) << 8) | (uint64_t(m.unlit) << 9));
  for (auto& [k, v] : m.floats()) h = hashFloat(hashMix(h, std::hash<std::string>{}(k)), v);
  for (auto& [k, v] : m.colors()) h = hashColor(hashMix(h, std::hash<std::string>{}(k)), v);
  return h;
}

// One thing to draw with the mesh pipeline.
struct DrawItem {
  GpuMesh* gpu = nullptr;
  const Mesh* mesh = nullptr;  // to upload when gpu is stale
  Mat4 world;
  Bounds bounds;
  const Material* material = nullptr;
  GLuint texture = 0;
  bool textureAlpha = false;
  uint32_t variant = 0;
  int layer = 0;
  bool blended = false;
  bool additive = false;
  bool mirrored = false;
  bool noCull = false;
  bool noDepthWrite = false;
  int queue = 0, order = 0;
  float sortDepth = 0;
  Color color{1, 1, 1, 1};
  Color emission{0, 0, 0, 1};
  Color texST{1, 1, 0, 0};
};

struct BatchGroupKey {
  std::string texture;
  float shininess;
  bool unlit, doubleSided;
  Color texST;
  int layer;
  bool operator==(const BatchGroupKey& o) const {
    return texture == o.texture && shininess == o.shininess && unlit == o.unlit && doubleSided == o.doubleSided &&
           texST == o.texST && layer == o.layer;
  }
};

struct BatchGroup {
  BatchGroupKey key;
  GpuMesh gpu;
  Bounds localBounds;
  Material material;  // carries shininess, texture, flags; colours are in the vertices
};

struct BatchEntry {
  const MeshRenderer* renderer;  // identity only: never followed
  uint64_t mesh, material, place;
  bool operator==(const BatchEntry&) const = default;
};

struct BatchCache {
  uint64_t revision = 0;
  std::vector<BatchEntry> entries;
  std::vector<BatchGroup> groups;
  // Members seen changing (a spinning reel, a flashing lamp, a part switched on and off): drawn
  // on their own from then on, so the rest of the batch is not rebuilt every frame.
  std::unordered_set<const MeshRenderer*> volatiles;
  long lastUsed = 0;
  int pieces = 0;
};

}  // namespace

struct GlRenderer::Impl {
  std::string root;
  bool gles = true;
  int width = 1280, height = 720;
  long frame = 0;
  long cameraSerial = 0;
  RenderStats stats;
  std::string vertSrc, fragSrc;
  std::unordered_map<uint32_t, Program> programs;
  GLuint skyProgram = 0;
  GLint skyInvVP = -1, skyTop = -1, skyHorizon = -1, skySunDir = -1, skySunColor = -1;
  GLuint emptyVao = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<std::string, Texture> textures;
  std::unordered_set<std::string> missingTextures;
  Texture white, glow;
  struct FontTex {
    GLuint id = 0;
    uint64_t revision = 0;
  };
  std::unordered_map<const Font*, FontTex> fontTextures;
  std::unordered_map<const StaticBatch*, BatchCache> batches;
  GpuMesh stream;  // particles and flares, rebuilt each draw
  std::vector<Vertex> scratch;
  std::vector<uint32_t> scratchIdx;

  // Per-frame light data.
  struct LightInfo {
    const Light* light;
    LightType type;
    Vec3 pos, dir;
    Color color;
    float range, cosHalf;
    int mask;
  };
  std::vector<LightInfo> lights;
  Color ambient{0.4f, 0.4f, 0.45f, 1};
  RenderSettings* settings = nullptr;
  Color skyTopC{0.35f, 0.55f, 0.85f, 1}, skyHorizonC{0.7f, 0.8f, 0.9f, 1};

  // Current GL state, to skip redundant changes.
  GLuint curProgram = 0, curTexture = ~0u, curVao = ~0u;
  int curBlend = -1, curCull = -1, curDepthWrite = -1, curFront = -1;

  // Camera state.
  Mat4 viewProj;
  Vec3 camPos, camRight, camUp, camForward;
  bool camOrtho = false;

  std::string header() const {
    return gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
  }

  GLuint compile(GLenum type, const std::string& src, std::string& err) {
    GLuint s = gl::CreateShader(type);
    const char* p = src.c_str();
    gl::ShaderSource(s, 1, &p, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buf[2048] = {};
      gl::GetShaderInfoLog(s, sizeof buf, nullptr, buf);
      err = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + buf;
      gl::DeleteShader(s);
      return 0;
    }
    return s;
  }

  GLuint link(const std::string& vs, const std::string& fs, std::string& err) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, err);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) {
      gl::DeleteShader(v);
      return 0;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[2048] = {};
      gl::GetProgramInfoLog(p, sizeof buf, nullptr, buf);
      err = std::string("shader link: ") + buf;
      gl::DeleteProgram(p);
      return 0;
    }
    return p;
  }

  Program* program(uint32_t variant) {
    auto it = programs.find(variant);
    if (it != programs.end()) return it->second.id ? &it->second : nullptr;
    std::string defs;
    if (variant & kTextured) defs += "#define TEXTURED 1\n";
    if (variant & kUnlit) defs += "#define UNLIT 1\n";
    if (variant & kSdf) defs += "#define SDF 1\n";
    if (variant & kFill) defs += "#define FILL 1\n";
    if (variant & kCutoff) defs += "#define CUTOFF 1\n";
    if (variant & kReflect) defs += "#define REFLECT 1\n";
    if (variant & kDoubleSided) defs += "#define DOUBLE_SIDED 1\n";
    if (variant & kAdditive) defs += "#define ADDITIVE 1\n";
    std::string err;
    Program p;
    p.id = link(header() + defs + vertSrc, header() + defs + fragSrc, err);
    if (!p.id) {
      log::error("renderer: " + err);
      programs[variant] = p;
      return nullptr;
    }
    auto u = [&](const char* n) { return gl::GetUniformLocation(p.id, n); };
    p.viewProj = u("u_viewProj");
    p.model = u("u_model");
    p.normalMat = u("u_normalMat");
    p.texST = u("u_texST");
    p.color = u("u_color");
    p.emission = u("u_emission");
    p.shininess = u("u_shininess");
    p.height = u("u_height");
    p.cutoff = u("u_cutoff");
    p.reflect = u("u_reflect");
    p.tex = u("u_tex");
    p.camPos = u("u_camPos");
    p.ambient = u("u_ambient");
    p.fogColor = u("u_fogColor");
    p.fog = u("u_fog");
    p.skyTop = u("u_skyTop");
    p.skyHorizon = u("u_skyHorizon");
    p.numLights = u("u_numLights");
    p.lightPos = u("u_lightPos[0]");
    p.lightColor = u("u_lightColor[0]");
    p.lightDir = u("u_lightDir[0]");
    gl::UseProgram(p.id);
    gl::Uniform1i(p.tex, 0);
    curProgram = p.id;
    return &(programs[variant] = p);
  }

  void useProgram(Program& p) {
    if (curProgram != p.id) {
      gl::UseProgram(p.id);
      curProgram = p.id;
    }
    if (p.cameraSerial != cameraSerial) {
      p.cameraSerial = cameraSerial;
      gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.data());
      gl::Uniform3f(p.camPos, camPos.x, camPos.y, camPos.z);
      gl::Uniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
      bool fog = settings && settings->fog && !camOrtho;
      Color fc = settings ? settings->fogColor : Color{};
      gl::Uniform3f(p.fogColor, fc.r, fc.g, fc.b);
      float mode = 0;
      if (fog) mode = 1.f + float(int(settings->fogModeValue()));
      gl::Uniform4f(p.fog, mode, settings ? settings->fogDensity : 0, settings ? settings->fogStart : 0,
                    settings ? settings->fogEnd : 1);
      gl::Uniform3f(p.skyTop, skyTopC.r, skyTopC.g, skyTopC.b);
      gl::Uniform3f(p.skyHorizon, skyHorizonC.r, skyHorizonC.g, skyHorizonC.b);
      p.lightKey = ~0ull;
    }
  }

  void setBlend(int mode) {  // 0 none, 1 alpha, 2 additive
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
  void setCull(bool on) {
    if (int(on) == curCull) return;
    curCull = on;
    if (on) gl::Enable(GL_CULL_FACE);
    else gl::Disable(GL_CULL_FACE);
  }
  void setFront(bool mirrored) {
    if (int(mirrored) == curFront) return;
    curFront = mirrored;
    gl::FrontFace(mirrored ? GL_CW : GL_CCW);
  }
  void setDepthWrite(bool on) {
    if (int(on) == curDepthWrite) return;
    curDepthWrite = on;
    gl::DepthMask(on ? GL_TRUE : GL_FALSE);
  }
  void bindTexture(GLuint t) {
    if (t == curTexture) return;
    curTexture = t;
    gl::BindTexture(GL_TEXTURE_2D, t);
  }
  void bindVao(GLuint v) {
    if (v == curVao) return;
    curVao = v;
    gl::BindVertexArray(v);
  }

  void makeVao(GpuMesh& g) {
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

  void upload(GpuMesh& g, const std::vector<Vertex>& v, const std::vector<uint32_t>& idx, bool stream) {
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
  }

  static void toVertices(const Mesh& m, std::vector<Vertex>& out) {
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

  GpuMesh* gpuMesh(const Mesh& m) {
    GpuMesh& g = meshes[m.id()];
    g.lastUsed = frame;
    if (g.revision != m.revision()) {
      toVertices(m, scratch);
      upload(g, scratch, m.indices, false);
      g.revision = m.revision();
    }
    return &g;
  }

  void freeMesh(GpuMesh& g) {
    if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
    if (g.vbo) gl::DeleteBuffers(1, &g.vbo);
    if (g.ibo) gl::DeleteBuffers(1, &g.ibo);
    if (curVao == g.vao) curVao = ~0u;
    g = GpuMesh{};
  }

  Texture makeTexture(const Image& img, bool mips) {
    Texture t;
    gl::GenTextures(1, &t.id);
    bindTexture(t.id);
    Image flipped = img;
    flipped.flipRows();  // GL's first row is the bottom one
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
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

  const Texture& texture(const std::string& name) {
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
  const Texture& runtimeTexture(const std::string& name) {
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

  GLuint fontTexture(Font& f) {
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
      gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, f.atlasSize(), f.atlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE, f.atlas().data());
      t.revision = f.atlasRevision();
    }
    return t.id;
  }

  // ---- lights ----

  void gatherLights(Engine& e) {
    lights.clear();
    for (Light* l : Light::all()) {
      if (&l->engine() != &e || !l->isActiveAndEnabled() || l->intensity <= 0) continue;
      const Transform& t = l->transform();
      LightInfo li;
      li.light = l;
      li.type = l->lightType();
      li.pos = t.position();
      li.dir = t.forward().normalized();
      li.color = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
      li.range = std::max(l->range, 0.01f);
      li.cosHalf = std::cos(std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f * kDeg2Rad);
      li.mask = l->cullingMask;
      lights.push_back(li);
    }
  }

  void applyLights(Program& p, const Bounds& b, int layer) {
    // Directional lights first, then the point and spot lights nearest the draw that reach it.
    int chosen[kMaxLights];
    int n = 0;
    uint64_t key = 1469598103934665603ull;
    for (size_t i = 0; i < lights.size() && n < kMaxLights; ++i) {
      const LightInfo& l = lights[i];
      if (l.type == LightType::Directional && (layer < 0 || layer > 31 || ((l.mask >> layer) & 1))) chosen[n++] = int(i);
    }
    if (n < kMaxLights) {
      Vec3 c = b.center();
      float radius = b.extents().length();
      struct Cand {
        float score;
        int index;
      };
      Cand cands[64];
      int nc = 0;
      for (size_t i = 0; i < lights.size(); ++i) {
        const LightInfo& l = lights[i];
        if (l.type == LightType::Directional) continue;
        if (!(layer < 0 || layer > 31 || ((l.mask >> layer) & 1))) continue;
        float d = distance(l.pos, c) - radius;
        if (d > l.range) continue;
        float score = std::max(d, 0.f) / l.range;
        if (nc < 64) cands[nc++] = {score, int(i)};
      }
      std::sort(cands, cands + nc, [](const Cand& a, const Cand& b2) { return a.score < b2.score; });
      for (int i = 0; i < nc && n < kMaxLights; ++i) chosen[n++] = cands[i].index;
    }
    for (int i = 0; i < n; ++i) key = hashMix(key, uint64_t(chosen[i]) + 1);
    key = hashMix(key, uint64_t(n));
    if (key == p.lightKey) return;
    p.lightKey = key;
    float pos[kMaxLights * 4] = {}, col[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {};
    for (int i = 0; i < n; ++i) {
      const LightInfo& l = lights[size_t(chosen[i])];
      if (l.type == LightType::Directional) {
        pos[i * 4 + 0] = -l.dir.x;
        pos[i * 4 + 1] = -l.dir.y;
        pos[i * 4 + 2] = -l.dir.z;
        pos[i * 4 + 3] = 0;
      } else {
        pos[i * 4 + 0] = l.pos.x;
        pos[i * 4 + 1] = l.pos.y;
        pos[i * 4 + 2] = l.pos.z;
        pos[i * 4 + 3] = l.type == LightType::Spot ? 2.f : 1.f;
      }
      col[i * 4 + 0] = l.color.r;
      col[i * 4 + 1] = l.color.g;
      col[i * 4 + 2] = l.color.b;
      col[i * 4 + 3] = l.range;
      dir[i * 4 + 0] = l.dir.x;
      dir[i * 4 + 1] = l.dir.y;
      dir[i * 4 + 2] = l.dir.z;
      dir[i * 4 + 3] = l.cosHalf;
    }
    gl::Uniform1i(p.numLights, n);
    gl::Uniform4fv(p.lightPos, kMaxLights, pos);
    gl::Uniform4fv(p.lightColor, kMaxLights, col);
    gl::Uniform4fv(p.lightDir, kMaxLights, dir);
  }

  // ---- drawing ----

  uint32_t variantOf(const Material& m, bool textured, bool additive) const {
    uint32_t v = 0;
    if (textured) v |= kTextured;
    if (m.unlit || m.getFloat("_Unlit", 0) > 0.5f) v |= kUnlit;
    if (m.hasFloat("_Height")) v |= kFill;
    if (m.hasFloat("_Cutoff")) v |= kCutoff;
    if (m.hasColor("_ReflectColor")) {
      Color r = m.getColor("_ReflectColor");
      if (r.r + r.g + r.b > 0.001f) v |= kReflect;
    }
    if (m.doubleSided) v |= kDoubleSided;
    if (additive) v |= kAdditive;
    return v;
  }

  void draw(DrawItem& it) {
    Program* p = program(it.variant);
    if (!p) return;
    if (it.mesh && it.gpu == nullptr) it.gpu = gpuMesh(*it.mesh);
    if (!it.gpu || it.gpu->indexCount == 0) return;
    useProgram(*p);
    if (!(it.variant & kUnlit)) applyLights(*p, it.bounds, it.layer);
    gl::UniformMatrix4fv(p->model, 1, GL_FALSE, it.world.data());
    auto nm = normalMatrix(it.world);
    gl::UniformMatrix3fv(p->normalMat, 1, GL_FALSE, nm.data());
    gl::Uniform4f(p->color, it.color.r, it.color.g, it.color.b, it.color.a);
    gl::Uniform3f(p->emission, it.emission.r, it.emission.g, it.emission.b);
    gl::Uniform4f(p->texST, it.texST.r, it.texST.g, it.texST.b, it.texST.a);
    if (it.material) {
      const Material& m = *it.material;
      gl::Uniform1f(p->shininess, m.shininess);
      if (it.variant & kFill) gl::Uniform1f(p->height, m.getFloat("_Height", 1));
      if (it.variant & kCutoff) gl::Uniform1f(p->cutoff, m.getFloat("_Cutoff", 0.5f));
      if (it.variant & kReflect) {
        Color r = m.getColor("_ReflectColor");
        gl::Uniform3f(p->reflect, r.r, r.g, r.b);
      }
    } else {
      gl::Uniform1f(p->shininess, 0);
    }
    bindTexture(it.texture ? it.texture : white.id);
    setBlend(it.additive ? 2 : (it.blended ? 1 : 0));
    setDepthWrite(!it.blended && !it.noDepthWrite);
    setCull(!it.noCull && !(it.variant & kDoubleSided));
    setFront(it.mirrored);
    bindVao(it.gpu->vao);
    gl::DrawElements(GL_TRIANGLES, it.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += it.gpu->indexCount / 3;
  }

  void drawSky(const Mat4& vp) {
    Mat4 inv = vp.inverse();
    gl::UseProgram(skyProgram);
    curProgram = skyProgram;
    gl::UniformMatrix4fv(skyInvVP, 1, GL_FALSE, inv.data());
    gl::Uniform3f(skyTop, skyTopC.r, skyTopC.g, skyTopC.b);
    gl::Uniform3f(skyHorizon, skyHorizonC.r, skyHorizonC.g, skyHorizonC.b);
    // The brightest directional light is the sun.
    const LightInfo* sun = nullptr;
    for (auto& l : lights)
      if (l.type == LightType::Directional && (!sun || l.color.r + l.color.g + l.color.b > sun->color.r + sun->color.g + sun->color.b))
        sun = &l;
    Vec3 sd = sun ? -sun->dir : Vec3{0, 1, 0};
    Color sc = sun && sd.y > -0.05f ? sun->color : Color{0, 0, 0, 1};
    gl::Uniform3f(skySunDir, sd.x, sd.y, sd.z);
    gl::Uniform3f(skySunColor, sc.r * 0.8f, sc.g * 0.75f, sc.b * 0.6f);
    setBlend(0);
    setDepthWrite(false);
    setCull(false);
    gl::DepthFunc(GL_LEQUAL);
    bindVao(emptyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::DepthFunc(GL_LESS);
    ++stats.drawCalls;
  }

  // ---- static batches ----

  static uint64_t chainRevision(const Transform& t, const Transform& root) {
    uint64_t h = 0;
    for (const Transform* p = &t; p && p != &root; p = p->parent()) h = hashMix(h, p->revision());
    return h;
  }

  static bool batchable(MeshRenderer& r, const Material& m, const Texture& tex) {
    if (r.hasEditableMesh()) return false;
    if (m.isBlended(tex.hasAlpha) || m.isAdditive()) return false;
    if (m.hasFloat("_Height") || m.hasFloat("_Cutoff")) return false;
    if (m.hasColor("_ReflectColor")) return false;
    return true;
  }

  void rebuildBatch(const StaticBatch& b, BatchCache& cache, std::vector<MeshRenderer*>& members) {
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
};

GlRenderer::GlRenderer(std::string contentRoot, bool gles) : d_(std::make_unique<Impl>()) {
  d_->root = std::move(contentRoot);
  d_->gles = gles;
}

GlRenderer::~GlRenderer() {
  if (!gl::loaded()) return;
  for (auto& [id, g] : d_->meshes) d_->freeMesh(g);
  for (auto& [b, c] : d_->batches)
    for (auto& g : c.groups) d_->freeMesh(g.gpu);
  d_->freeMesh(d_->stream);
  for (auto& [n, t] : d_->textures)
    if (t.id && t.id != d_->white.id) gl::DeleteTextures(1, &t.id);
  for (auto& [f, t] : d_->fontTextures) gl::DeleteTextures(1, &t.id);
  if (d_->white.id) gl::DeleteTextures(1, &d_->white.id);
  if (d_->glow.id) gl::DeleteTextures(1, &d_->glow.id);
  for (auto& [v, p] : d_->programs)
    if (p.id) gl::DeleteProgram(p.id);
  if (d_->skyProgram) gl::DeleteProgram(d_->skyProgram);
  if (d_->emptyVao) gl::DeleteVertexArrays(1, &d_->emptyVao);
}

bool GlRenderer::init(std::string& err) {
  if (!gl::loaded()) {
    err = "GL functions are not loaded";
    return false;
  }
  auto readShader = [&](const char* name, std::string& out) {
    std::string path = files::join(files::join(d_->root, "shaders"), name);
    // Shaders are the engine's own: a fixture content folder without them uses the built-in ones.
    if (!files::exists(path)) path = files::join(files::join(files::shippedContentDir(), "shaders"), name);
    auto text = files::read(path);
    if (!text) {
      err = "cannot read the shader " + path;
      return false;
    }
    out = *text;
    return true;
  };
  std::string skyV, skyF;
  if (!readShader("forward.vert", d_->vertSrc) || !readShader("forward.frag", d_->fragSrc) ||
      !readShader("sky.vert", skyV) || !readShader("sky.frag", skyF))
    return false;
  d_->skyProgram = d_->link(d_->header() + skyV, d_->header() + skyF, err);
  if (!d_->skyProgram) return false;
  d_->skyInvVP = gl::GetUniformLocation(d_->skyProgram, "u_invViewProj");
  d_->skyTop = gl::GetUniformLocation(d_->skyProgram, "u_skyTop");
  d_->skyHorizon = gl::GetUniformLocation(d_->skyProgram, "u_skyHorizon");
  d_->skySunDir = gl::GetUniformLocation(d_->skyProgram, "u_sunDir");
  d_->skySunColor = gl::GetUniformLocation(d_->skyProgram, "u_sunColor");
  // The plain variant must build, or nothing will draw.
  if (!d_->program(0)) {
    err = "the forward shader does not compile (see the log)";
    return false;
  }
  d_->program(kUnlit | kTextured);
  gl::GenVertexArrays(1, &d_->emptyVao);

  Image w;
  w.width = w.height = 1;
  w.rgba = {255, 255, 255, 255};
  d_->white = d_->makeTexture(w, false);
  // A soft round spot for particles and flares.
  Image g;
  g.width = g.height = 64;
  g.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = (float(x) + 0.5f) / 32.f - 1, dy = (float(y) + 0.5f) / 32.f - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp(1 - r, 0.f, 1.f);
      a = a * a * (3 - 2 * a);
      uint8_t* p = &g.rgba[size_t(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(a * 255);
    }
  d_->glow = d_->makeTexture(g, true);

  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  return true;
}

void GlRenderer::setViewport(int w, int h) {
  d_->width = std::max(1, w);
  d_->height = std::max(1, h);
}

const RenderStats& GlRenderer::stats() const { return d_->stats; }

void GlRenderer::render(Engine& e) {
  if (skipping_) return;
  Impl& d = *d_;
  ++d.frame;
  d.stats = RenderStats{};
  gl::Viewport(0, 0, d.width, d.height);
  d.curTexture = ~0u;
  d.curVao = ~0u;
  d.curProgram = 0;
  d.curBlend = d.curCull = d.curDepthWrite = d.curFront = -1;
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);

  d.settings = RenderSettings::active(e);
  d.ambient = d.settings ? d.settings->ambientColor : Color{0.4f, 0.4f, 0.45f, 1};
  if (d.settings) {
    d.skyTopC = d.settings->skyTopColor();
    d.skyHorizonC = d.settings->skyHorizon();
  } else {
    d.skyTopC = {0.35f, 0.55f, 0.85f, 1};
    d.skyHorizonC = {0.7f, 0.8f, 0.9f, 1};
  }
  d.gatherLights(e);

  // World-space draw items, shared by the cameras.
  std::vector<DrawItem> opaque, blended;
  std::unordered_map<const StaticBatch*, std::vector<MeshRenderer*>> batchMembers;
  auto drawAlone = [&](MeshRenderer* r, const Mesh* mesh, const Material& m, const Texture& tex) {
    DrawItem it;
    it.mesh = mesh;
    it.world = worldMatrix(r->transform());
    it.bounds = transformBounds(mesh->bounds(), it.world);
    it.material = &m;
    it.texture = tex.id;
    it.textureAlpha = tex.hasAlpha;
    it.layer = r->gameObject().layer;
    it.additive = m.isAdditive();
    it.blended = m.isBlended(tex.hasAlpha);
    it.variant = d.variantOf(m, !m.texture.empty(), it.additive);
    it.mirrored = it.world.determinant3() < 0;
    it.queue = m.renderQueue;
    it.color = m.color;
    it.emission = m.emission;
    it.texST = m.getColor("_MainTex_ST", Color{1, 1, 0, 0});
    (it.blended ? blended : opaque).push_back(it);
  };
  for (MeshRenderer* r : MeshRenderer::all()) {
    if (&r->engine() != &e || !r->visible || !r->isActiveAndEnabled()) continue;
    const Mesh* mesh = r->localMesh();
    if (!mesh || mesh->indices.empty()) continue;
    const Material& m = *r->materialPtr();
    const Texture& tex = d.texture(m.texture);
    if (StaticBatch* b = StaticBatch::of(r->transform()); b && Impl::batchable(*r, m, tex)) {
      batchMembers[b].push_back(r);
      continue;
    }
    drawAlone(r, mesh, m, tex);
  }

  // Static batches: rebuilt only when a member changed.
  auto entryOf = [](MeshRenderer* r, const StaticBatch& b) {
    return BatchEntry{r, hashMix(r->meshKey(), r->localMesh()->revision()), materialHash(*r->materialPtr()),
                      hashMix(Impl::chainRevision(r->transform(), b.transform()), uint64_t(r->gameObject().layer))};
  };
  for (auto& [b, all] : batchMembers) {
    BatchCache& cache = d.batches[b];
    cache.lastUsed = d.frame;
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
        ++d.stats.batchRebuilds;
        d.rebuildBatch(*b, cache, members);
        cache.entries = std::move(entries);
        cache.revision = b->revision();
      }
    }
    for (MeshRenderer* r : all)
      if (cache.volatiles.count(r)) {
        const Material& m = *r->materialPtr();
        drawAlone(r, r->localMesh(), m, d.texture(m.texture));
      }
    Mat4 rootWorld = worldMatrix(b->transform());
    for (BatchGroup& g : cache.groups) {
      DrawItem it;
      it.gpu = &g.gpu;
      it.world = rootWorld;
      it.bounds = transformBounds(g.localBounds, rootWorld);
      it.material = &g.material;
      const Texture& tex = d.texture(g.material.texture);
      it.texture = tex.id;
      it.layer = g.key.layer;
      it.variant = d.variantOf(g.material, !g.material.texture.empty(), false);
      it.mirrored = rootWorld.determinant3() < 0;
      it.texST = g.key.texST;
      opaque.push_back(it);
    }
    d.stats.batchedPieces += cache.pieces;
  }
  // Batches whose root went away.
  for (auto it = d.batches.begin(); it != d.batches.end();) {
    if (it->second.lastUsed != d.frame) {
      for (auto& g : it->second.groups) d.freeMesh(g.gpu);
      it = d.batches.erase(it);
    } else {
      ++it;
    }
  }

  // Sprites and text are fixed in their objects; particles and flares face each camera.
  struct Billboards {
    std::vector<SpriteRenderer*> sprites;
    std::vector<TextMesh*> texts;
    std::vector<ParticleSystem*> particles;
    std::vector<LensFlare*> flares;
  } bb;
  for (SpriteRenderer* s : SpriteRenderer::all())
    if (&s->engine() == &e && s->isActiveAndEnabled() && s->color.a > 0.001f) bb.sprites.push_back(s);
  for (TextMesh* t : TextMesh::all())
    if (&t->engine() == &e && t->isActiveAndEnabled() && !t->text.empty() && t->color.a > 0.001f) bb.texts.push_back(t);
  for (ParticleSystem* p : ParticleSystem::all())
    if (&p->engine() == &e && p->isActiveAndEnabled() && p->particleCount() > 0) bb.particles.push_back(p);
  for (LensFlare* f : LensFlare::all())
    if (&f->engine() == &e && f->isActiveAndEnabled() && f->brightness > 0.001f) bb.flares.push_back(f);

  std::vector<DrawItem> spriteItems;
  for (SpriteRenderer* s : bb.sprites) {
    const Texture& tex = d.texture(s->texture);
    auto quad = Mesh::shape("quad", {s->size.x, s->size.y, 0});
    DrawItem it;
    it.mesh = quad.get();
    it.world = worldMatrix(s->transform()) *
               Mat4::translation({(0.5f - s->pivot.x) * s->size.x, (0.5f - s->pivot.y) * s->size.y, 0});
    it.bounds = transformBounds(quad->bounds(), it.world);
    it.texture = tex.id;
    it.layer = s->gameObject().layer;
    it.blended = true;
    it.additive = s->additive;
    Material plain;
    plain.unlit = s->unlit;
    it.variant = d.variantOf(plain, !s->texture.empty(), s->additive);
    it.noCull = true;
    it.order = s->sortingOrder;
    it.color = s->color;
    it.mirrored = false;
    spriteItems.push_back(it);
  }
  for (TextMesh* t : bb.texts) {
    const Mesh* m = t->layoutMesh();
    Font* f = t->fontObject();
    if (!m || !f || m->indices.empty()) continue;
    DrawItem it;
    it.mesh = m;
    it.world = worldMatrix(t->transform());
    it.bounds = transformBounds(m->bounds(), it.world);
    it.texture = d.fontTexture(*f);
    it.layer = t->gameObject().layer;
    it.blended = true;
    it.variant = kUnlit | kSdf;
    it.noCull = true;
    it.order = t->sortingOrder;
    it.color = t->color;
    spriteItems.push_back(it);
  }

  auto cameras = Camera::allCameras(e);
  d.stats.cameras = int(cameras.size());
  if (cameras.empty()) {
    gl::ClearColor(0, 0, 0, 1);
    d.setDepthWrite(true);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* cam : cameras) {
    ++d.cameraSerial;
    d.viewProj = cam->viewProjection();
    const Transform& ct = cam->transform();
    d.camPos = ct.position();
    Quat cr = ct.rotation();
    d.camRight = cr * Vec3::right();
    d.camUp = cr * Vec3::up();
    d.camForward = cr * Vec3::forward();
    d.camOrtho = cam->orthographic;
    Frustum fr = frustumOf(d.viewProj);

    d.setDepthWrite(true);
    switch (cam->clear()) {
      case ClearFlags::Skybox:
        // The sky is drawn after the opaque scene, only where nothing covers it.
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        break;
      case ClearFlags::SolidColor:
        gl::ClearColor(cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, cam->backgroundColor.a);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case ClearFlags::Depth: gl::Clear(GL_DEPTH_BUFFER_BIT); break;
      case ClearFlags::Nothing: break;
    }

    std::vector<DrawItem*> list;
    for (DrawItem& it : opaque) {
      if (!cam->sees(it.layer)) continue;
      if (!fr.visible(it.bounds)) {
        ++d.stats.culled;
        continue;
      }
      list.push_back(&it);
    }
    // A software rasteriser is bound by pixels: near things first (coarse distance bands,
    // measured to the nearest point of the bounds) so the depth test rejects what they hide,
    // then by shader and texture within a band.
    auto nearDist = [&](const DrawItem* it) {
      Vec3 c = it->bounds.center(), e = it->bounds.extents();
      Vec3 q{std::clamp(d.camPos.x, c.x - e.x, c.x + e.x), std::clamp(d.camPos.y, c.y - e.y, c.y + e.y),
             std::clamp(d.camPos.z, c.z - e.z, c.z + e.z)};
      return distance(q, d.camPos);
    };
    for (DrawItem* it : list) {
      float dist = nearDist(it);
      it->sortDepth = dist;
      it->order = dist < 15 ? 0 : dist < 50 ? 1 : dist < 150 ? 2 : 3;
    }
    std::sort(list.begin(), list.end(), [&](DrawItem* a, DrawItem* b) {
      if (a->order != b->order) return a->order < b->order;
      if (a->variant != b->variant) return a->variant < b->variant;
      if (a->texture != b->texture) return a->texture < b->texture;
      return a->sortDepth < b->sortDepth;
    });
    for (DrawItem* it : list) d.draw(*it);
    if (cam->clear() == ClearFlags::Skybox) d.drawSky(d.viewProj);

    // Blended: meshes, sprites, text, particles, flares; by queue, order, then back to front.
    std::vector<DrawItem> particleItems;
    std::vector<DrawItem*> tlist;
    for (DrawItem& it : blended)
      if (cam->sees(it.layer) && fr.visible(it.bounds)) tlist.push_back(&it);
    for (DrawItem& it : spriteItems)
      if (cam->sees(it.layer) && fr.visible(it.bounds)) tlist.push_back(&it);

    // Camera-facing quads, built into one stream per system.
    std::vector<std::pair<std::vector<Vertex>, std::vector<uint32_t>>> streams;
    auto addQuad = [](std::vector<Vertex>& v, std::vector<uint32_t>& idx, Vec3 c, Vec3 right, Vec3 up, Color col) {
      uint32_t b = uint32_t(v.size());
      Vec3 n{0, 0, -1};
      Vec3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
      float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int i = 0; i < 4; ++i)
        v.push_back({{p[i].x, p[i].y, p[i].z}, {n.x, n.y, n.z}, {uv[i][0], uv[i][1]}, {col.r, col.g, col.b, col.a}, {0, 0, 0}});
      idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    };
    streams.reserve(bb.particles.size() + bb.flares.size());
    for (ParticleSystem* ps : bb.particles) {
      if (!cam->sees(ps->gameObject().layer)) continue;
      streams.emplace_back();
      auto& [v, idx] = streams.back();
      Mat4 toWorld = ps->worldSpace ? Mat4{} : worldMatrix(ps->transform());
      Bounds bnd;
      for (const Particle& p : ps->particles()) {
        Vec3 pos = toWorld.transformPoint(p.position);
        float s = ps->sizeAt(p) * 0.5f;
        Vec3 right = d.camRight * s, up = d.camUp * s;
        if (ps->stretch > 0) {
          Vec3 vel = toWorld.transformDirection(p.velocity);
          Vec3 view = d.camOrtho ? d.camForward : (pos - d.camPos).normalized();
          Vec3 side = cross(view, vel).normalized();
          if (side.sqrLength() > 0.5f) {
            right = side * s;
            up = vel.normalized() * (s + vel.length() * ps->stretch * 0.5f);
          }
        }
        addQuad(v, idx, pos, right, up, ps->colorAt(p));
        bnd.encapsulate(pos);
      }
      DrawItem it;
      it.world = Mat4{};
      it.bounds = bnd;
      it.bounds.encapsulate(bnd.max + Vec3{1, 1, 1});
      it.bounds.encapsulate(bnd.min - Vec3{1, 1, 1});
      it.texture = ps->texture.empty() ? d.glow.id : d.texture(ps->texture).id;
      it.layer = ps->gameObject().layer;
      it.blended = true;
      it.additive = ps->additive;
      it.variant = kUnlit | kTextured | (ps->additive ? uint32_t(kAdditive) : 0u);
      it.noCull = true;
      it.sortDepth = 0;
      particleItems.push_back(it);
    }
    for (LensFlare* f : bb.flares) {
      if (!cam->sees(f->gameObject().layer)) continue;
      streams.emplace_back();
      auto& [v, idx] = streams.back();
      Vec3 pos = f->transform().position();
      // Pulled a little towards the camera so the lamp's own mesh does not hide it.
      Vec3 toCam = d.camOrtho ? -d.camForward : (d.camPos - pos).normalized();
      Vec3 c = pos + toCam * (f->size * 0.5f);
      float s = f->size * 0.5f;
      Color col{f->color.r * f->brightness, f->color.g * f->brightness, f->color.b * f->brightness, f->color.a};
      addQuad(v, idx, c, d.camRight * s, d.camUp * s, col);
      DrawItem it;
      it.bounds.encapsulate(c - Vec3{s, s, s});
      it.bounds.encapsulate(c + Vec3{s, s, s});
      it.texture = f->texture.empty() ? d.glow.id : d.texture(f->texture).id;
      it.layer = f->gameObject().layer;
      it.blended = true;
      it.additive = true;
      it.variant = kUnlit | kTextured | kAdditive;
      it.noCull = true;
      it.queue = 1;  // glows over the blended scene
      particleItems.push_back(it);
    }
    std::vector<size_t> streamOf;
    for (size_t i = 0; i < particleItems.size(); ++i) {
      if (fr.visible(particleItems[i].bounds)) {
        tlist.push_back(&particleItems[i]);
        particleItems[i].sortDepth = float(i);  // remembered stream index
      } else {
        particleItems[i].sortDepth = -1;
      }
    }
    for (DrawItem* it : tlist) {
      Vec3 c = it->bounds.center();
      it->sortDepth = dot(c - d.camPos, d.camForward);
    }
    std::stable_sort(tlist.begin(), tlist.end(), [](DrawItem* a, DrawItem* b) {
      if (a->queue != b->queue) return a->queue < b->queue;
      if (a->order != b->order) return a->order < b->order;
      return a->sortDepth > b->sortDepth;
    });
    for (DrawItem* it : tlist) {
      bool isStream = it >= particleItems.data() && it < particleItems.data() + particleItems.size();
      if (isStream) {
        auto& [v, idx] = streams[size_t(it - particleItems.data())];
        d.upload(d.stream, v, idx, true);
        it->gpu = &d.stream;
      }
      d.draw(*it);
    }
  }

  // Free GPU copies nothing drew for a while (dented meshes of vehicles long gone).
  if (d.frame % 120 == 0) {
    for (auto it = d.meshes.begin(); it != d.meshes.end();) {
      if (d.frame - it->second.lastUsed > kEvictFrames) {
        d.freeMesh(it->second);
        it = d.meshes.erase(it);
      } else {
        ++it;
      }
    }
  }
  d.setDepthWrite(true);
}

bool GlRenderer::capture(Image& out) {
  if (!gl::loaded()) return false;
  out.width = d_->width;
  out.height = d_->height;
  out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
  while (gl::GetError() != GL_NO_ERROR) {
  }
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  if (gl::GetError() != GL_NO_ERROR) return false;
  out.flipRows();  // GL reads bottom-up
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

bool GlRenderer::screenshot(const std::string& path) {
  Image img;
  if (!capture(img)) return false;
  return img.savePng(path);
}

}  // namespace sk
