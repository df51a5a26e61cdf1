/*
 * Spawns, moves and retires particles on the CPU. play() either fires one burst or, for a looping
 * system, lets simulate() emit at a steady rate; update() runs simulate() with the frame's time
 * step. Positions and velocities in particles_ are in world space or the object's own space
 * depending on worldSpace, which must therefore not change while particles are alive.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/render/LiveList.h"

namespace sk {

void ParticleSystem::describe(Fields<ParticleSystem>& f) {
  f.field("rate", &ParticleSystem::rate)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speed", &ParticleSystem::speed)
      .field("size", &ParticleSystem::size)
      .field("color", &ParticleSystem::color)
      .field("gravity", &ParticleSystem::gravity)
      .field("shape", &ParticleSystem::shape)
      .field("boxSize", &ParticleSystem::boxSize)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("loop", &ParticleSystem::loop)
      .field("spread", &ParticleSystem::spread)
      .field("sizeEnd", &ParticleSystem::sizeEnd)
      .field("colorEnd", &ParticleSystem::colorEnd)
      .field("texture", &ParticleSystem::texture)
      .field("additive", &ParticleSystem::additive)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("stretch", &ParticleSystem::stretch)
      .field("worldSpace", &ParticleSystem::worldSpace)
      .field("burst", &ParticleSystem::burst)
      .message("play", &ParticleSystem::play)
      .message("stop", &ParticleSystem::stop)
      .message("clear", &ParticleSystem::clear)
      .message("emit", &ParticleSystem::emit)
      .message("isPlaying", &ParticleSystem::isPlaying);
}

namespace {
uint64_t g_seedCounter = 0x9E3779B97F4A7C15ull;
}

ParticleSystem::~ParticleSystem() { LiveList<ParticleSystem>::remove(this); }

void ParticleSystem::awake() {
  // A private sequence: particles must not shift the game's seeded random source.
  g_seedCounter += 0x9E3779B97F4A7C15ull;
  // The generator in random01() only shifts and xors, so a zero state would stay zero for good;
  // the set bit rules that out. This comes before play(), which may already draw numbers.
  rng_ = g_seedCounter | 1;
  if (playOnAwake) play();
}

void ParticleSystem::onEnable() { LiveList<ParticleSystem>::add(this); }
void ParticleSystem::onDisable() { LiveList<ParticleSystem>::remove(this); }
const std::vector<ParticleSystem*>& ParticleSystem::all() { return LiveList<ParticleSystem>::items(); }

float ParticleSystem::random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 7;
  rng_ ^= rng_ << 17;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return float(rng_ >> 40) / float(1ull << 24);
}

void ParticleSystem::play() {
  // A one-shot system emits here and nowhere else, and only when it wasn't playing, so stop() must
  // come before another burst. With no burst set, a rate of 2.5 gives 3 particles.
  if (!loop && !playing_) emit(burst > 0 ? burst : int(std::ceil(rate)));
  playing_ = true;
  pending_ = 0;
}

// Ends emission only; living particles move on until their lifetime is over.
void ParticleSystem::stop() { playing_ = false; }
void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::spawnOne() {
  if (int(particles_.size()) >= std::max(0, maxParticles)) return;
  Particle p;
  Vec3 local;
  if (shape == "box")
    local = {(random01() - 0.5f) * boxSize.x, (random01() - 0.5f) * boxSize.y, (random01() - 0.5f) * boxSize.z};
  // A direction inside the cone of `spread` degrees around +z.
  float cosMax = std::cos(std::clamp(spread, 0.f, 180.f) * kDeg2Rad);
  // Picking the cosine evenly spreads directions evenly over the cone's cap instead of crowding
  // them at its axis. With spread 90, cosMax is 0 and a draw of 0.5 gives cz 0.5, 60 degrees off
  // the axis.
  float cz = 1 - random01() * (1 - cosMax);
  float sz = std::sqrt(std::max(0.f, 1 - cz * cz));
  float a = random01() * 2 * kPi;
  Vec3 dir{sz * std::cos(a), sz * std::sin(a), cz};
  float sp = speed * (0.75f + 0.5f * random01());
  if (worldSpace) {
    const Transform& t = transform();
    p.position = t.transformPoint(local);
    // Velocity takes the rotation alone, so the object's scale doesn't change the speed.
    p.velocity = t.rotation() * dir * sp;
  } else {
    p.position = local;
    p.velocity = dir * sp;
  }
  // The floor keeps age / lifetime finite in colorAt() and sizeAt().
  p.lifetime = std::max(0.01f, lifetime * (0.8f + 0.4f * random01()));
  p.sizeScale = 0.8f + 0.4f * random01();
  particles_.push_back(p);
}

void ParticleSystem::emit(int count) {
  for (int i = 0; i < count; ++i) spawnOne();
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  Vec3 g{0, -9.81f * gravity, 0};
  if (!worldSpace) g = transform().inverseTransformDirection(g);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  // Removal comes before emission, so expired particles free their places under maxParticles for
  // new ones.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (playing_ && loop && rate > 0) {
    // pending_ carries the fraction between frames: at rate 50 and dt 0.016 the first frame has
    // 0.8 and emits none, the second reaches 1.6, emits one and keeps 0.6.
    pending_ += rate * dt;
    int n = int(pending_);
    pending_ -= float(n);
    emit(n);
  }
}

void ParticleSystem::update() { simulate(engine().time().deltaTime); }

Color ParticleSystem::colorAt(const Particle& p) const {
  // A negative red in colorEnd means no fade, just as a negative sizeEnd below means constant
  // size.
  if (colorEnd.r < 0) return color;
  return lerp(color, colorEnd, p.age / p.lifetime);
}

float ParticleSystem::sizeAt(const Particle& p) const {
  float end = sizeEnd < 0 ? size : sizeEnd;
  return lerpf(size, end, p.age / p.lifetime) * p.sizeScale;
}

SK_REGISTER_COMPONENT(ParticleSystem)

}  // namespace sk
