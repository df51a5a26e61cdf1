/*
 * Runs a 24-hour clock and derives the scene's light from it. On each update tick() wraps the
 * hour, turns this object to the matching orbit angle and reads the sun's strength from the curve.
 * The ratio of that strength to the one saved in awake() drives the sky blend, ambient light and
 * fog, so awake() must read it before tick() overwrites the light. Night mode depends on the hour
 * alone and goes to the shared Configuration.
 */
#include "world/Daylight.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "core/Configuration.h"

namespace sk {

SK_REGISTER_COMPONENT(Daylight)

void Daylight::describe(Fields<Daylight>& f) {
  f.field("m_hour", &Daylight::m_hour)
      .field("m_speed", &Daylight::m_speed)
      .field("m_orbitAxis", &Daylight::m_orbitAxis)
      .field("m_sun", &Daylight::m_sun)
      .field("m_moon", &Daylight::m_moon)
      .field("m_lightIntensity", &Daylight::m_lightIntensity)
      .field("m_dayAmbientLight", &Daylight::m_dayAmbientLight)
      .field("m_nightAmbientLight", &Daylight::m_nightAmbientLight)
      .field("m_dayFog", &Daylight::m_dayFog)
      .field("m_nightFog", &Daylight::m_nightFog)
      .field("m_skybox", &Daylight::m_skybox)
      .message("hour", &Daylight::hour)
      .message("days", &Daylight::days);
}

void Daylight::awake() {
  if (Light* sun = m_sun.get()) m_initialSunIntensity = sun->intensity;
  if (!m_skybox) m_skybox = engine().findObjectOfType<RenderSettings>();
}

float Daylight::InterpolateSunIntensity(float hour) const { return m_initialSunIntensity * m_lightIntensity.evaluate(hour); }

// With a starting intensity of 0 there is no ratio to take; the result 0 makes the two colour
// helpers return their night colours.
float Daylight::InterpolateSkyboxBlending(float sunIntensity) const {
  return m_initialSunIntensity != 0 ? sunIntensity / m_initialSunIntensity : 0.f;
}

Color Daylight::InterpolateAmbientLight(float sunIntensity) const {
  return lerp(m_dayAmbientLight, m_nightAmbientLight, 1.f - InterpolateSkyboxBlending(sunIntensity));
}

Color Daylight::InterpolateFogColor(float sunIntensity) const {
  return lerp(m_dayFog, m_nightFog, 1.f - InterpolateSkyboxBlending(sunIntensity));
}

// The blend runs against the sun: a ratio of 0.3 gives 0.7, while 1 gives 0, which is raised to
// 0.6.
float Daylight::skyBlend(float r) { return std::max(clamp01(1.f - r), 0.6f); }

void Daylight::update() { tick(engine().time().deltaTime); }

void Daylight::tick(float dt) {
  float h = dt * m_speed;
  m_hour += h;
  // Not wrapped like the hour, so days() can pass one: 36 hours give 1.5.
  m_hoursElapsed += h;
  while (m_hour > 24.f) m_hour -= 24.f;
  while (m_hour < 0.f) m_hour += 24.f;
  // The default speed of 0.01 makes an hour last 100 seconds; a stopped clock reports 0 instead of
  // dividing by zero.
  m_realSecondsPerHour = m_speed != 0 ? 1.f / m_speed : 0.f;
  // Hour 0 gives 180 degrees, hour 6 gives 270 and hour 12 gives 360.
  transform().setEulerAngles(m_orbitAxis * InterpolateOrbit(m_hour));

  float sun = InterpolateSunIntensity(m_hour);
  float r;
  if (m_initialSunIntensity != 0) {
    r = sun / m_initialSunIntensity;
  } else {
    // A sun made with no light gives no ratio: follow the designer curve itself.
    if (!warnedSun_) log::warning("Daylight: the sun's intensity is 0; light and sky follow the intensity curve alone");
    // This branch runs each frame while the starting intensity is 0, so the flag keeps the warning
    // to one per component.
    warnedSun_ = true;
    r = m_lightIntensity.evaluate(m_hour);
  }
  if (Light* s = m_sun.get()) s->intensity = sun;
  if (RenderSettings* rs = m_skybox.get()) {
    float blend = skyBlend(r);
    rs->skyBlend = blend;
    rs->skybox().setFloat("_Blend", blend);
    rs->ambientColor = lerp(m_dayAmbientLight, m_nightAmbientLight, 1.f - r);
    rs->fogColor = lerp(m_dayFog, m_nightFog, 1.f - r);
  }
  Configuration::Instance().setNightMode(isNight(m_hour));
}

}  // namespace sk
