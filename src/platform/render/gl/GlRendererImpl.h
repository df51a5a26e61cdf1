// Inside the forward renderer: the GPU copies it keeps, the items one frame draws and the
// passes that make and draw them. Only the renderer's own files include this.
//
// A frame (GlRenderer::render) runs these passes in order:
//   beginFrame       GL state reset, the scene's look (ambient, fog, sky), the lights
//   collectMeshes    world-space items of the mesh renderers outside static batches (GlMeshPass)
//   collectBatches   static batches merged (or kept) and their items (GlBatchPass)
//   collectScreen    sprites and text, fixed in their objects (GlBillboardPass)
//   drawCamera       per camera, in depth order: clear, opaque, sky, blended (GlCameraPass);
//                    particles and flares face each camera (GlBillboardPass)
//   endFrame         GPU copies unused for a while are freed
#pragma once
#include <array>
#include <map>
#include <set>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Light.h"
#include "platform/render/Mat4.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlRenderer.h"

namespace sk {

class Camera;
class Font;
class LensFlare;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;
class SpriteRenderer;
class StaticBatch;
class TextMesh;
class Transform;

namespace glr {

constexpr int kMaxLights = 8;       // per draw
constexpr int kMaxDirLights = 3;    // of which directional
constexpr long kEvictFrames = 600;  // GPU copies unused this long are freed
constexpr int kFlushEvery = 40;     // opaque draws handed on to the rasteriser at a time
// Frames without a shader build after which the GLSL compiler's own data (its built-in
// functions, several MB) is let go; a later build makes it again.
constexpr long kCompilerIdleFrames = 120;
constexpr long kStillKeptFrames = 60;  // frames a still picture is kept without being copied
constexpr int kStillAfterFrames = 10;  // frames the same items stand still before a picture is kept

// A forward shader variant: what its material needs, then (chosen per draw) the fog and the
// number of lights it is built for.
enum Variant : uint32_t {
  kTextured = 1,
  kUnlit = 2,
  kSdf = 4,
  kFill = 8,
  kCutoff = 16,
  kReflect = 32,
  kDoubleSided = 64,
  kAdditive = 128,
  kSpecular = 256,
  kVertexEmission = 512,
  kMaterialBits = 1023,
  kFogShift = 10,    // 2 bits: 0 off, 1 linear, 2 exp, 3 exp2
  kDirShift = 12,    // 2 bits: directional lights
  kLocalShift = 14,  // 3 bits: index into kLocalCounts
  kVertexShaded = 1 << 17,  // all but the texture per vertex (see forward.vert)
  kAddTerm = 1 << 18,       // vertex shaded, with emission or fog added to the texel
  kSpotShift = 19,          // 2 bits: how many of the point and spot lights are spots
};
// Point and spot light counts a variant is built for; a draw takes the next one up and fills
// the rest with dark lights, so few variants cover every case.
constexpr int kLocalCounts[] = {0, 1, 2, 4, 8};
constexpr int kLocalBuckets = 5;
inline int localBucket(int n) {
  int b = 0;
  while (kLocalCounts[b] < n) ++b;
  return b;
}
inline uint32_t lightBits(int dirs, int locals, int spots) {
  return uint32_t(dirs) << kDirShift | uint32_t(localBucket(locals)) << kLocalShift | uint32_t(spots) << kSpotShift;
}
constexpr int kMaxSpots = 3;
inline int variantDirs(uint32_t v) { return int(v >> kDirShift & 3); }
inline int variantLocals(uint32_t v) { return kLocalCounts[v >> kLocalShift & 7]; }
inline int variantFog(uint32_t v) { return int(v >> kFogShift & 3); }
inline int variantSpots(uint32_t v) { return int(v >> kSpotShift & 3); }

struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];
  float color[4];
  float emission[3];
};

// A vertex as the GPU keeps it (see packVertices): positions and uvs stay floats, the normal
// is three signed 10-bit parts, colour and emission are half floats (a batch's colours are
// worked out before they are stored: bytes would move them by a step of the screen). Two
// thirds of a Vertex.
struct PackedVertex {
  float pos[3];
  uint32_t normal;  // GL_INT_2_10_10_10_REV, normalised
  float uv[2];
  uint16_t color[4];
  uint16_t emission[4];
};
static_assert(sizeof(PackedVertex) == 40);
void packVertices(const std::vector<Vertex>& v, std::vector<PackedVertex>& out);
// IEEE half float nearest to `f` (ties to even).
uint16_t halfOf(float f);

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  // Indices are 16-bit where the vertices allow.
  GLenum indexType = GL_UNSIGNED_INT;
  uintptr_t indexSize = 4;
  uint64_t revision = ~0ull;
  long lastUsed = 0;
  size_t vboBytes = 0, iboBytes = 0;
  float maxEdge = 0;  // the longest triangle edge, in mesh units (see kFogEdge)
};

