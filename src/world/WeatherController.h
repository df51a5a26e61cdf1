// The weather on "Weather": snow, rain and sand, each switched on and off from the HUD and
// carried along in front of the bike.
#pragma once
#include "platform/Fields.h"

namespace sk {

class Rigidbody;

class WeatherController : public Component {
  SK_COMPONENT(WeatherController)
 public:
  bool _WithSnow = false, _WithRain = false, _WithSand = false;
  Handle<GameObject> _Snow, _Rain, _Sand;
  Handle<GameObject> _PlayerCar;
  Handle<Rigidbody> _PlayerBody;

  static void describe(Fields<WeatherController>& f);
  void update() override;

  void setSnow() { _WithSnow = !_WithSnow; }
  void setRain() { _WithRain = !_WithRain; }
  void setSand() { _WithSand = !_WithSand; }
};

}  // namespace sk
