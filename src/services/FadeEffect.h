// A full-screen fade: the sprite's alpha from 0 to 1 (in) or 1 to 0 (out), then a callback. It
// survives scene loads, so a fade out can cover a scene change. Runs on real time.
#pragma once
#include <functional>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteRenderer;

class FadeEffect : public Component {
  SK_COMPONENT(FadeEffect)
 public:
  Handle<SpriteRenderer> _sprite;
  float _totalTimeIn = 2;
  float _totalTimeOut = 2;

  static void describe(Fields<FadeEffect>& f);
  void awake() override;
  void FadeIn(std::function<void()> callback = {});
  void FadeOut(std::function<void()> callback = {});
  bool fading() const { return _Coroutine != 0; }

 private:
  Routine fade(float from, float to, float total, std::function<void()> callback);
  int _Coroutine = 0;
};

}  // namespace sk
