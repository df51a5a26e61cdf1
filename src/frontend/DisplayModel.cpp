/*
 * Builds a show copy of a template when the component wakes, and reduces it to its meshes,
 * sprites, texts and lights. The copy is placed, untagged and stripped while its holder is still
 * off, and shown_ is set last, once the model is complete.
 */
#include "frontend/DisplayModel.h"

#include <vector>

#include "platform/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace sk {

SK_REGISTER_COMPONENT(DisplayModel)

void DisplayModel::describe(Fields<DisplayModel>& f) { f.field("model", &DisplayModel::model); }

namespace {
bool draws(Component& c) {
  return dynamic_cast<MeshRenderer*>(&c) || dynamic_cast<SpriteRenderer*>(&c) || dynamic_cast<TextMesh*>(&c) ||
         dynamic_cast<Light*>(&c);
}
// Works down the whole hierarchy. Objects left without components stay, because their transforms
// still place the children below them.
void strip(Engine& e, GameObject& o) {
  for (auto& c : o.components())
    if (!draws(*c)) e.destroy(c.get());
  for (Transform* child : o.transform().children()) strip(e, child->gameObject());
}
}  // namespace

void DisplayModel::awake() {
  if (model.empty() || shown_) return;
  Engine& e = engine();
  // Made under a switched-off holder, nothing of the copy wakes; what does not draw goes before
  // the holder is switched on.
  GameObject* holder = e.createObject("Model", &transform());
  holder->setActive(false);
  GameObject* copy = e.instantiate(model, &holder->transform());
  if (!copy) return;
  // Position and rotation are reset relative to the holder; the template's scale is kept.
  copy->transform().setLocalPosition({});
  copy->transform().setLocalRotation({});
  // With the template's own tag, a lookup by tag could find this show piece.
  copy->tag = "Untagged";
  strip(e, *copy);
  holder->setActive(true);
  shown_ = copy;
}

}  // namespace sk
