/*
 * Drives a sprite's alpha with one routine at a time, whose id in _Coroutine serves both to stop
 * it and to tell that a fade is running. FadeIn and FadeOut replace a running fade, so the
 * callback of the replaced one isn't called.
 */
#include "services/FadeEffect.h"

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

SK_REGISTER_COMPONENT(FadeEffect)

void FadeEffect::describe(Fields<FadeEffect>& f) {
  f.field("_sprite", &FadeEffect::_sprite)
      .field("_totalTimeIn", &FadeEffect::_totalTimeIn)
      .field("_totalTimeOut", &FadeEffect::_totalTimeOut);
}

void FadeEffect::awake() {
  engine().dontDestroyOnLoad(&transform().root()->gameObject());
  if (!_sprite) _sprite = gameObject().getComponent<SpriteRenderer>();
}

void FadeEffect::FadeIn(std::function<void()> callback) {
  if (_Coroutine) stopRoutine(_Coroutine);
  _Coroutine = startRoutine(fade(0, 1, _totalTimeIn, std::move(callback)));
}

void FadeEffect::FadeOut(std::function<void()> callback) {
  if (_Coroutine) stopRoutine(_Coroutine);
  _Coroutine = startRoutine(fade(1, 0, _totalTimeOut, std::move(callback)));
}

Routine FadeEffect::fade(float from, float to, float total, std::function<void()> callback) {
  SpriteRenderer* s = _sprite.get();
  Color start = s ? s->color : Color{};
  start.a = from;
  Color target = start;
  target.a = to;
  if (s) s->color = start;
  double t = 0;
  while (true) {
    // With total 2 and frames of 0.5 s a fade in steps through alpha 0.25, 0.5, 0.75 and 1, and
    // the routine ends one frame later; a total of 0 ends without waiting a frame.
    if (t >= total) break;  // tested each time the routine resumes, before adding
    t += engine().time().unscaledDeltaTime;
    if (SpriteRenderer* sp = _sprite.get()) sp->color = lerp(start, target, total > 0 ? float(t / total) : 1.f);
    co_await nextFrame();
  }
  if (SpriteRenderer* sp = _sprite.get()) sp->color = target;
  // Cleared before the callback, so a fade started from it keeps its own id and fading() is
  // already false.
  _Coroutine = 0;
  if (callback) callback();
}

}  // namespace sk
