/*
 * Keeps the angles in rot and rewrites the whole rotation each update, so a rotation set elsewhere
 * does not last.
 */
#include "world/RotateWhellsCocechadora.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(RotateWhellsCocechadora)

void RotateWhellsCocechadora::describe(Fields<RotateWhellsCocechadora>& f) {
  f.field("velocity", &RotateWhellsCocechadora::velocity);
}

void RotateWhellsCocechadora::awake() { rot = transform().eulerAngles(); }

void RotateWhellsCocechadora::update() {
  // Not scaled by time.
  rot += Vec3{-velocity, 0, 0};
  transform().setEulerAngles(rot);
}

}  // namespace sk
