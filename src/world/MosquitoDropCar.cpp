#include "world/MosquitoDropCar.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "core/Links.h"

namespace sk {

SK_REGISTER_COMPONENT(MosquitoDropCar)

void MosquitoDropCar::describe(Fields<MosquitoDropCar>& f) {
  f.field("objectDrop", &MosquitoDropCar::objectDrop)
      .field("dropZ", &MosquitoDropCar::dropZ)
      .field("dropX", &MosquitoDropCar::dropX);
}

void MosquitoDropCar::awake() {
  dropActive = true;
  game = findRun(engine());
  if (RunLink* g = game.get()) playerCar = g->getPlayerCar();
}

void MosquitoDropCar::update() {
  GameObject* bike = playerCar.get();
  if (!bike) {
    if (RunLink* g = game.get()) playerCar = g->getPlayerCar();
    return;
  }
  if (!dropActive) return;
  if (std::fabs(bike->transform().position().z - transform().position().z) < 45.f) drop();
}

void MosquitoDropCar::drop() {
  dropActive = false;
  GameObject* load = objectDrop.get();
  if (!load) return;
  // Free of the crane but still part of the segment, so it goes when the segment goes
  // instead of falling for ever once the road under it is removed.
  load->transform().setParent(transform().root(), true);
  Rigidbody* rb = load->getComponent<Rigidbody>();
  if (!rb) rb = load->addComponent<Rigidbody>();
  rb->mass = 5000;
  Transform& t = load->transform();
  if (dropZ) {
    rb->addForce(-t.forward() * 50.f);
  } else if (dropX) {
    rb->addForce(-t.right() * 10.f);
    rb->addTorque(Vec3::forward());
  }
}

}  // namespace sk
