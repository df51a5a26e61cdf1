#include "App.h"

#include "motorcycle/AutopilotInstaller.h"
#include "run/Configuration.h"
#include "run/Enums.h"

namespace sk {

// The command line stands in for the menus: it writes the same choices into the settings.
void applyGameOptions(const Options& o, Engine& e) {
  Configuration& cfg = Configuration::Instance();
  if (o.mode) cfg.setGameMode(eGameMode(*o.mode));
  if (o.level) cfg.setRaceModeDifficult(eIALevel(*o.level));
  if (o.night) cfg.setNightMode(true);
  if (o.autopilot) AutopilotInstaller::install(e);
}

}  // namespace sk
