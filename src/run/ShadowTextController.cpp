/*
 * Finds a source and a destination text mesh once, then carries the text across after each frame's
 * updates. If either mesh is missing, nothing is copied.
 */
#include "run/ShadowTextController.h"

#include "platform/Engine.h"
#include "platform/render/TextMesh.h"

namespace sk {

void ShadowTextController::describe(Fields<ShadowTextController>& f) {
  f.field("parentText", &ShadowTextController::parentText).field("thisText", &ShadowTextController::thisText);
}

// Handles set in the scene are kept. The copy at the end gives the shadow its text before the
// first lateUpdate.
void ShadowTextController::awake() {
  if (!thisText) thisText = gameObject().getComponent<TextMesh>();
  if (!parentText)
    if (Transform* p = transform().parent()) parentText = p->gameObject().getComponent<TextMesh>();
  copy();
}

void ShadowTextController::copy() {
  TextMesh* from = parentText.get();
  TextMesh* to = thisText.get();
  if (from && to && from->text != valAnt) to->text = from->text;
}

void ShadowTextController::lateUpdate() { copy(); }

SK_REGISTER_COMPONENT(ShadowTextController)

}  // namespace sk
