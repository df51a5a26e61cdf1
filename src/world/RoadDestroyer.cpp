#include "world/RoadDestroyer.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "core/Links.h"
#include "world/RoadTypeEnvironment.h"
#include "world/WorldReport.h"

namespace sk {

SK_REGISTER_COMPONENT(RoadDestroyer)

void RoadDestroyer::awake() {
  _game = findRun(engine());
  if (Transform* b = transform().find(names::kRoadBody)) body_ = b->gameObject().getComponent<RoadTypeEnvironment>();
  if (Transform* front = transform().find(names::kFrontLimit)) length_ = front->localPosition().z;
}

bool RoadDestroyer::shouldRemove(eGameMode mode, float segmentZ, float bikeZ, bool crashed) {
  if (mode == eGameMode::Race || mode == eGameMode::RaceT) return false;
  return !crashed && bikeZ > segmentZ + kRemoveBehind;
}

void RoadDestroyer::update() {
  if (!_game)
    _game = findRun(engine());
  RunLink* game = _game.get();
  if (!game) return;
  GameObject* bike = game->getPlayerCar();
  if (!bike) return;
  // A new bike (run start, revive): fetch its controller and wait a frame.
  if (bike_.get() != bike) {
    bike_ = bike;
    _car = bike->getComponent<RunMotorcycle>();
    return;
  }
  // (A bike whose controller left gets one back only with a change to the tree.)
  if (!_car && searchedAt_ != engine().treeRevision()) {
    _car = bike->getComponent<RunMotorcycle>();
    searchedAt_ = engine().treeRevision();
  }
  RunMotorcycle* car = _car.get();
  float z = transform().position().z;
  float bikeZ = bike->transform().position().z;
  if (RoadTypeEnvironment* env = body_.get(); env && bikeZ >= z && bikeZ < z + length_)
    worldreport::environmentEntered(engine(), env->getEnvironment());
  // The controller leaves the bike after the throw: a bike without one lies crashed.
  if (!shouldRemove(game->getGameMode(), z, bikeZ, !car || car->isCrashed())) return;
  ++worldreport::counters(engine()).segmentsRemoved;
  engine().destroy(&gameObject());
}

}  // namespace sk
