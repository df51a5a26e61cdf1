// On a tunnel segment, above its lamps: lamps behind the rider go out for good, and only the
// few just ahead (under 50 units) are lit, so a tunnel costs a handful of lights.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Fields.h"

namespace sk {

class Light;

class TunnelLightController : public Component {
  SK_COMPONENT(TunnelLightController)
 public:
  Handle<GameObject> _Moto;

  void awake() override;
  void update() override;
  // The rule for a rider at z.
  void updateLamps(float bikeZ);

 private:
  std::vector<Light*> lights_;
  uint64_t lightsAt_ = ~0ull;  // the engine's tree revision when lights_ was gathered
};

}  // namespace sk
