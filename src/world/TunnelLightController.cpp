#include "world/TunnelLightController.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/render/Light.h"

namespace sk {

SK_REGISTER_COMPONENT(TunnelLightController)

void TunnelLightController::awake() {
  _Moto = engine().findWithTag(tags::kPlayerCar);
  lights_.reserve(16);
}

void TunnelLightController::update() {
  // A revive or restart brings a new bike: look it up again.
  if (!_Moto) _Moto = engine().findWithTag(tags::kPlayerCar);
  if (GameObject* m = _Moto.get()) updateLamps(m->transform().position().z);
}

void TunnelLightController::updateLamps(float bikeZ) {
  // The lamps are gathered again only when the tree may have changed (one going out changes it).
  if (lightsAt_ != engine().treeRevision()) {
    lights_.clear();
    gameObject().getComponentsInChildren<Light>(lights_, true);
    lightsAt_ = engine().treeRevision();
  }
  for (Light* l : lights_) {
    float dz = l->transform().position().z - bikeZ;
    if (dz < 0) {
      engine().destroy(l);
      continue;
    }
    l->setEnabled(dz > 0 && dz < 50.f);
  }
}

}  // namespace sk
