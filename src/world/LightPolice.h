// The flashing bar of a police car: blue swells while red is lit, red goes dark exactly while
// blue is at its brightest.
#pragma once
#include "platform/Fields.h"

namespace sk {

class LightPolice : public Component {
  SK_COMPONENT(LightPolice)
 public:
  Handle<GameObject> _LightBlue, _LightRed;

  static void describe(Fields<LightPolice>& f);
  void awake() override;
  void update() override;

  // Brightness of each at a time t (seconds since start).
  static float blueAt(float t);
  static float redAt(float t);
  // Sets a flare's brightness: a light's intensity, a lamp's glow.
  static void setBrightness(GameObject* flare, float b);
};

}  // namespace sk
