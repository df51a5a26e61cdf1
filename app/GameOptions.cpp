#include "App.h"

#include "autopilot/AutopilotInstaller.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "core/Configuration.h"
#include "core/Enums.h"
#include "core/Names.h"

namespace sk {

// The command line stands in for the menus: it writes the same choices into the settings.
void applyGameOptions(const Options& o, Engine& e) {
  // First launch straight into a scene: in-game music starts on, as the first scene's
  // first-launch defaults would have made it. Preferences that could not be read are not a
  // first launch.
  if (startScene(o) != sceneNames::kFirst && e.prefs().persistent() &&
      !e.prefs().hasKey(Configuration::kMusicInGame))
    e.prefs().setInt(Configuration::kMusicInGame, 1);
  Configuration& cfg = Configuration::Instance();
  if (o.mode) cfg.setGameMode(eGameMode(*o.mode));
  if (o.level) cfg.setRaceModeDifficult(eIALevel(*o.level));
  if (o.night) cfg.setNightMode(true);
  // The tutorial overlay holds the countdown until it is tapped away; a headless run without an
  // input script (or one taking a screenshot) has nobody to tap it, so it counts as seen.
  if ((o.headless || !o.screenshotFile.empty()) && o.inputFile.empty() && !cfg.getTutorialShowed()) {
    log::info("headless run without input: the tutorial counts as seen");
    cfg.setTutorialShowed();
  }
  if (o.autopilot) AutopilotInstaller::install(e);
}

}  // namespace sk
