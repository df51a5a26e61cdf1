#include "autopilot/AutopilotInstaller.h"

#include "core/Names.h"
#include "autopilot/Autopilot.h"
#include "platform/Engine.h"

namespace sk {

void AutopilotInstaller::update() {
  GameObject* bike = engine().findWithTag(tags::kPlayerCar);
  if (bike && !bike->getComponent<Autopilot>() && bike->getComponent<CarController>()) bike->addComponent<Autopilot>();
}

AutopilotInstaller* AutopilotInstaller::install(Engine& e) {
  if (GameObject* o = e.find(kObjectName))
    if (auto* i = o->getComponent<AutopilotInstaller>()) return i;
  GameObject* o = e.createObject(kObjectName);
  e.dontDestroyOnLoad(o);
  return o->addComponent<AutopilotInstaller>();
}

SK_REGISTER_COMPONENT(AutopilotInstaller)

}  // namespace sk
