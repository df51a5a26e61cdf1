// The garage camera: a finger drag orbits the shown motorcycle, a pinch zooms. The garage
// screens switch it on and off.
#pragma once
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class DragMouseOrbit : public Component {
  SK_COMPONENT(DragMouseOrbit)
 public:
  Handle<GameObject> target;
  float distance = 4;
  float xSpeed = 2.5f;
  float ySpeed = 2.5f;
  float yMinLimit = 5;
  float yMaxLimit = 80;
  float distanceMin = 3;
  float distanceMax = 4;
  float smoothTime = 2;
  float rotationXAxis = 0;
  float rotationYAxis = 0;
  float velocityX = 0;
  float velocityY = 0;

  // A touch moving this many pixels reads as one unit of the desktop mouse axes.
  static constexpr float kPixelsToAxis = 0.1f;

  static void describe(Fields<DragMouseOrbit>& f);
  void awake() override;
  void onEnable() override;
  void lateUpdate() override;

  void setTarget(GameObject* t) { target = t; }
  static float clampAngle(float angle, float min, float max);

 private:
  void takePose();
};

}  // namespace sk
