/*
 * Supplies the road's width and lane count, from the live run if given, otherwise from
 * RoadFigures.
 */
#include "core/LaneGeometry.h"

#include "core/Links.h"
#include "core/RoadFigures.h"

namespace sk {

LaneGeometry LaneGeometry::of(const Engine& e, const RunQueries* run) {
  if (run) return run->lanes();
  const RoadFigures& road = RoadFigures::of(e);
  return LaneGeometry{road.roadWidth, road.laneCount};
}

}  // namespace sk
