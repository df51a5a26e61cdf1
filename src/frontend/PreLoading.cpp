#include "frontend/PreLoading.h"

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(PreLoading)

void PreLoading::start() {
  Engine& e = engine();
  Prefs& p = e.prefs();
  // 1. First launch (the in-game music key was never written): music and sound on. The settings
  // read them again, so the first press of a switch already changes what is stored.
  if (p.getInt(Configuration::kMusicInGame, 2) == 2) {
    p.setInt(Configuration::kMusicInGame, 1);
    p.setInt(Configuration::kSound, 1);
    Configuration::Instance().loadData();
  }
  // 2.-4.
  e.time().timeScale = 1;
  p.setString(Configuration::kReturning, "netReturning");
  scenes::request(e, sceneNames::kLoading);
}

}  // namespace sk
