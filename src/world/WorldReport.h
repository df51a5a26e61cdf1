// What the world and the traffic report for --report: the road kinds added, the segments and
// vehicles placed and removed, the environments ridden through.
#pragma once
#include <string>

#include "core/Enums.h"

namespace sk {
class Engine;
}

namespace sk::worldreport {

struct Counters {
  int segmentsRemoved = 0;
  int trafficCreatedDuringRun = 0;  // traffic vehicles made after the first run began
  int blocksPlaced = 0;
  int crossingCars = 0;
  int vehiclesPlaced = 0;
  bool runStarted = false;  // the pool has been initialised for a run at least once
  std::string lastEnvironment;
};
// The counters of this engine's runs.
Counters& counters(Engine& e);

void roadKindAdded(Engine& e, eRoadType roadType);
void environmentEntered(Engine& e, eEnvironment environment);

}  // namespace sk::worldreport
