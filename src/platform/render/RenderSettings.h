// The look of a scene: ambient light, fog and the sky. One per scene; the first enabled one
// is used (none: no fog, a grey ambient and a plain day sky).
//
// Designer fields: ambientColor, fog (on/off), fogMode ("linear", "exp", "exp2"), fogColor,
// fogDensity (exp modes), fogStart, fogEnd (linear), skyDayColor, skyNightColor, skyBlend,
// skyHorizonColor (alpha 0: use the fog colour near the horizon).
// Code changes ambient and fog through the fields; the sky through skybox(), whose "_Blend"
// runs from the day colours (0) to the night colours (1), with "_DayColor" and "_NightColor".
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/render/Material.h"

namespace sk {

enum class FogMode { Linear = 0, Exponential = 1, ExponentialSquared = 2 };

class RenderSettings : public Component {
  SK_COMPONENT(RenderSettings)
 public:
  Color ambientColor{0.4f, 0.4f, 0.45f, 1};
  bool fog = false;
  std::string fogMode = "linear";
  Color fogColor{0.6f, 0.65f, 0.7f, 1};
  float fogDensity = 0.01f;
  float fogStart = 50;
  float fogEnd = 300;
  Color skyDayColor{0.35f, 0.55f, 0.85f, 1};
  Color skyNightColor{0.02f, 0.03f, 0.08f, 1};
  float skyBlend = 0;
  Color skyHorizonColor{0, 0, 0, 0};

  static void describe(Fields<RenderSettings>& f);
  ~RenderSettings() override;
  void awake() override;
  void onEnable() override;
  void onDisable() override;

  FogMode fogModeValue() const;
  Material& skybox();
  // The sky colour overhead and at the horizon for the current blend.
  Color skyTopColor();
  Color skyHorizon();
  // Fog factor 0 (clear) .. 1 (all fog) at a distance, as the shaders compute it.
  float fogAmount(float distance) const;
  // The distance from which the fog hides everything (infinity without fog): the renderer's
  // far plane.
  float fogHidesBeyond() const;

  static RenderSettings* active(const Engine& e);
  static const std::vector<RenderSettings*>& all();

 private:
  std::shared_ptr<Material> sky_;
};

}  // namespace sk
