/*
 * Turns a recorded ride into text and back, and finds the pose at a moment between samples.
 * Samples carry no time: index times kStep is their moment, so lookup and file must agree on the
 * step. A bad value rejects the whole track.
 */
#include "run/GhostTrack.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace sk {

namespace {
// Centimetres and tenths of a degree are all a ghost needs, and keep the file small.
double rounded(float v, double unit) { return std::round(double(v) / unit) * unit; }
}  // namespace

std::optional<GhostSample> GhostTrack::at(double t) const {
  if (samples.empty() || t < 0 || t > length()) return std::nullopt;
  double f = t / kStep;
  // The fraction of f is the way to the next sample: f = 2.25 blends samples 2 and 3 a quarter
  // along. The min keeps rounding at the end inside the list.
  size_t i = std::min(size_t(f), samples.size() - 1);
  if (i + 1 >= samples.size()) return samples.back();
  float k = float(f - double(i));
  const GhostSample &a = samples[i], &b = samples[i + 1];
  return GhostSample{a.position + (b.position - a.position) * k, a.lean + (b.lean - a.lean) * k};
}

std::string GhostTrack::toText() const {
  nlohmann::json flat = nlohmann::json::array();
  // Four numbers per sample, in the order parse reads them back.
  for (const GhostSample& s : samples) {
    flat.push_back(rounded(s.position.x, 0.01));
    flat.push_back(rounded(s.position.y, 0.01));
    flat.push_back(rounded(s.position.z, 0.01));
    flat.push_back(rounded(s.lean, 0.1));
  }
  nlohmann::json j = {{"version", kVersion}, {"score", score}, {"step", kStep}, {"samples", flat}};
  return j.dump() + "\n";
}

std::optional<GhostTrack> GhostTrack::parse(const std::string& text, std::string& why) {
  // With exceptions off, broken text gives a discarded value, which fails the object check too.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    why = "not a ghost track";
    return std::nullopt;
  }
  if (j.value("version", 0) != kVersion) {
    why = "a ghost track of another version";
    return std::nullopt;
  }
  // A missing key becomes null and fails the type checks below.
  const nlohmann::json& s = j.value("samples", nlohmann::json());
  const nlohmann::json& score = j.value("score", nlohmann::json());
  const nlohmann::json& step = j.value("step", nlohmann::json());
  if (!s.is_array() || s.size() % 4 != 0 || s.size() / 4 > kMaxSamples || !score.is_number() || !step.is_number() ||
      std::fabs(step.get<double>() - kStep) > 1e-6) {
    why = "damaged";
    return std::nullopt;
  }
  GhostTrack t;
  t.score = score.get<float>();
  t.samples.reserve(s.size() / 4);
  for (size_t i = 0; i < s.size(); i += 4) {
    float v[4];
    for (size_t k = 0; k < 4; ++k) {
      if (!s[i + k].is_number() || !std::isfinite(s[i + k].get<double>()) || std::fabs(s[i + k].get<double>()) > 1e7) {
        why = "damaged";
        return std::nullopt;
      }
      v[k] = s[i + k].get<float>();
    }
    t.samples.push_back({{v[0], v[1], v[2]}, v[3]});
  }
  // A finite double can still overflow to infinity as a float.
  if (!std::isfinite(t.score)) {
    why = "damaged";
    return std::nullopt;
  }
  return t;
}

// An empty name marks a mode without ghosts; GhostRider then stays inactive.
std::string GhostTrack::fileName(eGameMode mode) {
  switch (mode) {
    case eGameMode::OneWay: return "ghost_oneway.json";
    case eGameMode::TwoWay: return "ghost_twoway.json";
    default: return "";
  }
}

}  // namespace sk
