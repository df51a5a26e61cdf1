/*
 * Animates a notice through growth, a hold and a fade, then deactivates its object. onEnable()
 * resets the state and fills in the bonus text, update() passes the frame time to step() while
 * animar is set, and step() picks the phase from the current scale and timerCount. The fade runs
 * through setAlpha(), which raises vuelve to tell step() that it is over.
 */
#include "run/CheckPointNotice.h"

#include <cmath>
#include <cstdio>

#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "run/Game.h"

namespace sk {

void CheckPointNotice::describe(Fields<CheckPointNotice>& f) {
  f.field("scale", &CheckPointNotice::scale)
      .field("velocityIn", &CheckPointNotice::velocityIn)
      .field("timeDelay", &CheckPointNotice::timeDelay)
      .field("velocityOut", &CheckPointNotice::velocityOut)
      .field("_textMultiplicator", &CheckPointNotice::_textMultiplicator)
      .field("animar", &CheckPointNotice::animar)
      .field("vuelve", &CheckPointNotice::vuelve)
      .field("timerCount", &CheckPointNotice::timerCount);
}

std::string CheckPointNotice::bonusText(float multiplier) {
  // Rounded to hundredths of a percent, so float noise (1.1 x 100 - 100 = 10.0000024) shows as 10.
  double bonus = std::round((double(multiplier) * 100.0 - 100.0) * 100.0) / 100.0;
  // Negative zero compares equal to 0, so this replaces it with plain zero. A multiplier of
  // 0.99999 rounds to -0 and would otherwise print as "+-0%".
  if (bonus == 0) bonus = 0;  // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, "+%g%%", bonus);
  return buf;
}

void CheckPointNotice::awake() { transform().setLocalScale({0, 0, 0}); }

void CheckPointNotice::onEnable() {
  if (TextMesh* t = _textMultiplicator.get()) {
    float m = 1;
    if (Game* g = Game::instance()) m = g->CheckpointInitialMultiplicator;
    t->setText(bonusText(m));
  }
  animar = true;
  vuelve = false;
  transform().setLocalScale({0, 0, 0});
  timerCount = 0;
  setAlpha(1, false);
}

void CheckPointNotice::onDisable() { animar = false; }

void CheckPointNotice::update() {
  if (animar) step(engine().time().deltaTime);
}

void CheckPointNotice::step(float dt) {
  Vec3 s = transform().localScale();
  // Growth ends only once x has passed scale, so it overshoots a little: with scale 1, an x of
  // 0.95 and a step of 0.1 it stops at 1.05.
  if (scale >= s.x) {
    float d = velocityIn * dt;
    transform().setLocalScale({s.x + d, s.y + d, s.z + d});
  } else if (timerCount <= timeDelay) {
    timerCount += dt;
  } else {
    setAlpha(-velocityOut * dt, true);
  }
  if (vuelve) gameObject().setActive(false);
}

// Sets alpha outright or adds to it. Only a relative change can raise vuelve, and the first colour
// to reach 0.01 ends the fade for them all.
void CheckPointNotice::setAlpha(float a, bool relative) {
  auto apply = [&](Color& c) {
    c.a = relative ? c.a + a : a;
    if (relative && c.a <= 0.01f) vuelve = true;
  };
  gameObject().forEachComponentInChildren<SpriteRenderer>([&](SpriteRenderer& s) { apply(s.color); }, true);
  gameObject().forEachComponentInChildren<MeshRenderer>([&](MeshRenderer& m) { apply(m.material().color); }, true);
}

SK_REGISTER_COMPONENT(CheckPointNotice)

}  // namespace sk
