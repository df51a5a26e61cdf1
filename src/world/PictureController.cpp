/*
 * Places the picture from the camera's x and z and a road body's y, on every physics step and also
 * in the first update, so it need not wait for a physics step. Both objects are looked up again
 * whenever their handles are empty, and nothing moves until both exist.
 */
#include "world/PictureController.h"

#include "core/Names.h"
#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(PictureController)

void PictureController::describe(Fields<PictureController>& f) {
  f.message("init", &PictureController::init)
      .message("restartFirstTime", &PictureController::restartFirstTime)
      .message("setPosy", &PictureController::setPosy);
}

void PictureController::awake() {
  _MainCamara = engine().find(names::kMainCamera);
  // The picture is made large for its distance. (Scaling the camera object instead would
  // scale everything the camera carries, such as the speed effect.)
  transform().setLocalScale(transform().localScale() + Vec3{20.1f, 20.1f, 0});
  init();
}

void PictureController::init() { _imagen = engine().random().range(-1, 3); }

// place() writes an absolute position, so this shift lasts only until the next placement.
void PictureController::setPosy(float v) { transform().translate({0, 1.6f * v, 0}, true); }

void PictureController::place() {
  if (!_MainCamara) _MainCamara = engine().find(names::kMainCamera);
  if (!_RoadPosition) _RoadPosition = engine().findWithTag(tags::kRoad);
  GameObject* cam = _MainCamara.get();
  GameObject* road = _RoadPosition.get();
  if (!cam || !road) return;
  Vec3 c = cam->transform().position();
  // With the road at y = 0, slots -1, 0, 1 and 2 give heights of -256, -12, 232 and 476.
  float y = road->transform().position().y + float(_imagen) * 244.f - 12.f;
  transform().setPosition({c.x, y, c.z + 400.f});
}

void PictureController::fixedUpdate() { place(); }

void PictureController::update() {
  if (!_firstTime) return;
  _firstTime = false;
  place();
}

}  // namespace sk
