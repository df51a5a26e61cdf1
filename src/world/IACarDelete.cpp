#include "world/IACarDelete.h"

#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "core/Links.h"
#include "core/Names.h"
#include "platform/physics/Contact.h"
#include "world/IACarController.h"

namespace sk {

SK_REGISTER_COMPONENT(IACarDelete)

void IACarDelete::describe(Fields<IACarDelete>& f) {
  f.field("followPlayer", &IACarDelete::followPlayer).field("followOffset", &IACarDelete::followOffset);
}

void IACarDelete::awake() {
  _game = findRun(engine());
}

void IACarDelete::start() {
  // The volume follows the player only: on the race opponent (the same template, tagged once
  // it is made) it would take back traffic the opponent passed, still in front of the player.
  if (followPlayer) return;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().compareTag(tags::kIACarRace)) {
      gameObject().setActive(false);
      return;
    }
}

GameObject* IACarDelete::rider() {
  if (!followPlayer) {
    // Riding on a bike: that bike is the rider.
    for (Transform* t = transform().parent(); t; t = t->parent())
      if (t->gameObject().tag == tags::kPlayerCar || t->gameObject().tag == tags::kIACarRace) return &t->gameObject();
  }
  if (RunLink* g = _game.get())
    if (GameObject* p = g->getPlayerCar()) return p;
  if (!rider_) rider_ = engine().findWithTag(tags::kPlayerCar);
  return rider_.get();
}

void IACarDelete::update() {
  if (followPlayer)
    if (GameObject* r = rider()) transform().setPosition(r->transform().position() + followOffset);
  // Stays aligned with the road while the bike leans.
  transform().setRotation(Quat{});
}

void IACarDelete::onTriggerEnter(Collider& other) {
  GameObject* r = rider();
  if (!r) return;
  GameObject& o = bodyObject(other);
  if (r->transform().position().z <= o.transform().position().z) return;  // still ahead
  if (o.tag == tags::kIACar) {
    if (auto* car = o.getComponent<IACarController>(); car && car->getIsActive()) car->setIsActive(false);
  } else if (o.name == names::kTransversalCar) {
    engine().destroy(&o);
  }
}

}  // namespace sk
