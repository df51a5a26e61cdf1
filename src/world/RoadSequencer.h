// The road-sequence counters (the kind being laid, how many of it, the stretch length, the
// cycle) kept with the road: on the run manager's object, reset when a run is built, advanced
// by the road spawner one segment at a time.
#pragma once
#include "platform/Fields.h"
#include "world/RoadSequence.h"

namespace sk {

class Engine;

class RoadSequencer : public Component {
  SK_COMPONENT(RoadSequencer)
 public:
  RoadSequenceState state;

  void reset() { state = RoadSequenceState{}; }
  // The one on "Game", or null outside a run.
  static RoadSequencer* of(const Engine& e);
};

}  // namespace sk
