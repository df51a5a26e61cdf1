// The traffic pool: a fixed set of traffic vehicles made once per scene under the object
// "IACarPool" and reused for the whole scene. A vehicle is taken by placing it (the spawner
// marks it active) and given back by parking it at the origin, inactive; no traffic vehicle
// is created or destroyed during a run.
//
// The run manager makes the pool: an object "IACarPool" with this component, whose designer
// field "CantAutos" (the size) is set before it wakes; it then fills itself from the
// catalogue. Callers reach it typed or by the messages "init", "getIACar" (-> GameObject*) and
// "cantIACarActive" (-> int).
#pragma once
#include <vector>

#include "platform/Fields.h"
#include "platform/Template.h"

namespace sk {

class IACarController;

class IACarsPool : public Component {
  SK_COMPONENT(IACarsPool)
 public:
  std::vector<Handle<GameObject>> pool;
  int CantAutos = 0;
  int AutSelect = 0;  // round-robin cursor

  static void describe(Fields<IACarsPool>& f);
  void awake() override;

  // Makes "IACarPool" and fills `pCant` slots with copies of `templates` in order, repeating
  // the list (slot k holds template k mod count). An empty list makes an empty pool, with a
  // log line: traffic then never appears.
  static IACarsPool* create(Engine& engine, int pCant, const std::vector<TemplateRef>& templates);
  // The same with the catalogue's traffic list (the object tagged "PrefabsList"), as the run
  // manager makes it.
  static IACarsPool* create(Engine& engine, int pCant);

  // The next vehicle whose controller is not active, searching round-robin from AutSelect;
  // null when every vehicle is out. Does not mark it active.
  GameObject* getIACar();
  // Switches every controller on and parks every vehicle at the origin. Run start and revive.
  void init();
  int cantIACarActive() const;

  int size() const { return int(pool.size()); }
  IACarController* controller(int slot) const;

 private:
  void fill(int pCant, const std::vector<TemplateRef>& templates);
};

}  // namespace sk
