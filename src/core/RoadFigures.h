// The figures the road templates and the code share (segment length, road width, lanes):
// written once, by the road generator, into content/settings/road.json, and read from there
// once per engine.
#pragma once

namespace sk {

class Engine;

struct RoadFigures {
  float segmentLength = 200.f;
  float roadWidth = 10.f;
  int laneCount = 4;

  // This engine's content folder's figures; a missing or broken file is a log line and these
  // defaults.
  static const RoadFigures& of(const Engine& e);
};

}  // namespace sk
