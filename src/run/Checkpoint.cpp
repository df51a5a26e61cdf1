#include "run/Checkpoint.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextMesh.h"
#include "core/Configuration.h"
#include "run/Game.h"

namespace sk {

namespace {
// The object a collider stands for: its body's when it has one (a motorcycle's colliders sit
// on its children).
GameObject& ownerOf(Collider& c) {
  if (Rigidbody* rb = c.attachedRigidbody()) return rb->gameObject();
  return c.gameObject();
}
}  // namespace

void Checkpoint::describe(Fields<Checkpoint>& f) {
  f.field("_cuadros", &Checkpoint::_cuadros).field("_texto", &Checkpoint::_texto);
}

void Checkpoint::start() {
  if (GameObject* c = _cuadros.get()) c->setActive(true);
}

void Checkpoint::onTriggerExit(Collider& other) {
  GameObject& rider = ownerOf(other);
  if (!rider.compareTag(tags::kPlayerCar) && !other.gameObject().compareTag(tags::kPlayerCar)) return;
  Game* game = Game::instance();
  if (!game) return;
  // A motorcycle leaves through several colliders (body, overtake sensor), frames apart: the
  // first moves the gate on, and the later ones, now far behind it, are the same pass. The
  // race finish does not move, so it remembers who passed.
  Vec3 gate = transform().position();
  if (rider.transform().position().z < gate.z - cStep / 2) return;
  if (lastRider_.get() == &rider && lastGateZ_ == gate.z) return;
  lastRider_ = &rider;
  lastGateZ_ = gate.z;
  eGameMode mode = Configuration::Instance().getGameMode();
  if (mode == eGameMode::Race || mode == eGameMode::RaceT) {
    game->addcheckPoint();
    return;
  }
  game->addcheckPoint();
  if (!game->GetModoDebug()) {
    game->addTime();  // only while playing
    game->IncCheckpointInThisGame();
  }
  transform().setPosition({gate.x, 0, gate.z + cStep});
}

SK_REGISTER_COMPONENT(Checkpoint)

}  // namespace sk