struct Program {
  GLuint id = 0;
  GLint viewProj = -1, model = -1, normalMat = -1, texST = -1, color = -1, emission = -1, shininess = -1,
        height = -1, cutoff = -1, reflect = -1, tex = -1, camPos = -1, ambient = -1, fogColor = -1, fog = -1,
        skyTop = -1, skyHorizon = -1, dirTo = -1, dirColor = -1, localPos = -1, localColor = -1, localDir = -1;
  int dirs = 0, locals = 0;  // the light counts it is built for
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

// The six planes of a view-projection, pointing inwards.
Frustum frustumOf(const Mat4& vp);
// World-space box around a local box moved by `w`.
Bounds transformBounds(const Bounds& b, const Mat4& w);
// Inverse transpose of the upper 3x3, for normals under non-uniform scale.
std::array<float, 9> normalMatrix(const Mat4& m);

uint64_t hashMix(uint64_t h, uint64_t v);
uint64_t materialHash(const Material& m);

struct BatchRange;

// One thing to draw with the mesh pipeline.
struct DrawItem {
  GpuMesh* gpu = nullptr;
  const Mesh* mesh = nullptr;  // to upload when gpu is stale
  // A renderer drawn alone, whose round shapes may be drawn coarser far away (valid this frame).
  MeshRenderer* detailOf = nullptr;
  float worldScale = 1;  // the largest scale of `world`: object units to world units
  // A row or cell of a static batch: its range of `levels` (finest first), the level chosen
  // per camera by distance.
  const BatchRange* range = nullptr;
  GpuMesh* levels = nullptr;
  int detailLevels = 1;
  GLint first = 0;      // index range drawn; count < 0: the whole mesh
  GLsizei count = -1;
  Mat4 world;
  Bounds bounds;
  const Material* material = nullptr;
  GLuint texture = 0;
  bool textureAlpha = false;
  uint32_t variant = 0;  // what the material needs (kMaterialBits)
  uint32_t program = 0;  // the variant drawn: variant, fog and light counts (set by prepare)
  int layer = 0;
  bool blended = false;
  bool additive = false;
  bool mirrored = false;
  bool noCull = false;
  bool noDepthWrite = false;
  int queue = 0, order = 0;
  float sortDepth = 0;
  // The lights that reach it (indices into the frame's lights, directional ones first), chosen
  // per camera before sorting.
  uint8_t dirLights = 0, localLights = 0, spotLights = 0;  // spots lead the local lights
  uint8_t lights[kMaxLights] = {};
  Color color{1, 1, 1, 1};
  Color emission{0, 0, 0, 1};
  Color texST{1, 1, 0, 0};
};

// Static batches merge their pieces by material kind and by place: the rest in rows across
// the batch root's z (each row is culled on its own and lit only by the lights that reach it),
// small round pieces (trees, lamp posts, bollards) per cell of the root's ground, each cell with
// coarser versions for distance. Long triangles are split so that fog and light worked out
// per vertex stay true across them.
constexpr float kBatchRow = 50;   // row depth, along the root's z
constexpr float kBatchCell = 64;  // cell side, in the root's x and z
constexpr int kBatchDetails = 4;
// Where each detail level starts (the nearest point of the cell, in world units); a level's
// meshes are built for its start, so they are never coarser than that distance shows.
constexpr float kBatchDetailFrom[kBatchDetails] = {0, 40, 100, 250};
// The longest triangle edge whose fog may be interpolated from its corners: the distance is
// off by about edge^2 / (8 x distance), a few units where the nearest fog begins (60 units
// away at night), which moves the colour by less than half a step of an 8-bit screen.
constexpr float kFogEdge = 48;

struct BatchGroupKey {
  std::string texture;
  float shininess;
  bool unlit, doubleSided;
  Color texST;
  int layer;
  bool round;  // small round pieces, in cells with detail levels; else rows
  bool operator==(const BatchGroupKey& o) const {
    return texture == o.texture && shininess == o.shininess && unlit == o.unlit && doubleSided == o.doubleSided &&
           texST == o.texST && layer == o.layer && round == o.round;
  }
};

// A row or cell of a group: its part of the group's index buffers, one range per level.
struct BatchRange {
  Bounds localBounds;
  GLint first[kBatchDetails] = {};
  GLsizei count[kBatchDetails] = {};
};

// One material kind of a batch: one mesh per detail level holding its rows or cells one after
// the other in the order of the root's z, so neighbours drawn alike merge into one draw.
struct BatchGroup {
  BatchGroupKey key;
  GpuMesh gpu[kBatchDetails];  // rows have only the first level
  int details = 1;
  std::vector<BatchRange> ranges;
  bool emissive = false;  // some member glows: the emission is in the vertices
  Material material;      // carries shininess, texture, flags; colours are in the vertices
};

struct BatchEntry {
  const MeshRenderer* renderer;  // identity only: never followed
  uint64_t mesh, material, place;
  bool operator==(const BatchEntry&) const = default;
};

struct BatchCache {
  std::vector<BatchEntry> entries;
  std::vector<BatchGroup> groups;
  // Members seen changing (a spinning reel, a flashing lamp, a part switched on and off): drawn
  // on their own from then on, so the rest of the batch is not rebuilt every frame.
  std::unordered_set<const MeshRenderer*> volatiles;
  std::unordered_set<const MeshRenderer*> everMerged;  // to tell a part that comes back
  long lastUsed = 0;
  int pieces = 0;
};

// What one frame draws, in world space, shared by its cameras.
struct FrameItems {
  std::vector<DrawItem> opaque, blended;
  std::vector<DrawItem> screen;  // sprites and text
  std::vector<ParticleSystem*> particles;
  std::vector<LensFlare*> flares;
  // Renderers under a static batch that can merge, found by the mesh pass for the batch pass.
  std::unordered_map<const StaticBatch*, std::vector<MeshRenderer*>> batchMembers;
};

// Camera-facing quads of one particle system or flare, rebuilt for each camera.
struct Stream {
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
};

}  // namespace glr

