/*
 * Animates scale and alpha from a state number and a clock that restarts at each state change.
 * start records the scene's scales, and update multiplies those originals, so the changes never
 * build up from frame to frame.
 */
#include "services/BubbleAnimator.h"

#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

SK_REGISTER_COMPONENT(BubbleAnimator)

void BubbleAnimator::describe(Fields<BubbleAnimator>& f) {
  f.field("body", &BubbleAnimator::body).field("pop", &BubbleAnimator::pop).field("speed", &BubbleAnimator::speed);
}

void BubbleAnimator::start() {
  if (GameObject* b = body.get()) bodyScale_ = b->transform().localScale();
  if (GameObject* p = pop.get()) {
    popScale_ = p->transform().localScale();
    // The state may have been set to burst before start, in which case the picture must stay
    // visible.
    p->setActive(state_ == 2);
  }
}

void BubbleAnimator::SetInteger(const std::string& name, int value) {
  // Setting the same state again is ignored, so repeated calls do not restart the animation.
  if (name != "state" || value == state_) return;
  state_ = value;
  t_ = 0;
  if (state_ == 2) {
    if (GameObject* b = body.get()) b->setActive(false);
    if (GameObject* p = pop.get()) p->setActive(true);
  }
}

void BubbleAnimator::update() {
  // Speed is applied to each frame's step, so changing it alters the pace without a jump in the
  // wave.
  t_ += engine().time().unscaledDeltaTime * double(speed);
  float t = float(t_);
  if (state_ == 2) {
    // The burst: the pop picture grows by half and fades out over a third of a second.
    GameObject* p = pop.get();
    if (!p) return;
    // Held at 1 after the end. At 0.175 on the clock k is 0.5: scale 1.25, alpha 0.5.
    float k = std::min(1.f, t / 0.35f);
    p->transform().setLocalScale(popScale_ * (1 + 0.5f * k));
    std::vector<SpriteRenderer*> sprites;
    p->getComponentsInChildren<SpriteRenderer>(sprites);
    for (SpriteRenderer* s : sprites) s->color.a = 1 - k;
    return;
  }
  GameObject* b = body.get();
  if (!b) return;
  if (state_ == 0) {
    float s = 1 + 0.04f * std::sin(t * 2.5f);
    b->transform().setLocalScale(bodyScale_ * s);
  } else {
    // The 1.6 offset is about a quarter wave: when the width peaks at 1.05, the height is passing
    // through about 1.
    float sx = 1 + 0.05f * std::sin(t * 6.f), sy = 1 + 0.05f * std::sin(t * 6.f + 1.6f);
    b->transform().setLocalScale({bodyScale_.x * sx, bodyScale_.y * sy, bodyScale_.z});
  }
}

}  // namespace sk
