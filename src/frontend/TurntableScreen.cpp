/*
 * Shows a motorcycle on a turntable and turns both together, by a drag or on its own. Reading the
 * touches leads to onHold, which turns by the finger's movement and sets rotateAreaTouched;
 * readTouchesAndTurn then uses the flag to skip the automatic turn and clears it for the next
 * frame.
 */
#include "frontend/TurntableScreen.h"

#include <string>

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/PrefabsList.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioListener.h"
#include "ui/GuiRaycast.h"

namespace sk {

void TurntableScreen::fitToScreen() {
  Configuration& cfg = Configuration::Instance();
  transform().setLocalScale({cfg.getScaleXFactor(), cfg.getScaleYFactor(), 1});
}

PrefabsList* TurntableScreen::prefabs() const {
  GameObject* list = engine().findWithTag(tags::kPrefabsList);
  return list ? list->getComponent<PrefabsList>() : nullptr;
}

GameObject* TurntableScreen::placeMotorcycle(ePlayerCarType type, Vec3 at, Vec3 euler) {
  // The old model goes before the template is looked up, so a null return leaves the turntable
  // empty.
  if (GameObject* old = _selectedCar.get()) engine().destroy(old);
  _selectedCar.reset();
  PrefabsList* list = prefabs();
  TemplateRef t = list ? list->getPlayerCar(type) : TemplateRef();
  if (t.empty()) {
    log::error(std::string("selection screen: no template for ") + toString(type));
    return nullptr;
  }
  GameObject* bike = engine().instantiate(t, at, Quat::euler(euler));
  _selectedCar = bike;
  if (GameObject* base = engine().find("Base")) base->transform().setEulerAngles({0, 220, 0});
  // The scene's camera listens, not the model.
  if (auto* ear = bike->getComponent<AudioListener>()) engine().destroy(ear);
  return bike;
}

void TurntableScreen::turn(float degrees) {
  GameObject* base = _base.get();
  if (!base) return;
  Vec3 e = base->transform().eulerAngles();
  e.y += degrees;
  base->transform().setEulerAngles(e);
  // The motorcycle takes the base's angles outright, so a difference between the two ends at the
  // first turn.
  if (GameObject* bike = _selectedCar.get()) bike->transform().setEulerAngles(e);
}

void TurntableScreen::onHold(const Touch& t) {
  if (t.phase == TouchPhase::Began) _lastX = t.position.x;  // a new finger starts from where it lands
  GameObject* hit = gui::raycast(engine(), t.position, variant().rayLength, Layer).object;
  if (hit && hit->name == "area_rotation") {
    // Dragging left turns by a positive angle: from x 300 to 280 is 20 * 0.5 = 10 degrees.
    turn((_lastX - t.position.x) * kDragTurn);
    rotateAreaTouched = true;
  }
  // Kept up to date off the area too, so a finger sliding back onto it turns by its last step and
  // not by the whole way.
  _lastX = t.position.x;
}

void TurntableScreen::readTouchesAndTurn() {
  readTouches();
  if (!rotateAreaTouched) turn(kAutoTurn * engine().time().deltaTime);
  rotateAreaTouched = false;
}

}  // namespace sk
