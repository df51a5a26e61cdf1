/*
 * Reads the road's shared measures from a JSON settings file the first time an engine asks, and
 * hands out the same stored copy from then on. read() starts from the built-in defaults and
 * replaces one only with a value that passes its check, so a bad entry costs a warning and nothing
 * else.
 */
#include "core/RoadFigures.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

namespace {
constexpr const char* kFile = "settings/road.json";

struct Loaded {
  bool done = false;
  RoadFigures figures;
};

RoadFigures read(const std::string& path) {
  RoadFigures f;
  auto text = files::read(path);
  if (!text) {
    log::warning(path + ": cannot be read; the road is taken as " + std::to_string(int(f.roadWidth)) + " wide");
    return f;
  }
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  auto number = [&](const char* key, float lo, float& out) {
    // Text that does not parse gives a value that is no object, so every key then warns and keeps
    // its default.
    auto it = j.is_object() ? j.find(key) : j.end();
    if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo) {
      log::warning(path + ": '" + key + "' expects a number of at least " + std::to_string(lo) + "; keeping " +
                   std::to_string(out));
      return;
    }
    out = it->get<float>();
  };
  float lanes = float(f.laneCount);
  number("segmentLength", 1, f.segmentLength);
  number("roadWidth", 1, f.roadWidth);
  number("laneCount", 1, lanes);
  // The fraction is dropped: 4.7 in the file gives 4 lanes.
  f.laneCount = int(lanes);
  return f;
}
}  // namespace

const RoadFigures& RoadFigures::of(const Engine& e) {
  auto& l = const_cast<Engine&>(e).local<Loaded>();
  if (!l.done) {
    l.figures = read(files::join(const_cast<Engine&>(e).content().root(), kFile));
    // Set after a failed read too, so the warnings appear once per engine.
    l.done = true;
  }
  return l.figures;
}

}  // namespace sk
