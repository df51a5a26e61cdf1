/*
 * Moves one bubble by velocity: update() slows the drift, adds the curl and hands the clamped sum
 * to the UnscaledPhysicsObject, whose contacts come back through the OnUnscaledCollision methods,
 * which change the drift or switch the curl on and off. A docked or paused bubble skips both
 * halves of this loop. Curling, zooming and fading are routines that advance by unscaled frame
 * time. The physics object is looked up only in awake(), so nothing moves before that has run.
 */
#include "services/BubbleController.h"

#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "services/BubbleAnimator.h"
#include "services/CrossPromotionController.h"
#include "services/UnscaledPhysicsObject.h"

namespace sk {

SK_REGISTER_COMPONENT(BubbleController)

void BubbleController::describe(Fields<BubbleController>& f) {
  f.field("drag", &BubbleController::drag)
      .field("rotationMagnitude", &BubbleController::rotationMagnitude)
      .field("finalScale", &BubbleController::finalScale)
      .field("_animator", &BubbleController::_animator)
      .field("m_outsideBubbleImage", &BubbleController::m_outsideBubbleImage)
      .field("m_popBubbleImage", &BubbleController::m_popBubbleImage)
      .field("m_outsideShineImage", &BubbleController::m_outsideShineImage)
      .field("_adSpriteRenderer", &BubbleController::_adSpriteRenderer)
      .message("ZoomBubble", &BubbleController::ZoomBubble)
      .message("FadeDestroy", &BubbleController::FadeDestroy)
      .message("SetOutsideBubbleActive", &BubbleController::SetOutsideBubbleActive)
      .message("SetOutsideBubbleSize", &BubbleController::SetOutsideBubbleSize);
}

void BubbleController::awake() { _physicsObject = gameObject().getComponent<UnscaledPhysicsObject>(); }

UnscaledPhysicsObject* BubbleController::physicsObject() const { return _physicsObject.get(); }
CrossPromotionController* BubbleController::controller() const { return _controller.get(); }
void BubbleController::setController(CrossPromotionController* c) { _controller = c; }

void BubbleController::setDocked(bool d) {
  _docked = d;
  if (auto* p = physicsObject()) p->SetCollisionDisabled(d);
}

void BubbleController::setAdSprite(std::shared_ptr<Sprite> s) {
  _adSprite = std::move(s);
  if (SpriteRenderer* r = _adSpriteRenderer.get()) r->texture = _adSprite ? _adSprite->texture() : std::string();
}

void BubbleController::setState(int state) {
  if (BubbleAnimator* a = _animator.get()) a->SetInteger("state", state);
}

void BubbleController::update() {
  if (_docked || _paused) return;
  float dt = engine().time().unscaledDeltaTime;
  // _isRotating keeps a second curl() from starting while one is still winding down.
  if (_rotate && !_isRotating) startRoutine(curl());
  _velocity += (-_velocity * drag) * dt;
  if (auto* p = physicsObject()) {
    Vec3 s = transform().lossyScale();
    Vec3 v = _velocity + _rotationVelocity;
    // The limit is per axis and grows with the bubble: at scale 0.5 neither axis exceeds 12.5.
    // Only the value handed to the physics is clamped; _velocity keeps its own size.
    float mx = 25 * std::fabs(s.x), my = 25 * std::fabs(s.y);
    p->velocity = {std::clamp(v.x, -mx, mx), std::clamp(v.y, -my, my), 0};
  }
}

Routine BubbleController::curl() {
  _isRotating = true;
  float m = rotationMagnitude * transform().lossyScale().x;
  // A bubble that has almost stopped gets a push towards the lower left, because the curl below
  // needs a direction to turn.
  if (!_docked && !_paused && _velocity.length() <= 0.1f * transform().lossyScale().x) _velocity = -Vec3{1, 1, 1} * m;
  while (_rotate) {
    if (!_docked && !_paused)
      if (auto* p = physicsObject()) {
        // Takes the direction last handed to the physics, turns it by 15 degrees per second and
        // gives it the fixed length m, so the curl bends the path without building up speed.
        Quat turn = Quat::angleAxis(15.f * engine().time().unscaledDeltaTime, Vec3::forward());
        _rotationVelocity = (turn * p->velocity.normalized()) * m;
      }
    co_await nextFrame();
  }
  // Without this reset update() would go on adding the last curl after it has ended.
  _rotationVelocity = {};
  _isRotating = false;
}

// Collider and pictures grow by the same factor, so contacts match what is seen. The factor
// multiplies the present size: two calls with 1.5 give 2.25.
void BubbleController::SetOutsideBubbleSize(float scale) {
  if (auto* c = gameObject().getComponent<CircleCollider2D>()) c->radius *= scale;
  if (auto* c = gameObject().getComponent<SphereCollider>()) {
    c->radius *= scale;
    c->shapeChanged();
  }
  for (SpriteRenderer* r : {m_popBubbleImage.get(), m_outsideBubbleImage.get(), m_outsideShineImage.get()})
    if (r) r->transform().setLocalScale(r->transform().localScale() * scale);
}

void BubbleController::SetOutsideBubbleActive(bool active) {
  for (SpriteRenderer* r : {m_outsideBubbleImage.get(), m_outsideShineImage.get()})
    if (r) r->gameObject().setActive(active);
}

void BubbleController::ZoomBubble() { startRoutine(zoom(0.8f)); }

Routine BubbleController::zoom(float seconds) {
  Vec3 from = transform().localScale();
  Vec3 to = Vec3::one() * finalScale;
  float t = 0;
  while (t < seconds) {
    transform().setLocalScale(lerp(from, to, t / seconds));
    co_await nextFrame();
    t += engine().time().unscaledDeltaTime;
  }
  // The loop ends before it draws t = seconds, so the exact final scale is set here.
  transform().setLocalScale(to);
}

void BubbleController::FadeDestroy(float fadeTime) {
  // A popped bubble is already destroyed by the controller's click routine, and a second fade
  // would start from half-faded colours.
  if (popped || _fading) return;
  _fading = true;
  startRoutine(fadeDestroy(fadeTime));
}

Routine BubbleController::fadeDestroy(float seconds) {
  std::vector<SpriteRenderer*> found;
  gameObject().getComponentsInChildren<SpriteRenderer>(found, true);
  // Handles, because a child may be destroyed between frames; the index still matches its starting
  // alpha in start.
  std::vector<Handle<SpriteRenderer>> sprites(found.begin(), found.end());
  std::vector<float> start;
  for (auto* s : found) start.push_back(s->color.a);
  float t = 0;
  while (t < seconds) {
    for (size_t i = 0; i < sprites.size(); ++i)
      if (SpriteRenderer* s = sprites[i].get()) s->color.a = lerpf(start[i], 0, t / seconds);
    co_await nextFrame();
    t += engine().time().unscaledDeltaTime;
  }
  engine().destroy(&gameObject());
}

namespace {
// Mirrors v at a surface with normal n, which must have length 1: (1, -1) against (0, 1) gives (1,
// 1).
Vec3 reflect(Vec3 v, Vec3 n) { return v - n * (2 * dot(v, n)); }
}  // namespace

void BubbleController::OnUnscaledCollisionEnter(const UnscaledCollision& c) {
  if (_docked || _paused) return;
  UnscaledPhysicsObject* other = c.otherObject.get();
  if (!other) return;
  _rotate = false;
  if (other->gameObject().compareTag(kTag)) {
    // Against another bubble the old drift is dropped: a relative speed of 4 sends this one off
    // along the normal at 2.
    _velocity = c.normal * (c.relativeVelocity.length() * 0.5f);
  } else if (auto* p = physicsObject()) {
    // Against anything else it bounces with 60 percent of the speed handed to the physics, curl
    // included.
    _velocity = reflect(p->velocity * 0.6f, c.normal);
  }
}

void BubbleController::OnUnscaledCollisionStay(const UnscaledCollision& c) {
  if (_docked || _paused) return;
  UnscaledPhysicsObject* other = c.otherObject.get();
  if (!other) return;
  Vec3 n = scale(c.normal, transform().lossyScale());
  float d = float(c.collisionTime());
  if (other->gameObject().compareTag(kTag)) {
    // While bubbles touch, each call adds a push along the normal; the extra collider below pushes
    // ten times as hard. The fast animation lasts until the contact's exit sets it back to 1.
    _velocity += n * d * 0.2f;
    if (BubbleAnimator* a = _animator.get()) a->speed = 15;
    _rotate = false;
  } else if (other->gameObject().compareTag(kExtraColliderTag)) {
    _velocity += n * d * 2.f;
  } else {
    _rotate = true;
  }
}

void BubbleController::OnUnscaledCollisionExit(const UnscaledCollision&) {
  if (_docked || _paused) return;
  _rotate = true;
  if (BubbleAnimator* a = _animator.get()) a->speed = 1;
}

}  // namespace sk
