// A glow drawn where a light is (police lights, headlights, the sun's glare): an additive
// sprite facing the camera at the object's position, hidden behind closer geometry.
//
// Designer fields: color, brightness (0 hides it; code animates it), size (world units at
// brightness 1), texture (PNG; empty: a soft round glow).
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

class LensFlare : public Component {
  SK_COMPONENT(LensFlare)
 public:
  Color color{1, 1, 1, 1};
  float brightness = 1;
  float size = 1;
  std::string texture;

  static void describe(Fields<LensFlare>& f);
  ~LensFlare() override;
  void onEnable() override;
  void onDisable() override;
  void setBrightness(float b) { brightness = b; }

  static const std::vector<LensFlare*>& all();
};

}  // namespace sk
