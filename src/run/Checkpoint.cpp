#include "run/Checkpoint.h"

#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextMesh.h"
#include "run/Configuration.h"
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
  if (!ownerOf(other).compareTag("PlayerCar") && !other.gameObject().compareTag("PlayerCar")) return;
  Game* game = Game::instance();
  if (!game) return;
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
  Vec3 p = transform().position();
  transform().setPosition({p.x, 0, p.z + cStep});
}

SK_REGISTER_COMPONENT(Checkpoint)

}  // namespace sk
