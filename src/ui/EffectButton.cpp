/*
 * Swaps a child sprite's texture as touches press, leave and release the button. update() changes
 * isActive and the picture together through show(), while setBtnEnable() switches between the
 * normal and disabled states. Touches are ignored while enable is false.
 */
#include "ui/EffectButton.h"

#include "ui/GuiRaycast.h"
#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

void EffectButton::describe(Fields<EffectButton>& f) {
  f.field("_Img", &EffectButton::_Img)
      .field("_Name_Obj_Sprite", &EffectButton::_Name_Obj_Sprite)
      .field("enable", &EffectButton::enable)
      .message("isActiveThis", &EffectButton::isActiveThis)
      .message("setBtnEnable", &EffectButton::setBtnEnable)
      .message("getBtnEnable", &EffectButton::getBtnEnable);
}

void EffectButton::show(size_t image) {
  // An index beyond the list, such as 2 with two images, leaves the current picture.
  if (image >= _Img.size()) return;
  Transform* child = transform().find(_Name_Obj_Sprite);
  if (!child) return;
  if (auto* sprite = child->gameObject().getComponent<SpriteRenderer>()) sprite->texture = _Img[image];
}

bool EffectButton::hitsThis(Vec2 screen) const {
  // Compares with the nearest hit, so a picture in front blocks the button.
  return gui::raycast(engine(), screen, 10).object == &gameObject();
}

void EffectButton::onEnable() { show(enable ? 0 : 2); }

void EffectButton::setBtnEnable(bool val) {
  enable = val;
  // update() returns early while disabled and could not clear this itself.
  if (!val) isActive = false;
  show(val ? 0 : 2);
}

void EffectButton::start() {
  if (!enable) show(2);
}

void EffectButton::update() {
  if (!enable) return;
  for (const Touch& t : engine().input().touches()) {
    switch (t.phase) {
      case TouchPhase::Began:
        if (hitsThis(t.position)) {
          isActive = true;
          show(1);
        }
        break;
      case TouchPhase::Ended:
        if (gui::raycast(engine(), t.position, 10)) {
          isActive = false;
          show(0);
        }
        break;
      case TouchPhase::Moved:
        // A finger that slides on presses the button too, without having begun there.
        if (hitsThis(t.position)) {
          isActive = true;
          show(1);
        } else {
          isActive = false;
          show(0);
        }
        break;
      default: break;
    }
  }
}

SK_REGISTER_COMPONENT(EffectButton)

}  // namespace sk
