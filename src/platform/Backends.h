// Seams to the back ends the hosts plug in. The null versions let the same frame run
// headless: tests, demos and benchmarks.
#pragma once
#include <memory>
#include <string>

namespace sk {

class AudioClip;
class Engine;

class PhysicsBackend {
 public:
  virtual ~PhysicsBackend() = default;
  // One fixed step: push moved bodies in, simulate, pull poses out, deliver contacts and triggers.
  virtual void step(Engine& engine, float dt) = 0;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void render(Engine& engine) = 0;
  // Writes what was last drawn as a PNG; false when nothing can be captured.
  virtual bool screenshot(const std::string& path) { return false; }
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void update(Engine& engine) = 0;
  // Makes a clip ready ahead of its first play (a device takes its samples now).
  virtual void prepare(const std::shared_ptr<const AudioClip>&) {}
  virtual void setListenerVolume(float v) { listenerVolume_ = v; }
  float listenerVolume() const { return listenerVolume_; }

 protected:
  float listenerVolume_ = 1.f;
};

class NullPhysics final : public PhysicsBackend {
 public:
  void step(Engine&, float) override {}
};
class NullRenderer final : public RenderBackend {
 public:
  void render(Engine&) override {}
};
class NullAudio final : public AudioBackend {
 public:
  void update(Engine&) override {}
};

}  // namespace sk
