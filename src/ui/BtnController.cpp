#include "ui/BtnController.h"

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

void BtnController::describe(Fields<BtnController>& f) {
  f.field("_btnOn", &BtnController::_btnOn)
      .field("Img_OnOff", &BtnController::Img_OnOff)
      .message("changeSprite", &BtnController::changeSprite);
}

void BtnController::changeSprite(bool pEnabled) {
  GameObject* on = _btnOn.get();
  if (!on) return;
  auto* sprite = on->getComponentInChildren<SpriteRenderer>(true);
  if (!sprite) return;
  size_t i = pEnabled ? 0 : 1;
  if (i < Img_OnOff.size()) {
    sprite->texture = Img_OnOff[i];
    sprite->setEnabled(true);
  } else {
    // No picture: an empty texture would draw a plain quad, so the sprite goes instead.
    sprite->texture.clear();
    sprite->setEnabled(false);
  }
}

SK_REGISTER_COMPONENT(BtnController)

}  // namespace sk
