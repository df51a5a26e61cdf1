#include "run/GuiEndRace.h"

#include "core/Common.h"
#include "core/Configuration.h"
#include "core/Names.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/render/TextMesh.h"
#include "ui/NumberFormat.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiEndRace)

void GuiEndRace::describe(Fields<GuiEndRace>& f) {
  describeScheme(f);
  f.field("_btn_back", &GuiEndRace::_btn_back)
      .field("_btn_mainmenu", &GuiEndRace::_btn_mainmenu)
      .field("_btn_resume", &GuiEndRace::_btn_resume)
      .field("_btn_restart", &GuiEndRace::_btn_restart)
      .field("_ganaPlayer", &GuiEndRace::_ganaPlayer)
      .field("_ganaIA", &GuiEndRace::_ganaIA)
      .field("_recompensa", &GuiEndRace::_recompensa)
      .message("setWinner", &GuiEndRace::setWinner)
      .message("goResume", &GuiEndRace::goResume)
      .message("goRestart", &GuiEndRace::goRestart)
      .message("goMenu", &GuiEndRace::goMenu);
}

int GuiEndRace::giftFor(eIALevel level) {
  switch (level) {
    case eIALevel::Basic: return Common::GiftIABasic;
    case eIALevel::Medium: return Common::GiftIAMedium;
    case eIALevel::Hard: return Common::GiftIAHard;
    case eIALevel::Extreme: return Common::GiftIAExtreme;
  }
  return 0;
}

void GuiEndRace::awake() {
  for (auto* h : {&_ganaIA, &_ganaPlayer, &_recompensa})
    if (GameObject* o = h->get()) o->setActive(false);
  // The rest as the pause screen, with its four main buttons only (the scheme and sound
  // buttons it has keep their pictures: this screen marks none).
  GuiInGameOptions::awake();
}

void GuiEndRace::start() {
  // The winner is given right after the screen is made, so it is read on the first frame.
  Component* winner = _winner.get();
  if (!winner || rewarded_) return;
  if (winner->gameObject().name.rfind(names::kIACarRace, 0) == 0) {
    if (GameObject* o = _ganaIA.get()) o->setActive(true);
    return;
  }
  if (GameObject* o = _ganaPlayer.get()) o->setActive(true);
  GameObject* label = _recompensa.get();
  if (label) label->setActive(true);
  int gift = giftFor(Configuration::Instance().getRaceModeDifficult());
  rewarded_ = true;
  if (Market::Store* store = Market::Store::Instance()) {
    store->Give(store->FindCoin(), float(gift));
    store->Save();
  }
  if (label)
    if (auto* t = label->getComponentInChildren<TextMesh>(true)) t->text = "+" + formatNumber(gift);
}

}  // namespace sk
