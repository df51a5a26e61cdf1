/*
 * Fades a sprite's alpha with a single routine and switches touch catching along with it. FadeIn
 * turns the collider on at once, while FadeOut leaves it on until the sprite is fully clear. Both
 * start from the current alpha, so reversing halfway makes no jump.
 */
#include "services/BackgroundController.h"

#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

SK_REGISTER_COMPONENT(BackgroundController)

void BackgroundController::describe(Fields<BackgroundController>& f) {
  f.message("FadeOut", &BackgroundController::FadeOut);
}

// Begins clear and lets touches through until the first FadeIn.
void BackgroundController::awake() {
  if (SpriteRenderer* s = sprite()) s->color.a = 0;
  setColliderEnabled(false);
}

SpriteRenderer* BackgroundController::sprite() const { return gameObject().getComponent<SpriteRenderer>(); }
float BackgroundController::alpha() const { return sprite() ? sprite()->color.a : 0.f; }

void BackgroundController::setColliderEnabled(bool on) {
  // While it is not catching touches for the bubbles it lets them through to the screen's own
  // buttons too (it lies over the whole screen, invisible).
  if (SpriteRenderer* s = sprite()) s->raycastTarget = on;
  if (auto* c = gameObject().getComponent<Collider2D>()) c->setEnabled(on);
  if (auto* c = gameObject().getComponent<Collider>()) c->setEnabled(on);
}

// The 2D collider answers first if there are both; an object with neither reads as off.
bool BackgroundController::colliderEnabled() const {
  if (auto* c = gameObject().getComponent<Collider2D>()) return c->enabled();
  if (auto* c = gameObject().getComponent<Collider>()) return c->enabled();
  return false;
}

void BackgroundController::FadeIn(float fadeTime, float alpha) {
  isActive = true;
  setColliderEnabled(true);
  // Two fades would both write alpha, and a leftover fade-out would switch the collider off under
  // the new fade-in.
  if (fade_) stopRoutine(fade_);
  fade_ = startRoutine(fade(this->alpha(), alpha, fadeTime, false));
}

void BackgroundController::FadeOut(float fadeTime) {
  // Cleared at the start, so isActive is already false while the sprite is still fading and
  // catching touches.
  isActive = false;
  if (fade_) stopRoutine(fade_);
  fade_ = startRoutine(fade(alpha(), 0, fadeTime, true));
}

Routine BackgroundController::fade(float from, float to, float seconds, bool switchOffAtEnd) {
  float t = 0;
  while (t < seconds) {
    // Going from 0 to 0.6 over 0.5 seconds, alpha is 0.3 at 0.25 seconds.
    if (SpriteRenderer* s = sprite()) s->color.a = lerpf(from, to, t / seconds);
    co_await nextFrame();
    t += engine().time().unscaledDeltaTime;
  }
  // The loop stops short of the end value, so it is set exactly here.
  if (SpriteRenderer* s = sprite()) s->color.a = to;
  if (switchOffAtEnd) setColliderEnabled(false);
  fade_ = 0;
}

}  // namespace sk
