// On "Daylight": the two lights that light the tunnels. Outside a tunnel they light only the
// tunnel walls; inside they also light the vehicles and the riders.
#pragma once
#include <vector>

#include "platform/Fields.h"

namespace sk {

class Light;

class LightTunnel : public Component {
  SK_COMPONENT(LightTunnel)
 public:
  std::vector<Handle<Light>> _TunnelLight;

  static void describe(Fields<LightTunnel>& f);
  void setInTunnelLight(bool val);
  bool inTunnel() const { return inTunnel_; }
  // The culling mask for inside (true) or outside.
  static int tunnelMask(bool inside);

 private:
  bool inTunnel_ = false;
};

}  // namespace sk
