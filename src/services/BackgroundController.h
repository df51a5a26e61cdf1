// The dimming sprite behind free promotion bubbles: fades in and out on real time and takes
// the touches that dismiss the bubbles while it shows (its collider is on only then).
#pragma once
#include "platform/Fields.h"

namespace sk {

class SpriteRenderer;

class BackgroundController : public Component {
  SK_COMPONENT(BackgroundController)
 public:
  bool isActive = false;  // shown, or fading in

  static void describe(Fields<BackgroundController>& f);
  void awake() override;
  void FadeIn(float fadeTime, float alpha);
  void FadeOut(float fadeTime);
  // The collider that takes the touches (2D or 3D, whichever the object carries).
  void setColliderEnabled(bool on);
  bool colliderEnabled() const;
  float alpha() const;

 private:
  Routine fade(float from, float to, float seconds, bool switchOffAtEnd);
  SpriteRenderer* sprite() const;
  int fade_ = 0;
};

}  // namespace sk
