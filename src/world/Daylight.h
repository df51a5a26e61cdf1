// The day-night clock on "Daylight": turns the sun round the sky, sets the sun's strength,
// the ambient light, the fog colour and the sky's day-night blend ("_Blend"), and decides
// whether it is night (headlights, tail lights) for the rest of the game.
#pragma once
#include "platform/AnimationCurve.h"
#include "platform/Fields.h"

namespace sk {

class Light;
class RenderSettings;

class Daylight : public Component {
  SK_COMPONENT(Daylight)
 public:
  float m_hour = 12;           // clock time, 0 to 24
  float m_hoursElapsed = 0;
  float m_realSecondsPerHour = 0;
  float m_speed = 0.01f;       // game hours per real second
  Vec3 m_orbitAxis{1, 0, 0};
  Handle<Light> m_sun;
  Handle<Light> m_moon;        // not driven
  AnimationCurve m_lightIntensity;  // sun strength factor over the hour
  Color m_dayAmbientLight{0.5f, 0.5f, 0.5f, 1}, m_nightAmbientLight{0.1f, 0.1f, 0.15f, 1};
  Color m_dayFog{0.7f, 0.75f, 0.8f, 1}, m_nightFog{0.05f, 0.05f, 0.1f, 1};
  Handle<RenderSettings> m_skybox;  // the scene's look; found when not set
  float m_initialSunIntensity = 1;

  static void describe(Fields<Daylight>& f);
  void awake() override;
  void update() override;

  // One step of the clock by dt seconds.
  void tick(float dt);

  float hour() const { return m_hour; }
  void setHour(float h) { m_hour = h; }
  float hoursElapsedTotal() const { return m_hoursElapsed; }
  float days() const { return m_hoursElapsed / 24.f; }
  float realSecondsPerHour() const { return m_realSecondsPerHour; }

  static bool isNight(float hour) { return hour <= 5.3f || hour >= 22.4f; }
  float InterpolateOrbit(float hour) const { return hour / 24.f * 360.f + 180.f; }
  float InterpolateSunIntensity(float hour) const;
  float InterpolateSkyboxBlending(float sunIntensity) const;
  Color InterpolateAmbientLight(float sunIntensity) const;
  Color InterpolateFogColor(float sunIntensity) const;
  // The sky blend for a sun ratio r: never below 0.6.
  static float skyBlend(float r);

 private:
  bool warnedSun_ = false;
};

}  // namespace sk
