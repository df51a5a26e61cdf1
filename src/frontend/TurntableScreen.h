// What the two selection screens share: a model standing on the turntable "Base" that turns by
// itself, or by a finger dragged over the object "area_rotation"; the screen laid out across by
// the display's aspect; the model made from the template catalogue.
#pragma once
#include "core/Enums.h"
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"
#include "ui/TouchScreen.h"

namespace sk {

class PrefabsList;

class TurntableScreen : public TouchScreen {
 public:
  static constexpr float kAutoTurn = 20;    // degrees a second while nobody drags
  static constexpr float kDragTurn = 0.5f;  // degrees per pixel dragged

  TurntableScreen() : TouchScreen(touch_variants::kSelection) {}

  Handle<GameObject> _base;
  Handle<GameObject> _selectedCar;
  float _lastX = 0;
  bool rotateAreaTouched = false;

 protected:
  // The screen's own scale becomes (getScaleXFactor, getScaleYFactor, 1).
  void fitToScreen();
  // Replaces the shown motorcycle by a copy of its template at `at`, turned to `euler`; the
  // turntable turns to face the same way. Null when there is no template.
  GameObject* placeMotorcycle(ePlayerCarType type, Vec3 at, Vec3 euler);
  PrefabsList* prefabs() const;
  // Reads the touches, then turns the model by itself unless a finger dragged it this frame.
  void readTouchesAndTurn();
  void onHold(const Touch& t) override;

 private:
  void turn(float degrees);
};

}  // namespace sk
