/*
 * Flashes two flares from one sine of the engine's clock, so bars on the same engine flash in
 * step.
 */
#include "world/LightPolice.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

namespace sk {

SK_REGISTER_COMPONENT(LightPolice)

void LightPolice::describe(Fields<LightPolice>& f) {
  f.field("_LightBlue", &LightPolice::_LightBlue).field("_LightRed", &LightPolice::_LightRed);
}

// The cut at 0.5 is also where red switches: at t = 0.1 the sine is 0.48, giving blue 0.48 and red
// 0.5; at t = 0.2 it is 0.84, giving blue 0.5 and red 0.
float LightPolice::blueAt(float t) { return std::clamp(std::sin(5.f * t), 0.f, 0.5f); }

float LightPolice::redAt(float t) { return std::sin(5.f * t) < 0.5f ? 0.5f : 0.f; }

void LightPolice::setBrightness(GameObject* flare, float b) {
  if (!flare) return;
  if (auto* l = flare->getComponent<Light>()) l->intensity = b;
  if (auto* r = flare->getComponent<MeshRenderer>()) {
    // Full glow at the flare's top brightness of 0.5.
    Color c = r->color;
    float k = b * 2.f;
    r->material().emission = {c.r * k, c.g * k, c.b * k, 1};
  }
}

// These are the values both curves give at time 0.
void LightPolice::awake() {
  setBrightness(_LightBlue.get(), 0.f);
  setBrightness(_LightRed.get(), 0.5f);
}

void LightPolice::update() {
  float t = float(engine().time().time);
  setBrightness(_LightBlue.get(), blueAt(t));
  setBrightness(_LightRed.get(), redAt(t));
}

}  // namespace sk
