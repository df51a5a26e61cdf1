/*
 * Turns presses, drags and clicks into velocities and state changes on one bubble. The first press
 * launches it while it is still docked, and a routine undocks it a moment later. Until then the
 * physics object holds the velocity that counts; afterwards the bubble's own does.
 */
#include "services/AdBubbleEventHandler.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "services/BubbleController.h"
#include "services/CrossPromotionController.h"
#include "services/UnscaledPhysicsObject.h"

namespace sk {

SK_REGISTER_COMPONENT(AdBubbleEventHandler)

void AdBubbleEventHandler::describe(Fields<AdBubbleEventHandler>& f) {
  f.field("_bubble", &AdBubbleEventHandler::_bubble)
      .message("OnPointerDown", &AdBubbleEventHandler::OnPointerDown)
      .message("OnClick", &AdBubbleEventHandler::OnClick);
}

void AdBubbleEventHandler::awake() {
  if (!_bubble) _bubble = gameObject().getComponent<BubbleController>();
}

// Runs its course once: clicked stays set, so later presses leave the bubble's motion to OnDrag
// and OnClick.
void AdBubbleEventHandler::OnPointerDown() {
  BubbleController* b = _bubble.get();
  if (clicked || !b) return;
  CrossPromotionController* cpc = b->controller();
  // Towards the middle of the screen.
  Vec3 v = -b->transform().localPosition() * 3.6f * b->transform().lossyScale().x;
  // The launch stays in the plane. A local position of (2, 1) at scale 0.5 gives a velocity of
  // (-3.6, -1.8).
  v.z = 0;
  if (auto* p = b->physicsObject()) p->velocity = v;
  b->setVelocity(v);
  if (cpc) cpc->bubbleReleased(*b);
  b->ZoomBubble();
  b->setState(1);
  startRoutine(release());
  clicked = true;
}

Routine AdBubbleEventHandler::release() {
  // Real seconds, so the undocking goes on while game time is stopped. The bubble is looked up
  // again afterwards because it may have gone during the wait.
  co_await waitRealSeconds(0.3);
  BubbleController* b = _bubble.get();
  if (!b) co_return;
  // Takes over whatever drags did to the body during the wait; this must come before undocking,
  // when OnDrag switches to the bubble's own velocity.
  if (auto* p = b->physicsObject()) b->setVelocity(p->velocity);
  b->setDocked(false);
  log::debug("bubble released at speed " + std::to_string(b->velocity().length()));
  b->setRotate(true);
}

void AdBubbleEventHandler::OnDrag(Vec3 p) {
  BubbleController* b = _bubble.get();
  if (!b) return;
  // The pull grows with distance: a finger 0.5 units away asks for 1 unit per second.
  Vec3 want = (p - b->transform().position()) * 2.f;
  want.z = 0;
  if (b->docked()) {
    if (auto* po = b->physicsObject()) po->velocity = want;
  } else {
    b->setVelocity(want);
  }
}

// A docked bubble ignores the click, so a quick first tap releases it without also bursting it.
void AdBubbleEventHandler::OnClick() {
  BubbleController* b = _bubble.get();
  if (!b || b->docked() || b->popped) return;
  if (CrossPromotionController* cpc = b->controller()) cpc->bubbleClicked(*b);
}

}  // namespace sk
