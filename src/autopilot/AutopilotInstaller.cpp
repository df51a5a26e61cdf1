#include "autopilot/AutopilotInstaller.h"

#include "core/Names.h"
#include "autopilot/Autopilot.h"
#include "core/Links.h"
#include "platform/Engine.h"

namespace sk {

void AutopilotInstaller::update() {
  // In a run, the run's motorcycle (no look-up by tag every frame); elsewhere the tagged one.
  RunLink* run = runOf(run_, engine());
  GameObject* bike = run ? run->getPlayerCar() : nullptr;
  if (!bike || !bike->compareTag(tags::kPlayerCar)) bike = engine().findWithTag(tags::kPlayerCar);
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
