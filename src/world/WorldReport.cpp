/*
 * Gathers the world's figures for the report in two ways. Road kinds and environments are appended
 * as they occur, while the contributor registered below copies the engine's counters into the JSON
 * it is handed.
 */
#include "world/WorldReport.h"

#include "platform/Engine.h"
#include "platform/Report.h"
#include "world/RoadSequence.h"

namespace sk::worldreport {

Counters& counters(Engine& e) { return e.local<Counters>(); }

void roadKindAdded(Engine& e, eRoadType roadType) {
  if (report::enabled(e)) report::append(e, "road_kinds", roadTypeName(roadType));
}

void environmentEntered(Engine& e, eEnvironment environment) {
  Counters& c = counters(e);
  const char* name = environmentName(environment);
  // Compares text, so entering A, A, B, A appends A, B, A. The name is remembered even while the
  // report is off.
  if (c.lastEnvironment == name) return;
  c.lastEnvironment = name;
  if (report::enabled(e)) report::append(e, "environments", name);
}

namespace {
[[maybe_unused]] const bool registered = report::addContributor("world", [](const Engine& e, nlohmann::json& out) {
  const Counters& c = e.local<Counters>();
  out["segments_removed"] = c.segmentsRemoved;
  out["traffic_created_during_run"] = c.trafficCreatedDuringRun;
  out["blocks_placed"] = c.blocksPlaced;
  out["crossing_cars"] = c.crossingCars;
  out["vehicles_placed"] = c.vehiclesPlaced;
  // A list already in the output stays; otherwise the key still appears, with an empty array.
  if (!out.contains("road_kinds")) out["road_kinds"] = nlohmann::json::array();
  if (!out.contains("environments")) out["environments"] = nlohmann::json::array();
});
}  // namespace

}  // namespace sk::worldreport
