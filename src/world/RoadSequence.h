// The order of road kinds: a fixed cycle of environments with an entry and an exit piece
// around each, so scenery never changes abruptly.
#pragma once
#include "core/Enums.h"

namespace sk {

// The sequencing rule the run manager always uses.
constexpr int kSecuenciaCycle = 7;

struct RoadStretch {
  eRoadType next;  // the kind that follows a completed stretch
  int length;      // segments in the stretch of that kind
};

// What follows a completed stretch of `current`; a value outside the kinds keeps itself.
RoadStretch nextStretch(eRoadType current);

// The road-sequence counters the run manager keeps.
struct RoadSequenceState {
  eRoadType roadType = eRoadType::RoadNewField;
  int roadCount = 1;
  int maxRoadCount = 10;
  int secuencia = kSecuenciaCycle;
};

// Advances the sequence by one segment and returns the kind of the segment to add.
// `logSecuencia3` is set when rule 3 asks for its debug line.
eRoadType advanceRoadSequence(RoadSequenceState& s, bool* logSecuencia3 = nullptr);

const char* roadTypeName(eRoadType roadType);
const char* environmentName(eEnvironment environment);

}  // namespace sk
