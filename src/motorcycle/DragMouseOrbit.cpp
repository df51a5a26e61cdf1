/*
 * Lets the player circle a target by dragging and zoom by pinching. In lateUpdate, finger movement
 * feeds two velocities, the velocities feed the two angles, and the camera pose is rebuilt from
 * the angles and the distance. The velocities fade at the end of the frame, so the orbit glides on
 * after the finger lifts. Without a target, lateUpdate leaves the camera where takePose put it.
 */
#include "motorcycle/DragMouseOrbit.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

void DragMouseOrbit::describe(Fields<DragMouseOrbit>& f) {
  f.field("target", &DragMouseOrbit::target)
      .field("distance", &DragMouseOrbit::distance)
      .field("xSpeed", &DragMouseOrbit::xSpeed)
      .field("ySpeed", &DragMouseOrbit::ySpeed)
      .field("yMinLimit", &DragMouseOrbit::yMinLimit)
      .field("yMaxLimit", &DragMouseOrbit::yMaxLimit)
      .field("distanceMin", &DragMouseOrbit::distanceMin)
      .field("distanceMax", &DragMouseOrbit::distanceMax)
      .field("smoothTime", &DragMouseOrbit::smoothTime)
      .message("setTarget", &DragMouseOrbit::setTarget);
}

float DragMouseOrbit::clampAngle(float angle, float min, float max) {
  // One turn is folded away before clamping: with limits 2 and 80, 365 becomes 5 and stays there,
  // where a plain clamp would give 80.
  if (angle < -360.f) angle += 360.f;
  if (angle > 360.f) angle -= 360.f;
  return std::clamp(angle, min, max);
}

void DragMouseOrbit::takePose() {
  Vec3 e = transform().eulerAngles();
  rotationXAxis = e.x;
  rotationYAxis = e.y;
  transform().setPosition({-0.2000211f, 1.680671f, -7.085715f});
  transform().setRotation(Quat::euler(13.73f, 0, 0));
}

void DragMouseOrbit::awake() {
  takePose();
  // A body on the camera must not tumble as the orbit swings it round.
  if (auto* body = gameObject().getComponent<Rigidbody>()) body->freezeRotation = {1, 1, 1};
}

// Enabling overwrites the tuning fields, so values set on them earlier, such as the header's
// yMinLimit of 5, give way to these.
void DragMouseOrbit::onEnable() {
  distance = 4;
  xSpeed = 2.5f;
  ySpeed = 2.5f;
  yMinLimit = 2;
  yMaxLimit = 80;
  distanceMin = 2.5f;
  distanceMax = 5.6f;
  smoothTime = 2;
  takePose();
}

void DragMouseOrbit::lateUpdate() {
  GameObject* t = target.get();
  if (!t) return;
  Input& in = engine().input();
  // The cross-promotion bubble view, when the services bring it, takes the drags for itself.
  MsgResult bubbles;
  if (GameObject* cp = engine().find("CrossPromotionManager")) bubbles = cp->sendMessage("isInBubbleMode");
  bool dragging = !(bubbles && msg::toBool(*bubbles));
  for (const Touch& touch : in.touches()) {
    if (!dragging || touch.phase != TouchPhase::Moved) continue;
    // A drag of 10 pixels at speed 2.5 and distance 4 adds 0.2 degrees per frame.
    velocityX += xSpeed * touch.deltaPosition.x * kPixelsToAxis * distance * 0.02f;
    velocityY += ySpeed * touch.deltaPosition.y * kPixelsToAxis * 0.02f;
  }
  rotationYAxis += velocityX;
  rotationXAxis = clampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);

  if (in.touchCount() == 2 && in.touch(0).phase == TouchPhase::Moved && in.touch(1).phase == TouchPhase::Moved) {
    const Touch& a = in.touch(0);
    const Touch& b = in.touch(1);
    float now = (a.position - b.position).length();
    // Subtracting the deltas gives the finger gap one step earlier; a growing gap moves the camera
    // closer.
    float before = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).length();
    float step = 5 * engine().time().fixedDeltaTime;
    distance += now > before ? -step : step;
    distance = std::clamp(distance, distanceMin, distanceMax);
  }

  Quat rot = Quat::euler(rotationXAxis, rotationYAxis, 0);
  transform().setRotation(rot);
  // The offset points backwards along the camera's own view, so the target stays centred at
  // whatever angle.
  transform().setPosition(rot * Vec3{0, 0, -distance} + t->transform().position());

  float k = engine().time().deltaTime * smoothTime;
  velocityX = lerpf(velocityX, 0, k);
  velocityY = lerpf(velocityY, 0, k);
}

SK_REGISTER_COMPONENT(DragMouseOrbit)

}  // namespace sk
