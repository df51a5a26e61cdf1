// Lights: a directional sun or moon, point lamps and spot lights (street and tunnel lamps,
// headlights, brake lights). A light shines along its object's forward axis (+z).
//
// Designer fields: type ("directional", "point", "spot"; written "lightType" in content, where
// "type" already names the component), color, intensity, range (world units,
// point and spot), spotAngle (full cone angle, degrees), cullingMask (layers lit; -1 all).
// Each draw is lit by the directional lights and the nearest few point and spot lights.
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };

class Light : public Component {
  SK_COMPONENT(Light)
 public:
  std::string kind = "point";  // the designer field "type" (type() names the component class)
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  int cullingMask = -1;

  static void describe(Fields<Light>& f);
  ~Light() override;
  void onEnable() override;
  void onDisable() override;

  LightType lightType() const;
  bool lights(int layer) const { return layer < 0 || layer > 31 || (cullingMask >> layer) & 1; }

  // The live lights of an engine, enabled and active.
  static const std::vector<Light*>& all();
};

}  // namespace sk
