// Shader programs: the forward shader's variants (built from #defines on first use) and the
// per-camera uniforms each program is given once per camera.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRendererImpl.h"

namespace sk {

using namespace glr;

std::string GlRenderer::Impl::header() const {
  return gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
}

GLuint GlRenderer::Impl::compile(GLenum type, const std::string& src, std::string& err) {
  lastBuild = frame;
  compilerHeld = true;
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

GLuint GlRenderer::Impl::link(const std::string& vs, const std::string& fs, std::string& err) {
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
  // Detached, the shaders go now: attached, the driver would keep their compiled form for the
  // program's whole life although a linked program never reads it again.
  gl::DetachShader(p, v);
  gl::DetachShader(p, f);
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

GlRenderer::Impl::Program* GlRenderer::Impl::program(uint32_t variant) {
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
  if (variant & kSpecular) defs += "#define SPECULAR 1\n";
  if (variant & kVertexEmission) defs += "#define VERTEX_EMISSION 1\n";
  defs += "#define FOG_MODE " + std::to_string(variantFog(variant)) + "\n";
  defs += "#define NUM_DIR " + std::to_string(variantDirs(variant)) + "\n";
  defs += "#define NUM_LOCAL " + std::to_string(variantLocals(variant)) + "\n";
  defs += "#define NUM_SPOT " + std::to_string(variantSpots(variant)) + "\n";
  // Where the work is done (see forward.vert): per vertex, or per pixel with the world
  // position where lights, highlights, reflections or fog read it.
  bool lit = !(variant & kUnlit);
  if (variant & kVertexShaded) {
    defs += "#define VERTEX_SHADED 1\n";
    if (variant & kAddTerm) defs += "#define ADD_TERM 1\n";
  } else {
    if (lit) defs += "#define PIXEL_LIT 1\n";
    if ((lit && (variantLocals(variant) > 0 || (variant & (kSpecular | kReflect)))) || variantFog(variant) > 0)
      defs += "#define NEEDS_WORLD 1\n";
  }
  std::string err;
  Program p;
  ++stats.programsBuilt;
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
  p.dirs = variantDirs(variant);
  p.locals = variantLocals(variant);
  p.dirTo = u("u_dirTo[0]");
  p.dirColor = u("u_dirColor[0]");
  p.localPos = u("u_localPos[0]");
  p.localColor = u("u_localColor[0]");
  p.localDir = u("u_localDir[0]");
  gl::UseProgram(p.id);
  gl::Uniform1i(p.tex, 0);
  curProgram = p.id;
  return &(programs[variant] = p);
}

const GlRenderer::Impl::SkyProgram* GlRenderer::Impl::skyProgram(bool sun) {
  SkyProgram& sky = this->sky[sun ? 1 : 0];
  if (!sky.tried) {
    sky.tried = true;
    ++stats.programsBuilt;
    std::string defs = sun ? "#define SUN 1\n" : "", err;
    sky.id = link(header() + defs + skyVertSrc, header() + defs + skyFragSrc, err);
    if (!sky.id) {
      log::error("renderer: the sky: " + err);
      return nullptr;
    }
    sky.invVP = gl::GetUniformLocation(sky.id, "u_invViewProj");
    sky.top = gl::GetUniformLocation(sky.id, "u_skyTop");
    sky.horizon = gl::GetUniformLocation(sky.id, "u_skyHorizon");
    sky.sunDir = gl::GetUniformLocation(sky.id, "u_sunDir");
    sky.sunColor = gl::GetUniformLocation(sky.id, "u_sunColor");
  }
  return sky.id ? &sky : nullptr;
}

void GlRenderer::Impl::useProgram(Program& p) {
  if (curProgram != p.id) {
    gl::UseProgram(p.id);
    curProgram = p.id;
  }
  if (p.cameraSerial != cameraSerial) {
    p.cameraSerial = cameraSerial;
    gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.data());
    gl::Uniform3f(p.camPos, camPos.x, camPos.y, camPos.z);
    gl::Uniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
    Color fc = settings ? settings->fogColor : Color{};
    gl::Uniform3f(p.fogColor, fc.r, fc.g, fc.b);
    gl::Uniform4f(p.fog, float(variantFog(fogBits)), settings ? settings->fogDensity : 0, settings ? settings->fogStart : 0,
                  settings ? settings->fogEnd : 1);
    gl::Uniform3f(p.skyTop, skyTopC.r, skyTopC.g, skyTopC.b);
    gl::Uniform3f(p.skyHorizon, skyHorizonC.r, skyHorizonC.g, skyHorizonC.b);
    p.lightKey = ~0ull;
  }
}

uint32_t GlRenderer::Impl::sharedVariant(uint32_t v) {
  // Shaded per vertex, the kind of fog is a uniform (u_fog.x).
  if (v & kVertexShaded) return v & ~(3u << kFogShift);
  // Shiny things shaded per pixel cover few pixels: one variant for them, with the sky's
  // reflection (nothing where u_reflect is 0) and at least one point light (a dark slot where
  // none reaches).
  if (v & kSpecular) {
    v |= kReflect;
    if ((v >> kLocalShift & 7) == 0) v |= 1u << kLocalShift;
  }
  return v;
}

uint32_t GlRenderer::Impl::variantOf(const Material& m, bool textured, bool additive) const {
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
  if (!(v & kUnlit) && m.shininess > 0) v |= kSpecular;
  return v;
}

// ---- variants remembered between runs ----

namespace {
constexpr const char* kVariantHeader = "skarnorid render variants";
constexpr size_t kMaxRemembered = 512;
// A variant no run has drawn for this many runs is forgotten (shaders and scenes change).
constexpr int kForgetAfterRuns = 8;
}  // namespace

void GlRenderer::Impl::loadVariantCache() {
  auto text = files::read(variantCache);
  if (!text) return;
  std::istringstream in(*text);
  std::string line;
  std::getline(in, line);
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(sourceHash));
  // Another version of the shaders or another driver: the list says nothing about this one.
  if (line != std::string(kVariantHeader) + " " + hash) return;
  while (std::getline(in, line) && drawnVariants.size() < kMaxRemembered) {
    char scene[128] = {};
    unsigned program = 0;
    int blend = 0, age = 0;
    if (std::sscanf(line.c_str(), "%127s %x %d %d", scene, &program, &blend, &age) != 4 || blend < 0 || blend > 2 ||
        age < 0 || age >= kForgetAfterRuns)
      continue;
    drawnVariants.emplace(DrawnVariant{scene, program, blend}, age + 1);
  }
}

void GlRenderer::Impl::saveVariantCache() {
  if (variantCache.empty() || !variantsChanged) return;
  char line[200];
  std::snprintf(line, sizeof line, "%s %016llx\n", kVariantHeader, static_cast<unsigned long long>(sourceHash));
  std::string text = line;
  for (const auto& [v, age] : drawnVariants) {
    if (age >= kForgetAfterRuns) continue;
    std::snprintf(line, sizeof line, "%s %x %d %d\n", v.scene.c_str(), v.program, v.blend, age);
    text += line;
  }
  size_t slash = variantCache.rfind('/');
  if (slash != std::string::npos) files::makeDirs(variantCache.substr(0, slash));
  // A cache: if it cannot be written, the next start only builds its variants later.
  files::writeAtomic(variantCache, text);
}

void GlRenderer::Impl::noteDrawn(uint32_t program, int blend) {
  if (variantCache.empty() || currentScene.empty() || drawnVariants.size() >= kMaxRemembered) return;
  auto [it, added] = drawnVariants.emplace(DrawnVariant{currentScene, program, blend}, 0);
  if (added || it->second != 0) variantsChanged = true;
  it->second = 0;
}

void GlRenderer::Impl::warmUp(double budgetMs) {
  if (variantCache.empty()) return;
  if (currentScene != warmedScene) {
    // A scene (re)loaded: the variants it drew before are built now, not when first needed.
    warmedScene = currentScene;
    toWarm.clear();
    warmLinked = 0;
    for (const auto& [v, age] : drawnVariants)
      if (v.scene == currentScene) toWarm.push_back(v);
  }
  auto start = std::chrono::steady_clock::now();
  auto spent = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() > budgetMs; };
  // Every program is linked, and the sky not drawn yet (the sun's glow comes into view later),
  // before any is drawn: the GLSL compiler's data can go before the driver builds each program
  // for the rasteriser on its first draw, which takes memory of its own.
  while (warmLinked < toWarm.size()) {
    program(toWarm[warmLinked++].program);
    if (spent()) return;
  }
  for (bool sun : {false, true})
    if (!sky[sun ? 1 : 0].tried) {
      skyProgram(sun);
      if (spent()) return;
    }
  releaseCompiler();
  while (!toWarm.empty()) {
    warm(toWarm.back());
    toWarm.pop_back();
    if (spent()) break;
  }
  if (toWarm.empty()) warmLinked = 0;
}

