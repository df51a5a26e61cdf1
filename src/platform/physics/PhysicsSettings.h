// World settings read from content/physics.json: layer names, the collision matrix, gravity
// and solver figures. Shared by the Bullet back end and the layer look-ups (which work with
// or without a back end installed).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace sk {

constexpr int kLayerCount = 32;

struct PhysicsSettings {
  std::array<std::string, kLayerCount> layerNames;
  // Bit j of collides[i]: layers i and j touch.
  std::array<uint32_t, kLayerCount> collides;
  Vec3 gravity{0, -9.81f, 0};
  int solverIterations = 10;
  bool queriesHitTriggers = true;
  // Bodies slower than these for a while fall asleep.
  float sleepLinear = 0.05f;
  float sleepAngular = 0.05f;

  PhysicsSettings();
  int nameToLayer(std::string_view name) const;
  bool layersCollide(int a, int b) const;
  void setLayersCollide(int a, int b, bool collide);

  // Parses the JSON text (comments allowed); false with `error` set when it is malformed.
  bool parse(const std::string& text, std::string& error);
  // The settings of a content folder, read once and cached; defaults (with a log line) when
  // the file is missing or broken.
  static const PhysicsSettings& forContent(const std::string& contentRoot);
};

}  // namespace sk
