#include "world/LightTunnel.h"

#include "core/Links.h"
#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/Light.h"

namespace sk {

SK_REGISTER_COMPONENT(LightTunnel)

void LightTunnel::describe(Fields<LightTunnel>& f) {
  f.field("_TunnelLight", &LightTunnel::_TunnelLight).message("setInTunnelLight", &LightTunnel::setInTunnelLight);
}

int LightTunnel::tunnelMask(bool inside) {
  return inside ? LayerMask::getMask({"ParedTunnel", "Car", "Conductores"}) : LayerMask::getMask({"ParedTunnel"});
}

void LightTunnel::setInTunnelLight(bool val) {
  inTunnel_ = val;
  int mask = tunnelMask(val);
  for (auto& h : _TunnelLight)
    if (Light* l = h.get()) l->cullingMask = mask;
  // Outside lighting means the rider is outside: the camera's tunnel flag, the one record of
  // it, must agree. The run manager asks for outside at every run start, so a flag left set
  // by a crash in a tunnel cannot invert the next run's tunnel mouths.
  if (!val)
    if (GameObject* cam = engine().find(names::kMainCamera))
      if (auto* c = cam->getComponent<ChaseCamera>()) c->CamInTunnel(false);
}

}  // namespace sk
