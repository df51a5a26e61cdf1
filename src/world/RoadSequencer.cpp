/*
 * Finds the shared road counters through the run object's name, searching again on each call.
 */
#include "world/RoadSequencer.h"

#include "core/Names.h"
#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(RoadSequencer)

RoadSequencer* RoadSequencer::of(const Engine& e) {
  GameObject* g = e.find(names::kGame);
  return g ? g->getComponent<RoadSequencer>() : nullptr;
}

}  // namespace sk
