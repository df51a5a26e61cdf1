/*
 * Shows one rider at a time on the motorcycle picked earlier and saves the choice when play is
 * pressed. start() places the motorcycle before showRider(), because a rider is made at the
 * motorcycle's transform and becomes its child. IndexCond and _selectedConductorType change
 * together in showRider(), which both arrows end in: the left one directly, the right one through
 * _preNext and the next update(). fixedUpdate() holds the pair in the middle of the turntable
 * while the physics moves it up and down.
 */
#include "frontend/GuiConductorSelection.h"

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/PrefabsList.h"
#include "frontend/GarageRules.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioListener.h"
#include "platform/device/Device.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "services/VdAds.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiConductorSelection)


void GuiConductorSelection::describe(Fields<GuiConductorSelection>& f) {
  using S = GuiConductorSelection;
  // Layer and _base belong to base classes, so the casts turn their member pointers into pointers
  // to members of this class, like the others in the chain.
  f.field("Layer", static_cast<int S::*>(&TouchScreen::Layer))
      .field("btn_play", &S::btn_play)
      .field("btn_back", &S::btn_back)
      .field("btn_Left", &S::btn_Left)
      .field("btn_Right", &S::btn_Right)
      .field("Panel_Blanco", &S::Panel_Blanco)
      .field("color", &S::color)
      .field("_base", static_cast<Handle<GameObject> S::*>(&TurntableScreen::_base))
      .field("FullVersionUrl", &S::FullVersionUrl)
      .message("goRight", &S::goRight)
      .message("goLeft", &S::goLeft)
      .message("goPlay", &S::goPlay)
      .message("goBack", &S::goBack);
}

void GuiConductorSelection::start() {
  onButton("btn_right", [this] { goRight(); });
  onButton("btn_left", [this] { goLeft(); });
  onButton("btn_back", [this] { goBack(); });
  onButton("btn_play", [this] { goPlay(); });
  onButton("btn_store", [this] { engine().loadScene("SceneStore"); });

  // Laid out for the screen's aspect, as the motorcycle screen is.
  fitToScreen();
  Configuration& cfg = Configuration::Instance();
  // 1.
  offerFullVersion();
  // 2. The motorcycle chosen on the motorcycle screen.
  IndexCar = garage::checkedIndex(cfg.getIndexCarSelect(), garage::kCarCount, "motorcycle index");
  // The subscript does no range check of its own, so the saved index has to go through
  // checkedIndex first.
  _selectedCarType = garage::kCarOrder[size_t(IndexCar)];
  // Has to come before showRider: without a motorcycle in _selectedCar no rider is made.
  placeMotorcycle(_selectedCarType, {0, 5, 0}, {2, 165, 5});
  // 3.-4.
  showRider(garage::checkedIndex(cfg.getIndexConductorSelect(), int(garage::kRiderOrder.size()), "rider index"));
}

// Asks nothing when the setting is off or there is no ad service. The address is copied into the
// callback, so a late answer does not read this object's field.
void GuiConductorSelection::offerFullVersion() {
  if (!Configuration::Instance().getShowFullVersion()) return;
  VdAds* ads = VdAds::Instance();
  if (!ads) return;
  std::string url = FullVersionUrl;
  ads->Prompt("Tolvarine FULL", "Would you like to buy Tolvarine FULL + AD-FREE?",
              [url](bool yes) {
                if (yes) device::urlOpener().open(url);
              },
              this);
}

// The index must be a valid subscript of kRiderOrder; callers get it from checkedIndex or
// wrapIndex. The downward push comes last, after the motorcycle has been lifted to height 2, so
// each change of rider ends in a short drop.
void GuiConductorSelection::showRider(int index) {
  IndexCond = index;
  _selectedConductorType = garage::kRiderOrder[size_t(IndexCond)];
  instantiatePlayerConductor();
  if (GameObject* bike = _selectedCar.get())
    if (auto* rb = bike->getComponent<Rigidbody>()) rb->setVelocity({0, -5, 0});
}

