// Seats the autopilot on the player's motorcycle: a service object that survives scene loads
// and, every frame, gives the motorcycle tagged "PlayerCar" an Autopilot when it has none (a
// revive or a restart builds a new motorcycle).
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"

namespace sk {

class Engine;

class AutopilotInstaller : public Component {
  SK_COMPONENT(AutopilotInstaller)
 public:
  static constexpr const char* kObjectName = "Autopilot";

  void update() override;
  // Creates the service object once; later calls find it.
  static AutopilotInstaller* install(Engine& e);

 private:
  InterfaceHandle<RunLink> run_;
};

}  // namespace sk
