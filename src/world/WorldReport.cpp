#include "world/WorldReport.h"

#include "platform/Report.h"
#include "world/RoadSequence.h"

namespace sk::worldreport {

Counters& counters() {
  static Counters c;
  return c;
}

void reset() { counters() = Counters{}; }

void roadKindAdded(eRoadType roadType) {
  if (report::enabled()) report::append("road_kinds", roadTypeName(roadType));
}

void environmentEntered(eEnvironment environment) {
  Counters& c = counters();
  const char* name = environmentName(environment);
  if (c.lastEnvironment == name) return;
  c.lastEnvironment = name;
  if (report::enabled()) report::append("environments", name);
}

namespace {
[[maybe_unused]] const bool registered = report::addContributor("world", [](nlohmann::json& out) {
  const Counters& c = counters();
  out["segments_removed"] = c.segmentsRemoved;
  out["traffic_created_during_run"] = c.trafficCreatedDuringRun;
  out["blocks_placed"] = c.blocksPlaced;
  out["crossing_cars"] = c.crossingCars;
  out["vehicles_placed"] = c.vehiclesPlaced;
  if (!out.contains("road_kinds")) out["road_kinds"] = nlohmann::json::array();
  if (!out.contains("environments")) out["environments"] = nlohmann::json::array();
});
}  // namespace

}  // namespace sk::worldreport
