#include "core/LaneGeometry.h"

#include "run/Game.h"

namespace sk {

LaneGeometry LaneGeometry::of(const Game* game) {
  LaneGeometry g;
  if (!game) return g;
  g.roadWidth = game->AnchoRoad;
  g.laneCount = game->CantidadCarriles > 0 ? game->CantidadCarriles : 1;
  return g;
}

}  // namespace sk
