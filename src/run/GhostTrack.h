// The best run of a mode as a compact track: the player's position and lean every `kStep`
// seconds of riding, with the run's score. Kept in the data folder ("ghost_oneway.json",
// "ghost_twoway.json") and ridden again by the ghost (GhostRider).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/Math.h"

namespace sk {

struct GhostSample {
  Vec3 position;
  float lean = 0;  // degrees, the motorcycle's roll
};

struct GhostTrack {
  static constexpr int kVersion = 1;
  static constexpr float kStep = 0.1f;          // seconds of riding between samples
  static constexpr size_t kMaxSamples = 36000;  // an hour of riding; longer runs keep their first hour
  static constexpr size_t kMaxFileBytes = size_t(4) << 20;

  float score = 0;
  std::vector<GhostSample> samples;

  // Where the ghost is `t` seconds into its run, between samples; nothing past its end.
  std::optional<GhostSample> at(double t) const;
  double length() const { return samples.empty() ? 0 : double(samples.size() - 1) * kStep; }

  std::string toText() const;
  // Reads a saved track; nothing, with the reason, for another version or a damaged file.
  static std::optional<GhostTrack> parse(const std::string& text, std::string& why);
  // The file of a mode's best run ("" for the modes that keep none: the races).
  static std::string fileName(eGameMode mode);
};

}  // namespace sk
