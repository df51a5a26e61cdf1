/*
 * Tints a button's sprites and meshes towards downColor on press and back to their stored colours
 * on release. Init() gathers the renderers and their start colours, fade() advances a weight each
 * frame and paint() applies it. A new press or release stops the running fade first, so two never
 * paint at once.
 */
#include "ui/ButtonController.h"

#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

void ButtonController::describe(Fields<ButtonController>& f) {
  f.field("spriteRenderers", &ButtonController::spriteRenderers)
      .field("meshRenderers", &ButtonController::meshRenderers)
      .field("downColor", &ButtonController::downColor)
      .message("Init", &ButtonController::Init)
      .message("OnButtonDown", &ButtonController::OnButtonDown)
      .message("OnButtonUp", &ButtonController::OnButtonUp)
      .message("ResetColor", &ButtonController::ResetColor);
}

void ButtonController::awake() { Init(); }

void ButtonController::Init() {
  // A list filled in the scene is kept; an empty one is filled from the children. The colours
  // shown now become the start colours, so Init() should not run in the middle of a fade.
  if (spriteRenderers.empty()) {
    std::vector<SpriteRenderer*> found;
    gameObject().getComponentsInChildren<SpriteRenderer>(found, true);
    for (auto* s : found) spriteRenderers.emplace_back(s);
  }
  if (meshRenderers.empty()) {
    std::vector<MeshRenderer*> found;
    gameObject().getComponentsInChildren<MeshRenderer>(found, true);
    for (auto* m : found) meshRenderers.emplace_back(m);
  }
  startSpriteColors.clear();
  // A missing renderer still gets an entry, which keeps the indexes of both lists in step.
  for (auto& s : spriteRenderers) startSpriteColors.push_back(s ? s->color : Color{});
  startMeshColors.clear();
  for (auto& m : meshRenderers) startMeshColors.push_back(m ? m->material().color : Color{});
  _pressedDown = false;
}

// Makes c both the colour shown now and the one later releases return to.
void ButtonController::InitColors(Color c) {
  startSpriteColors.resize(spriteRenderers.size());
  startMeshColors.resize(meshRenderers.size());
  for (size_t i = 0; i < spriteRenderers.size(); ++i) {
    if (auto* s = spriteRenderers[i].get()) s->color = c;
    startSpriteColors[i] = c;
  }
  for (size_t i = 0; i < meshRenderers.size(); ++i) {
    if (auto* m = meshRenderers[i].get()) m->material().color = c;
    startMeshColors[i] = c;
  }
}

// With a start value of 1 and a down value of 0.5, weight 0.2 gives 0.9 on press and 0.6 on
// release. A release starts from downColor even if the press fade was cut short.
void ButtonController::paint(float a, bool down) {
  for (size_t i = 0; i < spriteRenderers.size() && i < startSpriteColors.size(); ++i)
    if (auto* s = spriteRenderers[i].get())
      s->color = down ? lerp(startSpriteColors[i], downColor, a) : lerp(downColor, startSpriteColors[i], a);
  for (size_t i = 0; i < meshRenderers.size() && i < startMeshColors.size(); ++i)
    if (auto* m = meshRenderers[i].get())
      m->material().color = down ? lerp(startMeshColors[i], downColor, a) : lerp(downColor, startMeshColors[i], a);
}

void ButtonController::ResetColor() { paint(1, false); }

Routine ButtonController::fade(bool down) {
  float elapsed = 0;
  for (;;) {
    float a = elapsed / kFadeSeconds;
    if (a > 1) break;
    paint(a, down);
    co_await nextFrame();
    elapsed += engine().time().unscaledDeltaTime;
  }
  if (!down) {
    // The last painted weight may fall short of 1, so the exact start colours are put back here.
    ResetColor();
    _pressedDown = false;
  }
  currentCoroutine = 0;
}

void ButtonController::stopFade() {
  if (currentCoroutine) stopRoutine(currentCoroutine);
  currentCoroutine = 0;
}

void ButtonController::OnButtonDown() {
  stopFade();
  _pressedDown = true;
  currentCoroutine = startRoutine(fade(true));
}

void ButtonController::OnButtonUp() {
  stopFade();
  currentCoroutine = startRoutine(fade(false));
}

void ButtonController::onDisable() {
  // Without this, a button disabled during a fade would keep a half-way tint.
  if (currentCoroutine) {
    stopFade();
    ResetColor();
  }
}

SK_REGISTER_COMPONENT(ButtonController)

}  // namespace sk
