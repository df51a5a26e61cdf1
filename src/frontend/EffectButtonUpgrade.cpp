/*
 * Swaps the pictures of two child sprites according to where each touch is, using its own ray
 * cast. A press on the button, or a finger moving or lifting over it, gives the pressed look;
 * moving or lifting elsewhere gives the away look.
 */
#include "frontend/EffectButtonUpgrade.h"

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/GuiRaycast.h"

namespace sk {

SK_REGISTER_COMPONENT(EffectButtonUpgrade)

void EffectButtonUpgrade::describe(Fields<EffectButtonUpgrade>& f) {
  f.field("_Img", &EffectButtonUpgrade::_Img)
      .field("_Img_bar", &EffectButtonUpgrade::_Img_bar)
      .message("isActiveThis", &EffectButtonUpgrade::isActiveThis);
}

void EffectButtonUpgrade::look(size_t img, size_t bar) {
  auto set = [this](const char* child, const std::vector<std::string>& pictures, size_t i) {
    // A list too short for the index leaves that child's picture as it was.
    if (i >= pictures.size()) return;
    if (Transform* t = transform().find(child))
      if (auto* s = t->gameObject().getComponent<SpriteRenderer>()) s->texture = pictures[i];
  };
  set("Img", _Img, img);
  set("StateBar", _Img_bar, bar);
}

void EffectButtonUpgrade::update() {
  // Touches are handled in turn, so with several fingers down the last one that sets a look
  // decides it.
  for (const Touch& t : engine().input().touches()) {
    bool onThis = gui::raycast(engine(), t.position, 10).object == &gameObject();
    switch (t.phase) {
      case TouchPhase::Began:
        if (onThis) {
          isActive = true;
          look(1, 0);
        }
        break;
      case TouchPhase::Moved:
      case TouchPhase::Ended:
        if (onThis) {
          look(1, 0);
        } else {
          isActive = false;
          look(2, 1);
        }
        break;
      default: break;
    }
  }
}

}  // namespace sk
