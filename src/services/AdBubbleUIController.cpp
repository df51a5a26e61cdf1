/*
 * Follows one touch from press to release. Init must come first, because it supplies the camera
 * and chooses between 2D and 3D hit tests. A press records what it found in _btnPressed and
 * _lastClickedGO, the hold drags the recorded bubble, and the release decides between click,
 * button action and background release. The release leaves both handles empty for the next touch.
 */
#include "services/AdBubbleUIController.h"

#include <vector>

#include "platform/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/ShapeQueries.h"
#include "platform/render/Camera.h"
#include "services/AdBubbleEventHandler.h"
#include "services/BubbleButton.h"
#include "services/CrossPromotionController.h"
#include "services/UnscaledPhysicsController.h"
#include "services/UnscaledPhysicsObject.h"

namespace sk {

SK_REGISTER_COMPONENT(AdBubbleUIController)

void AdBubbleUIController::describe(Fields<AdBubbleUIController>& f) {
  f.field("moveThreshold", &AdBubbleUIController::moveThreshold);
}

// May be called again with another camera or controller: the blocking collider is made only once
// and keeps the shape and layer of the first call.
void AdBubbleUIController::Init(CrossPromotionController& controller, Camera* camera, bool is3D) {
  cpc = &controller;
  guiCamera = camera;
  _is3D = is3D;
  if (!_blockingCollider) {
    // Follows the dragging finger, a unit in front of the router, on the controller's layer.
    GameObject* o = engine().createObject("BlockingCollider", &transform());
    o->layer = controller.gameObject().layer;
    o->transform().setLocalPosition({0, 0, -1});
    if (is3D) o->addComponent<BoxCollider>()->size = {1, 1, 0.1f};
    else o->addComponent<BoxCollider2D>()->size = {1, 1};
    // Stays off until a bubble is pressed, and goes off again on release.
    o->setActive(false);
    _blockingCollider = o;
  }
  _initialized = true;
}

void AdBubbleUIController::update() {
  if (!_initialized || !guiCamera) return;
  const auto& touches = engine().input().touches();
  if (touches.empty()) return;
  // Other fingers are ignored while a touch is at the front of the list.
  const Touch& t = touches.front();
  switch (t.phase) {
    case TouchPhase::Began: pointerDown(t.position); break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: pointerHold(t.position, t.deltaPosition); break;
    case TouchPhase::Ended: pointerUp(t.position); break;
    default: break;
  }
}

// Depth is the distance from the camera. Without a camera the result is the origin.
Vec3 AdBubbleUIController::worldPoint(Vec2 screen, float depth) const {
  Camera* cam = guiCamera.get();
  return cam ? cam->screenToWorldPoint({screen.x, screen.y, depth}) : Vec3{};
}

// In 3D a ray is cast at the object's own collider, so objects in front do not block it; in 2D the
// screen point is taken to the world and tested for overlap. A disabled collider never hits, and
// point is written only on a hit.
bool AdBubbleUIController::hits(GameObject& o, Vec2 screen, Vec3* point) const {
  Camera* cam = guiCamera.get();
  if (!cam) return false;
  if (_is3D) {
    Collider* c = o.getComponent<Collider>();
    if (!c || !c->isActiveAndEnabled()) return false;
    RaycastHit hit;
    if (!shapes::raycast(*c, cam->screenPointToRay(screen), cam->farClip, hit)) return false;
    if (point) *point = hit.point;
    return true;
  }
  Collider2D* c = o.getComponent<Collider2D>();
  if (!c || !c->isActiveAndEnabled()) return false;
  Vec3 p = worldPoint(screen, cam->nearClip);
  if (!c->overlapPoint({p.x, p.y})) return false;
  if (point) *point = p;
  return true;
}

GameObject* AdBubbleUIController::hitButton(Vec2 screen, Vec3* point) const {
  GameObject* found = nullptr;
  engine().visit([&](GameObject& o) {
    if (o.activeInHierarchy() && o.getComponent<BubbleButton>() && hits(o, screen, point)) found = &o;
    // Returning false ends the visit at the first button hit, so point keeps that button's
    // position.
    return found == nullptr;
  });
  return found;
}

// Registered bodies are tested before the visited ones, and the first hit wins. An object in both
// groups is merely tested twice. Without a physics controller no bubble is found, and the press
// falls through to the background.
GameObject* AdBubbleUIController::hitBubble(Vec2 screen, Vec3* point) const {
  UnscaledPhysicsController* physics = UnscaledPhysicsController::instance();
  if (!physics) return nullptr;
  // The registered bodies, and the docked bubbles that are out of the list while docked.
  std::vector<GameObject*> candidates;
  for (UnscaledPhysicsObject* b : physics->physicsObjects()) candidates.push_back(&b->gameObject());
  engine().visit([&](GameObject& o) {
    if (o.activeInHierarchy() && o.getComponent<AdBubbleEventHandler>() && o.getComponent<UnscaledPhysicsObject>())
      candidates.push_back(&o);
    return true;
  });
  for (GameObject* o : candidates)
    if (o->getComponent<AdBubbleEventHandler>() && hits(*o, screen, point)) return o;
  return nullptr;
}

void AdBubbleUIController::pointerDown(Vec2 screen) {
  CrossPromotionController* controller = cpc.get();
  // Buttons go first because they lie inside bubbles: otherwise a press on one could be taken as a
  // press on the bubble around it.
  if (GameObject* button = hitButton(screen)) {
    _btnPressed = button->getComponent<BubbleButton>();
    _lastClickedGO = button;
    return;
  }
  Vec3 at;
  if (GameObject* bubble = hitBubble(screen, &at)) {
    _lastClickedGO = bubble;
    // Cleared for each bubble press, so an earlier drag cannot suppress this one's click.
    moved = false;
    if (GameObject* block = _blockingCollider.get()) {
      Vec3 p = block->transform().position();
      // Only x and y follow the finger; z keeps the collider at its own depth.
      block->transform().setPosition({at.x, at.y, p.z});
      block->setActive(true);
    }
    bubble->getComponent<AdBubbleEventHandler>()->OnPointerDown();
    return;
  }
  if (controller) controller->OnBackgroundTouch();
}

void AdBubbleUIController::pointerHold(Vec2 screen, Vec2 delta) {
  GameObject* o = _lastClickedGO.get();
  if (!o) return;
  // Compares one frame's movement, not the total, and stays set until the next bubble press. At
  // the default 0.1, a single pixel in a frame makes it a drag.
  if (delta.length() >= moveThreshold) moved = true;
  auto* handler = o->getComponent<AdBubbleEventHandler>();
  // A held button normally ends here, having no bubble handler to drag.
  if (!handler) return;
  Camera* cam = guiCamera.get();
  // One unit beyond the near plane, giving the finger a world position to pull towards.
  Vec3 p = worldPoint(screen, cam ? cam->nearClip + 1 : 1);
  if (GameObject* block = _blockingCollider.get()) {
    Vec3 b = block->transform().position();
    block->transform().setPosition({p.x, p.y, b.z});
  }
  Vec3 bubble = o->transform().position();
  handler->OnDrag({p.x, p.y, bubble.z});
}

void AdBubbleUIController::pointerUp(Vec2 screen) {
  if (GameObject* block = _blockingCollider.get()) block->setActive(false);
  GameObject* o = _lastClickedGO.get();
  if (o && !_btnPressed) {
    // A click needs both no drag and a finger still over the bubble, which may have moved away
    // since the press.
    if (!moved && hits(*o, screen, nullptr))
      if (auto* h = o->getComponent<AdBubbleEventHandler>()) h->OnClick();
    _lastClickedGO.reset();
    return;
  }
  if (BubbleButton* b = _btnPressed.get()) {
    // Sliding off a button before letting go cancels it.
    if (hits(b->gameObject(), screen, nullptr)) b->ButtonCallback();
    _btnPressed.reset();
    _lastClickedGO.reset();
    return;
  }
  _btnPressed.reset();
  _lastClickedGO.reset();
  // Reached when neither a button nor a bubble is held, including when the pressed object has gone
  // since.
  if (CrossPromotionController* controller = cpc.get()) controller->OnBackgroundRelease();
}

}  // namespace sk