struct GlRenderer::Impl {
  using DrawItem = glr::DrawItem;
  using GpuMesh = glr::GpuMesh;
  using Program = glr::Program;
  using Texture = glr::Texture;
  using Vertex = glr::Vertex;
  using FrameItems = glr::FrameItems;

  std::string root;
  bool gles = true;
  int width = 1280, height = 720;
  long frame = 0;
  long cameraSerial = 0;
  RenderStats stats;
  std::string vertSrc, fragSrc, skyVertSrc, skyFragSrc;
  std::unordered_map<uint32_t, Program> programs;
  long lastBuild = 0;         // the frame of the latest shader build
  bool compilerHeld = false;  // built since the compiler was last let go
  // The sky, without and with the sun's glow.
  struct SkyProgram {
    GLuint id = 0;
    bool tried = false;
    GLint invVP = -1, top = -1, horizon = -1, sunDir = -1, sunColor = -1;
  } sky[2];
  // Built on first use (null if it does not build).
  const SkyProgram* skyProgram(bool sun);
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
  std::unordered_map<const StaticBatch*, glr::BatchCache> batches;
  GpuMesh stream;  // particles and flares, rebuilt each draw

  // Per-frame light data.
  struct LightInfo {
    const Light* light;
    LightType type;
    Vec3 pos, dir;
    Color color;
    float range, cosHalf;
    float halfAngle;  // radians, of a spot's cone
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
  uint32_t fogBits = 0;  // this camera's fog, as variant bits
  float focalPx = 0;     // pixels per world unit at distance 1 (perspective cameras)
  // Distance from the camera to the nearest point of a box.
  float nearest(const Bounds& b) const;
  // For a box around the camera: how far it reaches at least, along its thinnest direction.
  float reach(const Bounds& b) const;

  // ---- the passes of a frame ----
  void beginFrame(Engine& e);
  void collectMeshes(Engine& e, FrameItems& out);
  void collectBatches(FrameItems& out);
  void collectScreen(Engine& e, FrameItems& out);
  void drawCamera(Camera& cam, FrameItems& items);
  void endFrame();

  // GlMeshPass: the item of a renderer drawn on its own (outside any batch, or set apart).
  void addAlone(MeshRenderer& r, const Mesh& mesh, const Material& m, const Texture& tex, FrameItems& out);

  // GlCameraPass. prepare: for this camera, an item's detail, light list and final variant.
  void prepare(DrawItem& it);
  // Whether `b` is the next range of the same batch mesh, drawn the same way as `a`.
  static bool continuesDraw(const DrawItem& a, const DrawItem& b);
  int drawOpaque(Camera& cam, const glr::Frustum& fr, FrameItems& items);  // items drawn
  void drawBlended(Camera& cam, const glr::Frustum& fr, FrameItems& items);
  // GlBillboardPass: camera-facing quads of the particle systems and flares this camera sees.
  void buildFacing(Camera& cam, FrameItems& items, std::vector<DrawItem>& facing, std::vector<glr::Stream>& streams);

  // GlBatchPass.
  static uint64_t chainRevision(const Transform& t, const Transform& root);
  static bool batchable(MeshRenderer& r, const Material& m, const Texture& tex);
  void rebuildBatch(const StaticBatch& b, glr::BatchCache& cache, std::vector<MeshRenderer*>& members);

