#include "world/DetectInTunnel.h"

#include "core/Links.h"
#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Contact.h"
#include "world/LightTunnel.h"

namespace sk {

SK_REGISTER_COMPONENT(DetectInTunnel)

void DetectInTunnel::awake() { _daynight = engine().find(names::kDaylight); }

void DetectInTunnel::onTriggerEnter(Collider& other) {
  // Only the motorcycle itself: the volumes riding along with it (the traffic return volume
  // some 30 units behind, the overtake sensor) are triggers and would flip the state back.
  if (other.isTrigger || !touchedBy(other, tags::kPlayerCar)) return;
  // A bike made of several colliders enters with each in the same step: one flip.
  Rigidbody* body = other.attachedRigidbody();
  double step = engine().time().fixedTime;
  if (body && lastBody_.get() == body && lastStep_ == step) return;
  lastBody_ = body;
  lastStep_ = step;
  toggle();
}

void DetectInTunnel::toggle() {
  if (!_daynight) _daynight = engine().find(names::kDaylight);
  LightTunnel* lights = _daynight ? _daynight->getComponent<LightTunnel>() : nullptr;
  ChaseCamera* cam = nullptr;
  if (GameObject* c = engine().find(names::kMainCamera)) cam = c->getComponent<ChaseCamera>();
  bool inside = cam && cam->getCamInTunnel();
  if (inside) {
    if (lights) lights->setInTunnelLight(false);
    if (cam) cam->CamInTunnel(false);
  } else {
    if (lights) lights->setInTunnelLight(true);
    if (cam) cam->CamInTunnel(true);
  }
}

}  // namespace sk
