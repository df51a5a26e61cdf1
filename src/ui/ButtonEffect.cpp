/*
 * Plays scale curves on a button, with an optional lens flare and a colour change under touch.
 * setAnimacionBoton() and setAnimacionBotonEnd() set flags, and update() then advances the
 * matching curve through step(). Both animations share _TimerAnim, which step() resets when a
 * curve runs out, and both multiply the scale stored in awake().
 */
#include "ui/ButtonEffect.h"

#include <vector>

#include "ui/GuiRaycast.h"
#include "platform/Engine.h"
#include "platform/render/LensFlare.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

void ButtonEffect::describe(Fields<ButtonEffect>& f) {
  f.field("ACInicio", &ButtonEffect::ACInicio)
      .field("ACFin", &ButtonEffect::ACFin)
      .field("_pos", &ButtonEffect::_pos)
      .field("_EscalarX", &ButtonEffect::_EscalarX)
      .field("_EscalarY", &ButtonEffect::_EscalarY)
      .field("_conFlare", &ButtonEffect::_conFlare)
      .field("ACLens", &ButtonEffect::ACLens)
      .field("_flare", &ButtonEffect::_flare)
      .field("_ActivarEfectoColor", &ButtonEffect::_ActivarEfectoColor)
      .field("_Cambio_Color", &ButtonEffect::_Cambio_Color)
      .message("setAnimacionBoton", &ButtonEffect::setAnimacionBoton)
      .message("setAnimacionBotonEnd", &ButtonEffect::setAnimacionBotonEnd);
}

void ButtonEffect::awake() {
  _ScalaOriginal = transform().localScale();
  // The time of a curve's last key is its playing length; an empty curve leaves the length as it
  // was.
  if (!ACInicio.empty()) _MaxTimerAnim = ACInicio.lastTime();
  if (!ACFin.empty()) _MaxTimerAnimEnd = ACFin.lastTime();
  if (_conFlare)
    if (LensFlare* fl = _flare.get()) fl->brightness = 0;
  std::vector<SpriteRenderer*> sprites;
  gameObject().getComponentsInChildren<SpriteRenderer>(sprites, true);
  if (!sprites.empty()) {
    _Sprite = sprites.back();
    _OrigColor = sprites.back()->color;
  }
}

float ButtonEffect::setAnimacionBoton(bool val) {
  _ActivarScaleInicio = val;
  return _MaxTimerAnim * engine().time().timeScale;
}

float ButtonEffect::setAnimacionBotonEnd(bool val) {
  _ActivarScaleFin = val;
  return _MaxTimerAnimEnd * engine().time().timeScale;
}

// Returns true while the curve is still running. A deltaTime of 0.002 at time scale 0.1 counts as
// 0.02 s; at time scale 0 the division is impossible, so unscaledDeltaTime is used.
bool ButtonEffect::step(const AnimationCurve& curve, float length, bool restoreAtEnd) {
  const Time& t = engine().time();
  // Real time, even at the frozen world's tiny time scale.
  _TimerAnim += t.timeScale > 0 ? t.deltaTime / t.timeScale : t.unscaledDeltaTime;
  if (_TimerAnim <= length) {
    float s = curve.evaluate(_TimerAnim);
    Vec3 o = _ScalaOriginal;
    // Depth is scaled as soon as either axis is on.
    if (_EscalarX && _EscalarY) transform().setLocalScale({o.x * s, o.y * s, o.z * s});
    else if (_EscalarX) transform().setLocalScale({o.x * s, o.y, o.z * s});
    else if (_EscalarY) transform().setLocalScale({o.x, o.y * s, o.z * s});
    else transform().setLocalScale(o);
    if (_conFlare)
      if (LensFlare* fl = _flare.get()) fl->brightness = ACLens.evaluate(_TimerAnim);
    return true;
  }
  _TimerAnim = 0;
  // The start animation passes false and keeps its last scale; the end animation goes back to the
  // stored one.
  if (restoreAtEnd) transform().setLocalScale(_ScalaOriginal);
  return false;
}

void ButtonEffect::colourEffect() {
  SpriteRenderer* sprite = _Sprite.get();
  if (!sprite) return;
  // Touches are taken in list order, so with several fingers the last one handled decides. Phases
  // not named here leave the colour alone.
  for (const Touch& touch : engine().input().touches()) {
    if (touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Moved) {
      gui::Hit hit = gui::raycast(engine(), touch.position, 10);
      sprite->color = hit.object == &gameObject() ? _Cambio_Color : _OrigColor;
    } else if (touch.phase == TouchPhase::Ended) {
      sprite->color = _OrigColor;
    }
  }
}

void ButtonEffect::update() {
  if (GameObject* follow = _pos.get()) transform().setPosition(follow->transform().position());
  // The start animation has priority: an end animation requested meanwhile waits until the start
  // flag is cleared.
  if (_ActivarScaleInicio) {
    if (!step(ACInicio, _MaxTimerAnim, false)) _ActivarScaleInicio = false;
  } else if (_ActivarScaleFin) {
    if (!step(ACFin, _MaxTimerAnimEnd, true)) _ActivarScaleFin = false;
  }
  if (_ActivarEfectoColor) colourEffect();
}

SK_REGISTER_COMPONENT(ButtonEffect)

}  // namespace sk
