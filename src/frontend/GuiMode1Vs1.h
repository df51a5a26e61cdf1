// The race-level screen: the tournament level, a race or the tournament race, and back. The
// buttons play their press and release animation; the action follows the release animation.
// Level L is ridden at night with chance (L - 1) / 32.
#pragma once
#include "platform/Fields.h"
#include "ui/TouchScreen.h"

namespace sk {

class TextMesh;

class GuiMode1Vs1 : public TouchScreen {
  SK_COMPONENT(GuiMode1Vs1)
 public:
  static constexpr int kNightDraws = 32;

  Handle<TextMesh> Txt_Level;
  Handle<GameObject> _button_Back;
  Handle<GameObject> _button_Mirror;
  Handle<GameObject> _button_Tournament;

  GuiMode1Vs1();
  static void describe(Fields<GuiMode1Vs1>& f);
  void start() override;

  void goMirror();
  void goTournament();
  void goBack();
  // Night for a draw from 1 to 32 at a level: the draw is below the level.
  static bool nightFor(int draw, int level) { return draw < level; }

 protected:
  void onBack() override;
};

}  // namespace sk
