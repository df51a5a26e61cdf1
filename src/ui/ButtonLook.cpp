/*
 * Copies the fields into the named children once, in awake(); a field changed afterwards is not
 * picked up here. A missing child or renderer is skipped.
 */
#include "ui/ButtonLook.h"

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace sk {

SK_REGISTER_COMPONENT(ButtonLook)

void ButtonLook::describe(Fields<ButtonLook>& f) {
  f.field("icon", &ButtonLook::icon)
      .field("iconColor", &ButtonLook::iconColor)
      .field("label", &ButtonLook::label)
      .field("labelColor", &ButtonLook::labelColor)
      .field("labelSize", &ButtonLook::labelSize)
      .field("caption", &ButtonLook::caption);
}

void ButtonLook::awake() {
  if (Transform* t = transform().find("Icon"))
    if (auto* s = t->gameObject().getComponent<SpriteRenderer>()) {
      // With no picture given, the whole child is switched off rather than drawn with the
      // template's.
      if (icon.empty()) {
        t->gameObject().setActive(false);
      } else {
        s->texture = icon;
        s->color = iconColor;
      }
    }
  if (Transform* t = transform().find("Label"))
    if (auto* m = t->gameObject().getComponent<TextMesh>()) {
      m->text = label;
      m->color = labelColor;
      if (labelSize > 0) m->characterSize = labelSize;
    }
  // Written even when empty, so the template's own caption text does not show through.
  if (Transform* t = transform().find("Caption"))
    if (auto* m = t->gameObject().getComponent<TextMesh>()) m->text = caption;
}

}  // namespace sk
