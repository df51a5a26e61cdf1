/*
 * Registers a light's designer fields, keeps the light in the live list while enabled, and turns
 * its kind text into a LightType.
 */
#include "platform/render/Light.h"

#include "platform/render/LiveList.h"

namespace sk {

void Light::describe(Fields<Light>& f) {
  // Both names bind the same member, so either spelling sets kind.
  f.field("lightType", &Light::kind)
      .field("type", &Light::kind)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("cullingMask", &Light::cullingMask);
}

Light::~Light() { LiveList<Light>::remove(this); }
void Light::onEnable() { LiveList<Light>::add(this); }
void Light::onDisable() { LiveList<Light>::remove(this); }

// Unknown text falls through to Point, and the comparison is case-sensitive.
LightType Light::lightType() const {
  if (kind == "directional") return LightType::Directional;
  if (kind == "spot") return LightType::Spot;
  return LightType::Point;
}

const std::vector<Light*>& Light::all() { return LiveList<Light>::items(); }

SK_REGISTER_COMPONENT(Light)

}  // namespace sk