// The old rider goes first and its handle is cleared, so an early return for want of a motorcycle
// or a template leaves the seat empty and the handle null.
void GuiConductorSelection::instantiatePlayerConductor() {
  if (GameObject* old = _selectedConductor.get()) engine().destroy(old);
  _selectedConductor.reset();
  GameObject* bike = _selectedCar.get();
  PrefabsList* list = prefabs();
  TemplateRef t = list ? list->getPlayerConductor(_selectedConductorType) : TemplateRef();
  if (!bike || t.empty()) return;
  Transform& b = bike->transform();
  GameObject* rider = engine().instantiate(t, b.position(), b.rotation());
  // The rider must not bring a listener of its own into the scene.
  if (auto* ear = rider->getComponent<AudioListener>()) engine().destroy(ear);
  // No "Game" here: the garage poses apply.
  rider->sendMessage(messages::kSetSitDown, int(_selectedCarType));
  // The rider starts with the motorcycle's rotation; the half turn is multiplied on the right, so
  // it is about the rider's own upright axis, tilted as the motorcycle is.
  rider->transform().setRotation(rider->transform().rotation() * Quat::angleAxis(180, {0, 1, 0}));
  // As a child the rider follows the motorcycle when it turns, and also the move to height 2 just
  // below.
  rider->transform().setParent(&b);
  _selectedConductor = rider;
  Vec3 here = transform().position();
  b.setPosition({here.x, 2, here.z});
}

// Both directions pass the size of kRiderOrder, so a longer list needs no change here.
void GuiConductorSelection::goNext() { showRider(garage::wrapIndex(IndexCond, +1, int(garage::kRiderOrder.size()))); }
void GuiConductorSelection::goLeft() { showRider(garage::wrapIndex(IndexCond, -1, int(garage::kRiderOrder.size()))); }

// Type and index are saved as a pair and before the scene changes; start() reads the index back to
// show the same rider again.
void GuiConductorSelection::goPlay() {
  Configuration& cfg = Configuration::Instance();
  cfg.setPlayerConductorType(_selectedConductorType);
  cfg.setIndexConductorSelected(IndexCond);
  engine().loadScene("SceneModeSelection");
}

// Saves nothing: a rider only looked at is forgotten unless play was pressed.
void GuiConductorSelection::goBack() { engine().loadScene("SceneCarSelection"); }

void GuiConductorSelection::onPressed(GameObject& button) {
  // The shop opens on the press itself.
  if (button.name == "btn_store") engine().loadScene("SceneStore");
  else if (button.name == "btn_confirm_no") {
    if (GameObject* c = _guiConfirm.get()) engine().destroy(c);
    _guiConfirm.reset();
  }
}

// The height p.y is left to the physics, while x and z are put back to 0 at every step, so the
// motorcycle cannot drift off the turntable.
void GuiConductorSelection::fixedUpdate() {
  GameObject* bike = _selectedCar.get();
  if (!bike) return;
  Vec3 p = bike->transform().position();
  if (GameObject* rider = _selectedConductor.get()) rider->transform().setPosition(p);
  bike->transform().setPosition({0, p.y, 0});
}

void GuiConductorSelection::update() {
  // 1. The next rider, a frame after the arrow.
  if (_preNext) {
    // Cleared before the step, so one press moves one rider; several presses within a frame also
    // count as one.
    _preNext = false;
    goNext();
  }
  // 2. The white panel fades out as the scene opens.
  if (GameObject* panel = Panel_Blanco.get(); panel && panel->activeSelf()) {
    // Alpha drops by the frame time, so from 1 the fade takes about a second. Below 0.01 the panel
    // is switched off and this block is skipped from then on.
    if (color.a >= 0.01f) {
      color.a -= engine().time().deltaTime;
      if (auto* s = panel->getComponent<SpriteRenderer>()) s->color = color;
      else if (auto* m = panel->getComponent<MeshRenderer>()) m->color = color;
    } else {
      panel->setActive(false);
    }
  }
  // 3.-4.
  readTouchesAndTurn();
}

}  // namespace sk