void GlRenderer::Impl::releaseCompiler() {
  if (!compilerHeld) return;
  gl::ReleaseShaderCompiler();
  compilerHeld = false;
}

void GlRenderer::Impl::warm(const DrawnVariant& v) {
  Program* p = program(v.program);
  if (!p) return;
  if (!warmMesh.vao) {
    // At the far plane, where the cleared depth already is: drawn with the test a real draw
    // uses, it writes no pixel.
    Vertex corner[3] = {};
    float at[3][2] = {{1, 1}, {0.99f, 1}, {1, 0.99f}};
    for (int i = 0; i < 3; ++i) {
      corner[i].pos[0] = at[i][0];
      corner[i].pos[1] = at[i][1];
      corner[i].pos[2] = 1;
      corner[i].normal[1] = 1;
      corner[i].color[0] = corner[i].color[1] = corner[i].color[2] = corner[i].color[3] = 1;
    }
    upload(warmMesh, std::vector<Vertex>(corner, corner + 3), {0, 1, 2}, false);
  }
  if (!warmFont) {
    // The font atlas's format and filtering, so text variants are built as text draws them.
    uint8_t texel = 0;
    gl::GenTextures(1, &warmFont);
    bindTexture(warmFont);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &texel);
  }
  useProgram(*p);
  Mat4 identity;
  gl::UniformMatrix4fv(p->viewProj, 1, GL_FALSE, identity.data());
  gl::UniformMatrix4fv(p->model, 1, GL_FALSE, identity.data());
  p->cameraSerial = -1;  // the next camera sets its own
  bindTexture(v.program & kSdf ? warmFont : (v.program & kTextured) ? glow.id : white.id);
  setBlend(v.blend);
  setDepthWrite(v.blend == 0);
  setCull(true);
  setFront(false);
  bindVao(warmMesh.vao);
  gl::DrawElements(GL_TRIANGLES, 3, warmMesh.indexType, nullptr);
}

}  // namespace sk
