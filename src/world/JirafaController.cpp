/*
 * Waits out a random delay, then sways the neck about its rest pose.
 */
#include "world/JirafaController.h"

#include <cmath>

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(JirafaController)

void JirafaController::describe(Fields<JirafaController>& f) { f.field("animator", &JirafaController::animator); }

void JirafaController::awake() {
  animating = false;
  _randStartAnim = engine().random().range(0.f, 3.5f);
  timerControler = 0;
  if (GameObject* a = animator.get()) neckRest_ = a->transform().localRotation();
}

void JirafaController::update() {
  float dt = engine().time().deltaTime;
  timerControler += dt;
  if (!animating) {
    if (timerControler < _randStartAnim) return;
    animating = true;
    if (engine().random().range(0, 11) <= 5) transform().setLocalScale({-1, 1, 1});
  }
  if (GameObject* a = animator.get()) {
    // The timer also counted the delay, so a start at 2 seconds begins at sin(2.6) * 7, about 3.6.
    // Turning from the stored rest pose each frame keeps errors from adding up.
    float sway = std::sin(float(timerControler) * 1.3f) * 7.f;
    a->transform().setLocalRotation(neckRest_ * Quat::euler(sway, sway * 0.4f, 0));
  }
}

}  // namespace sk
