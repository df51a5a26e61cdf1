// The forward renderer on GL ES 3.0 (or GL 3.3 core): draws every enabled camera of the
// engine in depth order with its culling mask and clear flags; meshes (static batches merged),
// sprites, text, particles and flares; the sky, fog and up to 8 lights per draw.
// Needs a current GL context whose functions are loaded (gl::load) before init().
#pragma once
#include <memory>
#include <string>

#include "platform/Backends.h"

namespace sk {

struct Image;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int culled = 0;         // draws skipped by frustum culling
  int batchedPieces = 0;  // renderers drawn inside merged static batches
  int batchRebuilds = 0;  // merged meshes rebuilt this frame (something under a batch changed)
  int cameras = 0;
  int programsBuilt = 0;  // shader variants compiled this frame (none once warmed up)
  int uploads = 0;        // vertex and index buffers handed to the GPU this frame
  long uploadBytes = 0;
  int textureUploads = 0;
  int stillKept = 0;    // a still camera's picture kept this frame for the next ones
  int stillCopied = 0;  // the kept picture copied back (only what moves drawn over it)
};

class GlRenderer final : public RenderBackend {
 public:
  // `gles`: the context is GL ES (else GL core); shaders get the matching version line.
  GlRenderer(std::string contentRoot, bool gles);
  ~GlRenderer() override;
  // Compiles the shaders and makes the built-in textures; false with a reason.
  bool init(std::string& err);
  // The drawable's size in pixels.
  void setViewport(int width, int height);
  // Whether a camera that stands still keeps its picture of what stands still and draws only
  // what moves over it (on by default; off draws every frame whole).
  void keepStillPictures(bool on);
  void render(Engine& engine) override;
  // Valid between render() and the buffer swap: reads the frame just drawn.
  bool screenshot(const std::string& path) override;
  bool capture(Image& out);
  // Counts of the last frame.
  const RenderStats& stats() const;
  // While set, render() draws nothing: a headless run that wants only its last frame.
  void setSkipping(bool skip) { skipping_ = skip; }
  // A file (in the player's cache folder) remembering the shader variants drawn: the ones it
  // lists are built and drawn once in the first frames, a few per frame, before a run needs
  // them, so riding never waits on the compiler. Written when the renderer goes.
  void setVariantCache(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  bool skipping_ = false;
};

}  // namespace sk
