// Per-motorcycle figures read by sound, the garage and the brake rule.
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

class ConfigCar : public Component {
  SK_COMPONENT(ConfigCar)
 public:
  std::string _engineThrottle;    // clip: engine under throttle
  std::string _engineNoThrottle;  // clip: engine off throttle
  float _MinVel = 0;
  float _breakForce = 1;          // brake multiplier of the player's motorcycle
  float _volumeSound = 1;
  std::vector<int> _velocitiesLevel;  // garage speed figure per engine level 0..3

  static void describe(Fields<ConfigCar>& f);

  const std::string& EngineThrottle() const { return _engineThrottle; }
  void setEngineThrottle(const std::string& v) { _engineThrottle = v; }
  const std::string& EngineNoThrottle() const { return _engineNoThrottle; }
  void setEngineNoThrottle(const std::string& v) { _engineNoThrottle = v; }
  float MinVel() const { return _MinVel; }
  void setMinVel(float v) { _MinVel = v; }
  float BreakForce() const { return _breakForce; }
  void setBreakForce(float v) { _breakForce = v; }
  float VolumeSound() const { return _volumeSound; }
  void setVolumeSound(float v) { _volumeSound = v; }
  // 0 for a level the template has no figure for.
  int getVelocityLevel(int _val) const;
};

}  // namespace sk
