/*
 * Scales the object's sprite to fill the GUI camera's view, and repeats this from lateUpdate()
 * when the aspect ratio or the camera size has changed.
 */
#include "ui/BackGroundScale.h"

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/GuiRaycast.h"

namespace sk {

SK_REGISTER_COMPONENT(BackGroundScale)

void BackGroundScale::onEnable() { cover(); }

void BackGroundScale::lateUpdate() {
  const Input& in = engine().input();
  float a = in.screenHeight() > 0 ? in.screenWidth() / in.screenHeight() : 0;
  Camera* cam = gui::guiCamera(engine());
  float s = cam ? cam->orthographicSize : 0;
  if (a != aspect_ || s != size_) cover();
}

void BackGroundScale::cover() {
  auto* sprite = gameObject().getComponent<SpriteRenderer>();
  Camera* cam = gui::guiCamera(engine());
  const Input& in = engine().input();
  if (!sprite || !cam || in.screenHeight() <= 0 || sprite->size.x <= 0 || sprite->size.y <= 0) return;
  aspect_ = in.screenWidth() / in.screenHeight();
  float s = size_ = cam->orthographicSize;
  // The view is 2 * s high, and its width follows the window. With s = 5, a 2000 by 1000 window
  // and a 5 by 2 sprite, the scale is 20 / 5 = 4 across and 10 / 2 = 5 up.
  transform().setLocalScale({2 * s / in.screenHeight() * in.screenWidth() / sprite->size.x, 2 * s / sprite->size.y, 1});
}

}  // namespace sk
