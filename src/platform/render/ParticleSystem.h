// Simple particles: sparks, flames, smoke, rain, snow, sand. Particles leave along the
// object's +z (within `spread` degrees), fall with `gravity` x 9.81, live `lifetime` seconds
// and are drawn as camera-facing quads (stretched along their motion with `stretch`).
//
// Designer fields: rate (per second), lifetime, speed, size, color, gravity, shape ("point",
// "box": anywhere in boxSize around the object), boxSize, playOnAwake, loop (false: one burst
// of `burst` particles, or one second's worth), spread, sizeEnd and colorEnd (what a particle
// turns into by the end of its life; alpha 0 fades out), texture, additive, maxParticles,
// stretch, worldSpace (false: particles move with the object).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float sizeScale = 1;
};

class ParticleSystem : public Component {
  SK_COMPONENT(ParticleSystem)
 public:
  float rate = 10;
  float lifetime = 1;
  float speed = 5;
  float size = 0.2f;
  Color color{1, 1, 1, 1};
  float gravity = 0;
  std::string shape = "point";
  Vec3 boxSize{1, 1, 1};
  bool playOnAwake = true;
  bool loop = true;
  float spread = 25;
  float sizeEnd = -1;           // negative: same as size
  Color colorEnd{-1, -1, -1, -1};  // negative red: same as color
  std::string texture;
  bool additive = false;
  int maxParticles = 500;
  float stretch = 0;
  bool worldSpace = true;
  int burst = 0;

  static void describe(Fields<ParticleSystem>& f);
  ~ParticleSystem() override;
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

  void play();
  void stop();  // no new particles; the living ones finish
  void clear();
  void emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the simulation by dt seconds (update() does this with the frame time).
  void simulate(float dt);
  // Colour and size of a particle at its age.
  Color colorAt(const Particle& p) const;
  float sizeAt(const Particle& p) const;

  static const std::vector<ParticleSystem*>& all();

 private:
  float random01();
  void spawnOne();
  std::vector<Particle> particles_;
  float pending_ = 0;
  bool playing_ = false;
  uint64_t rng_ = 0;
};

}  // namespace sk
