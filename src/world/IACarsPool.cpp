/*
 * Builds a fixed list of traffic vehicles and lends them out by a moving cursor. Filling copies
 * the templates under the pool's own object and keeps only copies that carry a controller. From
 * then on the controller's active flag alone tells whether a slot is free, so callers must set it
 * on a vehicle they take. Slots whose vehicle or controller is gone are passed over.
 */
#include "world/IACarsPool.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "core/PrefabsList.h"
#include "world/IACarController.h"
#include "world/WorldReport.h"

namespace sk {

SK_REGISTER_COMPONENT(IACarsPool)

void IACarsPool::describe(Fields<IACarsPool>& f) {
  f.field("CantAutos", &IACarsPool::CantAutos)
      .message("init", &IACarsPool::init)
      .message("getIACar", &IACarsPool::getIACar)
      .message("cantIACarActive", &IACarsPool::cantIACarActive);
}

IACarsPool* IACarsPool::create(Engine& engine, int pCant, const std::vector<TemplateRef>& templates) {
  GameObject* holder = engine.createObject(names::kIACarPool);
  auto* p = holder->addComponent<IACarsPool>();
  // The size is still 0 until this call, so the component's own wake-up cannot fill the pool from
  // the catalogue first.
  p->fill(pCant, templates);
  return p;
}

IACarsPool* IACarsPool::create(Engine& engine, int pCant) {
  GameObject* holder = engine.createObject(names::kIACarPool);
  // The holder sleeps while the size is set; waking with a size of 0 would leave the pool empty.
  holder->setActive(false);
  auto* p = holder->addComponent<IACarsPool>();
  p->CantAutos = pCant;
  holder->setActive(true);  // wakes it: it fills itself from the catalogue
  return p;
}

void IACarsPool::awake() {
  if (!pool.empty() || CantAutos <= 0) return;
  static const std::vector<TemplateRef> none;
  PrefabsList* list = PrefabsList::Instance();
  if (!list)
    if (GameObject* o = engine().findWithTag(tags::kPrefabsList)) list = o->getComponent<PrefabsList>();
  if (!list) log::error("IACarsPool: no catalogue (tag \"PrefabsList\"); the traffic pool stays empty");
  fill(CantAutos, list ? list->getIACarsList() : none);
}

void IACarsPool::fill(int pCant, const std::vector<TemplateRef>& templates) {
  pool.clear();
  AutSelect = 0;
  CantAutos = 0;
  if (pCant <= 0) return;
  if (templates.empty()) {
    log::error("IACarsPool: the catalogue lists no traffic vehicles; there will be no traffic");
    return;
  }
  pool.reserve(size_t(pCant));
  for (int k = 0; k < pCant; ++k) {
    // With 3 templates and 5 slots the order is 0, 1, 2, 0, 1.
    const TemplateRef& t = templates[size_t(k) % templates.size()];
    GameObject* car = engine().instantiate(t, Vec3{0, 0, 0}, Quat{}, &transform());
    if (!car) continue;  // a broken template: the loader has said why
    if (!car->getComponent<IACarController>()) {
      log::error("IACarsPool: traffic template '" + t.name + "' has no IACarController; left out of the pool");
      engine().destroy(car);
      continue;
    }
    pool.emplace_back(car);
  }
  // The size becomes the number of vehicles really made, which is lower than asked when a template
  // was left out.
  CantAutos = int(pool.size());
}

IACarController* IACarsPool::controller(int slot) const {
  if (slot < 0 || slot >= int(pool.size())) return nullptr;
  GameObject* o = pool[size_t(slot)].get();
  return o ? o->getComponent<IACarController>() : nullptr;
}

// Searches from the cursor to the end, then once more from slot 0 unless it began there. With 4
// slots and the cursor at 2 it tries 2, 3, then 0 to 3. The cursor stays just past the vehicle
// returned, so the next call goes on from there.
GameObject* IACarsPool::getIACar() {
  int n = int(pool.size());
  if (n == 0) return nullptr;
  if (AutSelect >= n) AutSelect = 0;
  bool wrapped = AutSelect == 0;
  for (int pass = 0; pass < 2; ++pass) {
    while (AutSelect < n) {
      int slot = AutSelect++;
      IACarController* c = controller(slot);
      if (c && !c->getIsActive()) return &c->gameObject();
    }
    if (wrapped) break;
    AutSelect = 0;
    wrapped = true;
  }
  return nullptr;
}

// Leaves the cursor where it was, so a new run need not begin with slot 0.
void IACarsPool::init() {
  worldreport::counters(engine()).runStarted = true;
  for (int slot = 0; slot < int(pool.size()); ++slot) {
    IACarController* c = controller(slot);
    if (!c) continue;
    c->setEnabled(true);
    c->setIsActive(false);
    c->transform().setPositionAndRotation({0, 0, 0}, Quat{});
  }
}

int IACarsPool::cantIACarActive() const {
  int active = 0;
  for (int slot = 0; slot < int(pool.size()); ++slot)
    if (IACarController* c = controller(slot); c && c->getIsActive()) ++active;
  return active;
}

}  // namespace sk
