/*
 * Takes the ratio from the screen size and shifts one axis: y on a narrower screen, x on a wider
 * one. kReferenceRatio picks the axis, while RatioStandart sets the amount.
 */
#include "world/ScriptReposicionamiento.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(ScriptReposicionamiento)

namespace {
constexpr float kReferenceRatio = 1.666f;
}

void ScriptReposicionamiento::describe(Fields<ScriptReposicionamiento>& f) {
  f.field("RatioStandart", &ScriptReposicionamiento::RatioStandart)
      .field("PosicionEn800", &ScriptReposicionamiento::PosicionEn800);
}

void ScriptReposicionamiento::awake() {
  SizeX = engine().input().screenWidth();
  SizeY = engine().input().screenHeight();
  if (SizeY <= 0 || SizeX <= 0) return;  // no screen (headless): nothing to fit
  reposition(SizeX / SizeY);
}

// Starts from the current local position, so a second call would add to the first shift.
void ScriptReposicionamiento::reposition(float r) {
  RatioActual = r;
  Vec3 p = transform().localPosition();
  posX = p.x;
  posY = p.y;
  NewPosX = posX;
  NewPosY = posY;
  if (RatioStandart == 0) return;
  if (r < kReferenceRatio) {
    NewPosYRegladeTres = r * posY / RatioStandart;
    DiferenciaY = posY - NewPosYRegladeTres;
    // With r = 1.333, posY = 100 and RatioStandart = 1.666, the scaled value is about 80 and the
    // result about 120.
    NewPosY = 2 * posY - NewPosYRegladeTres;
  } else if (r > kReferenceRatio) {
    NewPosX = r * posX / RatioStandart;
  } else {
    return;
  }
  transform().setLocalPosition({NewPosX, NewPosY, p.z});
}

}  // namespace sk
