// The race-end variant of the pause screen: the same resume, restart, main menu, scheme and
// sound buttons (no privacy or consent), plus the banner of who won and, when the player did,
// the level's gift in coins. Nothing in the game makes it today; a race end could show it.
#pragma once
#include "run/GuiInGameOptions.h"

namespace sk {

class GuiEndRace : public GuiInGameOptions {
  SK_COMPONENT(GuiEndRace)
 public:
  Handle<Component> _winner;  // the winning motorcycle's controller
  Handle<GameObject> _ganaPlayer;
  Handle<GameObject> _ganaIA;
  Handle<GameObject> _recompensa;

  static void describe(Fields<GuiEndRace>& f);
  void awake() override;
  void start() override;

  void setWinner(Component* winner) { _winner = winner; }
  // The coins beating an opponent of this level is worth.
  static int giftFor(eIALevel level);

 private:
  bool rewarded_ = false;
};

}  // namespace sk
