// One promotion bubble: its motion over the dimmed screen (drift, drag, curling), its answers
// to contacts with other bubbles and the borders, and its looks (the game's picture, the outside
// ring, the burst). Everything runs on real time, so it moves while the game's time scale is 0.
#pragma once
#include <memory>
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "services/UnscaledCollision.h"

namespace sk {

class BubbleAnimator;
class CrossPromotionController;
class Sprite;
class SpriteRenderer;
class UnscaledPhysicsObject;

class BubbleController : public Component, public UnscaledCollisionReceiver {
  SK_COMPONENT(BubbleController)
 public:
  static constexpr const char* kTag = "Bubble";
  static constexpr const char* kExtraColliderTag = "ExtraBubbleCollider";

  float drag = 0.5f;
  float rotationMagnitude = 0.5f;
  float finalScale = 1;
  bool popped = false;
  std::string imageFileName;
  std::string destinationPackage;
  Handle<BubbleAnimator> _animator;
  Handle<SpriteRenderer> m_outsideBubbleImage;
  Handle<SpriteRenderer> m_popBubbleImage;
  Handle<SpriteRenderer> m_outsideShineImage;
  Handle<SpriteRenderer> _adSpriteRenderer;

  static void describe(Fields<BubbleController>& f);
  void awake() override;
  void update() override;

  bool docked() const { return _docked; }
  // Docked bubbles take part in no contacts.
  void setDocked(bool d);
  bool paused() const { return _paused; }
  void setPaused(bool p) { _paused = p; }
  const std::string& url() const { return _url; }
  void setUrl(std::string u) { _url = std::move(u); }
  void setAdSprite(std::shared_ptr<Sprite> s);
  const std::shared_ptr<Sprite>& adSprite() const { return _adSprite; }
  Vec3 velocity() const { return _velocity; }
  void setVelocity(Vec3 v) { _velocity = v; }
  void addVelocity(Vec3 v) { _velocity += v; }
  bool rotating() const { return _rotate; }
  void setRotate(bool r) { _rotate = r; }
  UnscaledPhysicsObject* physicsObject() const;
  CrossPromotionController* controller() const;
  void setController(CrossPromotionController* c);

  void SetOutsideBubbleSize(float scale);
  void SetOutsideBubbleActive(bool active);
  void FadeDestroy(float fadeTime);
  void ZoomBubble();
  void setState(int state);

  void OnUnscaledCollisionEnter(const UnscaledCollision& c) override;
  void OnUnscaledCollisionStay(const UnscaledCollision& c) override;
  void OnUnscaledCollisionExit(const UnscaledCollision& c) override;

 private:
  Routine curl();
  Routine fadeDestroy(float seconds);
  Routine zoom(float seconds);
  bool _docked = true;
  bool _paused = false;
  bool _rotate = false;
  bool _isRotating = false;
  bool _fading = false;
  Vec3 _velocity;
  Vec3 _rotationVelocity;
  std::string _url;
  std::shared_ptr<Sprite> _adSprite;
  Handle<UnscaledPhysicsObject> _physicsObject;
  Handle<CrossPromotionController> _controller;
};

}  // namespace sk
