/*
 * Draws three turning rates between -2 and 2 on waking, then adds them to a stored rotation each
 * frame.
 */
#include "world/CowUfo.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(CowUfo)

void CowUfo::awake() {
  rot = transform().eulerAngles();
  Random& r = engine().random();
  rotx = r.range(-2.f, 2.f);
  roty = r.range(-2.f, 2.f);
  rotz = r.range(-2.f, 2.f);
}

void CowUfo::update() {
  rot += Vec3{rotx, roty, rotz};
  transform().setEulerAngles(rot);
}

}  // namespace sk