  // ---- programs (GlPrograms) ----
  std::string header() const;
  GLuint compile(GLenum type, const std::string& src, std::string& err);
  GLuint link(const std::string& vs, const std::string& fs, std::string& err);
  Program* program(uint32_t variant);
  void useProgram(Program& p);
  uint32_t variantOf(const Material& m, bool textured, bool additive) const;
  // The variant built for one a draw asks for: each one costs a software rasteriser a compile
  // and a few MB for the rest of the run, so those that uniforms can tell apart share one.
  static uint32_t sharedVariant(uint32_t wanted);

  // ---- GL state (GlResources) ----
  void setBlend(int mode);  // 0 none, 1 alpha, 2 additive
  void setCull(bool on);
  void setFront(bool mirrored);
  void setDepthWrite(bool on);
  void bindTexture(GLuint t);
  void bindVao(GLuint v);

  // ---- GPU copies (GlResources) ----
  void makeVao(GpuMesh& g);
  void upload(GpuMesh& g, const std::vector<Vertex>& v, const std::vector<uint32_t>& idx, bool stream);
  static void toVertices(const Mesh& m, std::vector<Vertex>& out);
  GpuMesh* gpuMesh(const Mesh& m);
  void freeMesh(GpuMesh& g);
  Texture makeTexture(const Image& img, bool mips);
  const Texture& texture(const std::string& name);
  const Texture& runtimeTexture(const std::string& name);
  GLuint fontTexture(Font& f);

  // ---- lights (GlLights) ----
  void gatherLights(Engine& e);
  // The lights that reach an item, into its light list.
  void chooseLights(DrawItem& it);
  // Whether a ball of `radius` around `c` lies wholly outside a spot's cone, where the shader
  // gives it nothing (a headlight does not light its rider or what is behind it).
  static bool outsideCone(const LightInfo& l, Vec3 c, float radius);
  void applyLights(Program& p, const DrawItem& it);

  // ---- variants remembered between runs (GlPrograms) ----
  // Per scene: a night ride builds its night variants, a day ride does not pay for them.
  struct DrawnVariant {
    std::string scene;
    uint32_t program;
    int blend;
    bool operator<(const DrawnVariant& o) const {
      if (scene != o.scene) return scene < o.scene;
      return program != o.program ? program < o.program : blend < o.blend;
    }
  };
  std::string variantCache;      // empty: nothing remembered
  uint64_t sourceHash = 0;       // of the shaders and the GL driver: a list made for others is left alone
  std::map<DrawnVariant, int> drawnVariants;  // and how many runs ago each was last drawn
  std::vector<DrawnVariant> toWarm;
  size_t warmLinked = 0;  // how many of toWarm are linked
  std::string warmedScene, currentScene;
  bool variantsChanged = false;
  GpuMesh warmMesh;              // one triangle the depth test rejects everywhere
  GLuint warmFont = 0;           // a texture made like a font atlas
  void loadVariantCache();
  void saveVariantCache();
  void noteDrawn(uint32_t program, int blend);
  // Builds and draws the current scene's remembered variants until `budgetMs` is spent.
  void warmUp(double budgetMs);
  void warm(const DrawnVariant& v);
  // Lets the GLSL compiler's own data go (built again by the next compile).
  void releaseCompiler();

  // ---- the still picture (GlStillPicture) ----
  // A camera that clears the whole screen, has not moved and draws exactly what it drew for
  // the last few frames keeps its finished frame and copies it back while nothing changes, as
  // a menu over a showroom does. A software rasteriser pays per pixel, so this is most of such
  // a frame.
  struct StillPicture {
    GLuint fbo = 0, color = 0;
    int w = 0, h = 0;
    const Camera* camera = nullptr;
    uint64_t view = 0;       // the camera's view, lights and look last frame
    uint64_t lastStill = 0;  // what the camera drew last frame
    uint64_t held = 0;       // what the kept picture shows (0: nothing)
    int stable = 0;          // frames it has drawn the same
    long claimed = -1;       // the frame a camera last used it (one camera per frame)
    long lastUsed = 0;
    bool allowed = true;
    bool broken = false;     // the driver cannot copy it: never tried again
  } still;
  enum class StillUse { None, Keep, Copy };
  // For a camera about to draw: whether to draw as usual, draw and keep the frame, or copy the
  // kept one instead.
  StillUse stillUse(Camera& cam, FrameItems& items);
  bool makeStillTarget();
  // Copies the kept picture to the screen, or the screen into it; false when that cannot be
  // done here (and is not tried again).
  bool blitStill(bool toScreen);
  void freeStill();
  GLuint screenFbo = 0;           // what the frame draws into
  bool depthReadLater = false;    // a later camera this frame clears nothing

  // ---- drawing (GlDraw) ----
  void draw(DrawItem& it);
  void drawSky(const Mat4& vp, Camera& cam);
};

}  // namespace sk
