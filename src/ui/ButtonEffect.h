// The press and release animation of a screen button. It runs in real time, so it plays at
// normal speed while the world is frozen, and it tells the screen how long to wait (in scaled
// time) before running the button's action so the action follows the animation.
#pragma once
#include "platform/AnimationCurve.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class LensFlare;
class SpriteRenderer;

class ButtonEffect : public Component {
  SK_COMPONENT(ButtonEffect)
 public:
  bool _ActivarScaleInicio = false;
  bool _ActivarScaleFin = false;
  float _MaxTimerAnim = 0;
  float _MaxTimerAnimEnd = 0;
  float _TimerAnim = 0;
  float _TimerAnimEnd = 0;
  Vec3 _ScalaOriginal{1, 1, 1};
  AnimationCurve ACInicio;
  AnimationCurve ACFin;
  Handle<GameObject> _pos;
  bool _EscalarX = true;
  bool _EscalarY = true;
  bool _conFlare = false;
  AnimationCurve ACLens;
  Handle<LensFlare> _flare;
  bool _ActivarEfectoColor = false;
  Color _Cambio_Color{0.7f, 0.7f, 0.7f, 1};
  Handle<SpriteRenderer> _Sprite;
  Color _OrigColor{1, 1, 1, 1};
  bool _yaEscalo = false;

  static void describe(Fields<ButtonEffect>& f);
  void awake() override;
  void update() override;

  // Start the press animation; returns its length in scaled seconds.
  float setAnimacionBoton(bool val);
  // Ask for the release animation; returns the delay, in scaled seconds, after which the
  // button's action should run.
  float setAnimacionBotonEnd(bool val);

 private:
  // One step of an animation; returns false once it has finished.
  bool step(const AnimationCurve& curve, float length, bool restoreAtEnd);
  void colourEffect();
};

}  // namespace sk
