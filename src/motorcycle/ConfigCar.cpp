/*
 * Binds a motorcycle's template figures by name and looks up its speed figure per level, also by
 * message.
 */
#include "motorcycle/ConfigCar.h"

namespace sk {

void ConfigCar::describe(Fields<ConfigCar>& f) {
  f.field("_engineThrottle", &ConfigCar::_engineThrottle)
      .field("_engineNoThrottle", &ConfigCar::_engineNoThrottle)
      .field("_MinVel", &ConfigCar::_MinVel)
      .field("_breakForce", &ConfigCar::_breakForce)
      .field("_volumeSound", &ConfigCar::_volumeSound)
      .field("_velocitiesLevel", &ConfigCar::_velocitiesLevel)
      .message("getVelocityLevel", &ConfigCar::getVelocityLevel);
}

// The negative test must precede the unsigned cast. With four entries, level 3 reads the last one
// and 4 gives 0.
int ConfigCar::getVelocityLevel(int _val) const {
  // A level outside the table would read past it.
  if (_val < 0 || size_t(_val) >= _velocitiesLevel.size()) return 0;
  return _velocitiesLevel[size_t(_val)];
}

SK_REGISTER_COMPONENT(ConfigCar)

}  // namespace sk
