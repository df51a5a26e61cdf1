/*
 * Turns the designer's fog and sky fields into the values needed for drawing: a fog factor per
 * distance, a distance at which fog covers everything, and the sky's top and horizon colours. The
 * fog functions read the public fields on each call, so a change shows at once. The sky colours go
 * through a material that skybox() fills from the fields once. Enabled instances sit in a shared
 * live list, from which active() picks the one for an engine.
 */
#include "platform/render/RenderSettings.h"

#include <cmath>
#include <limits>

#include "platform/Engine.h"
#include "platform/render/LiveList.h"

namespace sk {

void RenderSettings::describe(Fields<RenderSettings>& f) {
  f.field("ambientColor", &RenderSettings::ambientColor)
      .field("fog", &RenderSettings::fog)
      .field("fogMode", &RenderSettings::fogMode)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogDensity", &RenderSettings::fogDensity)
      .field("fogStart", &RenderSettings::fogStart)
      .field("fogEnd", &RenderSettings::fogEnd)
      .field("skyDayColor", &RenderSettings::skyDayColor)
      .field("skyNightColor", &RenderSettings::skyNightColor)
      .field("skyBlend", &RenderSettings::skyBlend)
      .field("skyHorizonColor", &RenderSettings::skyHorizonColor);
}

RenderSettings::~RenderSettings() { LiveList<RenderSettings>::remove(this); }
// Builds the sky material now, so later writes to skyDayColor, skyNightColor or skyBlend no longer
// reach it.
void RenderSettings::awake() { skybox(); }
void RenderSettings::onEnable() { LiveList<RenderSettings>::add(this); }
void RenderSettings::onDisable() { LiveList<RenderSettings>::remove(this); }
const std::vector<RenderSettings*>& RenderSettings::all() { return LiveList<RenderSettings>::items(); }

Material& RenderSettings::skybox() {
  if (!sky_) {
    // Seeded from the designer's fields once; afterwards the material is what the sky draws.
    sky_ = std::make_shared<Material>("Skybox");
    sky_->setColor("_DayColor", skyDayColor);
    sky_->setColor("_NightColor", skyNightColor);
    sky_->setFloat("_Blend", skyBlend);
    sky_->blend = BlendMode::Opaque;
  }
  return *sky_;
}

// Reads the material rather than the fields, so code that animates "_Blend" is followed. At blend
// 0.5 the default reds 0.35 and 0.02 give 0.185.
Color RenderSettings::skyTopColor() {
  Material& m = skybox();
  return lerp(m.getColor("_DayColor", skyDayColor), m.getColor("_NightColor", skyNightColor),
              m.getFloat("_Blend", skyBlend));
}

Color RenderSettings::skyHorizon() {
  // Any alpha above 0 selects the designer's colour, ahead of fog and the computed band.
  if (skyHorizonColor.a > 0) return skyHorizonColor;
  Color top = skyTopColor();
  // With fog on, the horizon takes the fog colour, so distant fogged objects merge into the sky.
  // Without fog, blend 0 mixes in 35% white (red 0.35 becomes 0.5775) and blend 1 mixes in none.
  if (fog) return fogColor;
  // A paler band towards the horizon reads as distance.
  return lerp(top, Color{1, 1, 1, 1}, 0.35f * (1 - skybox().getFloat("_Blend", skyBlend)));
}

FogMode RenderSettings::fogModeValue() const {
  if (fogMode == "exp" || fogMode == "exponential") return FogMode::Exponential;
  if (fogMode == "exp2" || fogMode == "exponential_squared") return FogMode::ExponentialSquared;
  // An unknown or misspelt mode counts as linear.
  return FogMode::Linear;
}

float RenderSettings::fogHidesBeyond() const {
  if (!fog) return std::numeric_limits<float>::infinity();
  // Within a 255th of the fog colour: nothing there shows on an 8-bit screen.
  constexpr float kLn255 = 5.5413f;
  switch (fogModeValue()) {
    // Solves exp(-density * d) = 1/255 for d: density 0.01 gives about 554 units. The squared mode
    // needs only the root of ln 255, about 235 units. Zero density never hides anything.
    case FogMode::Exponential: return fogDensity > 0 ? kLn255 / fogDensity : std::numeric_limits<float>::infinity();
    case FogMode::ExponentialSquared:
      return fogDensity > 0 ? std::sqrt(kLn255) / fogDensity : std::numeric_limits<float>::infinity();
    case FogMode::Linear:
    // If fogEnd lies before fogStart, fogAmount() turns into a step at fogStart, hence the larger
    // of the two.
    default: return std::max(fogEnd, fogStart);
  }
}

float RenderSettings::fogAmount(float d) const {
  if (!fog) return 0;
  switch (fogModeValue()) {
    case FogMode::Exponential: return clamp01(1 - std::exp(-fogDensity * d));
    case FogMode::ExponentialSquared: return clamp01(1 - std::exp(-(fogDensity * d) * (fogDensity * d)));
    case FogMode::Linear:
    default: {
      // The floor keeps the division finite when start and end coincide. With the defaults 50 and
      // 300, a distance of 175 gives 0.5.
      float span = std::max(fogEnd - fogStart, 1e-3f);
      return clamp01((d - fogStart) / span);
    }
  }
}

RenderSettings* RenderSettings::active(const Engine& e) {
  // The list is shared by all engines, so each entry is matched against this one.
  for (RenderSettings* r : all())
    if (&r->engine() == &e && r->isActiveAndEnabled()) return r;
  return nullptr;
}

SK_REGISTER_COMPONENT(RenderSettings)

}  // namespace sk
