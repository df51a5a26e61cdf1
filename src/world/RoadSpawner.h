// The trigger on every road segment: the first time the rider (or the race opponent) enters
// it, one segment of the next kind is added at the far end of the road.
#pragma once
#include "platform/Fields.h"
#include "core/Enums.h"

namespace sk {

class Collider;
class PerformanceScript;

class RoadSpawner : public Component {
  SK_COMPONENT(RoadSpawner)
 public:
  bool _collision = false;  // fired already
  Handle<GameObject> _FPS;
  Handle<PerformanceScript> _PerformanceScript;

  static void describe(Fields<RoadSpawner>& f);
  void awake() override;
  void onTriggerEnter(Collider& other) override;

  // Advances the road sequence one segment and adds a segment of the resulting kind at pos.
  // Returns the new segment, or null when the kind has no template.
  GameObject* spawnRoad(Vec3 pos);
  // The far end of the whole road: the largest z of the objects tagged "frontLimit", not
  // below 0.
  float frontZ() const;
  void FrontLimitsDestroy();
};

}  // namespace sk
