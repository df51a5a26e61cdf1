// On the root of every road segment: removes the segment once the player's bike is more than
// 1000 units past its origin, never in races and never while the rider lies crashed (the road
// behind a crash stays for a revive). It also notes the environment the bike is riding through.
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"
#include "core/Enums.h"

namespace sk {

class RoadTypeEnvironment;

class RoadDestroyer : public Component {
  SK_COMPONENT(RoadDestroyer)
 public:
  static constexpr float kRemoveBehind = 1000.f;

  InterfaceHandle<RunLink> _game;  // the run
  InterfaceHandle<RunMotorcycle> _car;  // the bike's controller

  void awake() override;
  void update() override;

  // The rule for a bike at `bikeZ`: true when the segment goes.
  static bool shouldRemove(eGameMode mode, float segmentZ, float bikeZ, bool crashed);

 private:
  Handle<RoadTypeEnvironment> body_;
  float length_ = 200.f;
  Handle<GameObject> bike_;  // the bike `_car` belongs to, so a replaced bike is noticed
  uint64_t searchedAt_ = ~0ull;  // tree revision of the last search that found no controller
};

}  // namespace sk
