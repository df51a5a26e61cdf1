// The lanes of the road: x = 0 to the road width, lanes numbered from 1 at x = 0.
#pragma once

namespace sk {

class Engine;
class RunQueries;

struct LaneGeometry {
  float roadWidth = 10.f;
  int laneCount = 4;

  float laneWidth() const { return laneCount > 0 ? roadWidth / float(laneCount) : roadWidth; }
  // Centre of lane n (1-based).
  float laneCenter(int n) const { return laneWidth() * float(n) - laneWidth() * 0.5f; }

  // The run's road (AnchoRoad, CantidadCarriles); without a run, the road the segments are
  // built for.
  static LaneGeometry of(const Engine& e, const RunQueries* run);
};

}  // namespace sk
