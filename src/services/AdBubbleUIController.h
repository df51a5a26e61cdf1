// Reads the first touch for a screen's promotion bubbles and routes it: to a bubble's button,
// to the bubble under the finger (press, drag, click), or to the dimmed background.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class BubbleButton;
class Camera;
class CrossPromotionController;

class AdBubbleUIController : public Component {
  SK_COMPONENT(AdBubbleUIController)
 public:
  Handle<Camera> guiCamera;
  bool moved = false;
  Handle<BubbleButton> _btnPressed;
  float moveThreshold = 0.1f;  // screen pixels per frame
  Handle<CrossPromotionController> cpc;
  Handle<GameObject> _lastClickedGO;
  bool _is3D = true;
  bool _initialized = false;
  Handle<GameObject> _blockingCollider;

  static void describe(Fields<AdBubbleUIController>& f);
  void Init(CrossPromotionController& controller, Camera* camera, bool is3D);
  void update() override;

  void pointerDown(Vec2 screen);
  void pointerHold(Vec2 screen, Vec2 delta);
  void pointerUp(Vec2 screen);

 private:
  // What lies under a screen point: a bubble button's object, else a bubble's.
  GameObject* hitButton(Vec2 screen, Vec3* point = nullptr) const;
  GameObject* hitBubble(Vec2 screen, Vec3* point = nullptr) const;
  bool hits(GameObject& o, Vec2 screen, Vec3* point) const;
  Vec3 worldPoint(Vec2 screen, float depth) const;
};

}  // namespace sk
