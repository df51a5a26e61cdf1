#include "world/RoadSequence.h"

namespace sk {

namespace {
// Indexed by the current kind (eRoadType order): the kind that follows a completed stretch
// and the length of its own stretch. The cycle is 35 segments long.
using R = eRoadType;
constexpr RoadStretch kCycle[kRoadTypeCount] = {
    /* 0 RoadNewField         */ {R::RoadsCityIn, 1},
    /* 1 RoadDesertIn         */ {R::RoadDesert, 4},
    /* 2 RoadDesertOut        */ {R::RoadsDesertBridgeIn, 1},
    /* 3 RoadDesert           */ {R::RoadDesertOut, 1},
    /* 4 RoadsDesertBridgeIn  */ {R::RoadsDesertBridge, 4},
    /* 5 RoadsDesertBridgeOut */ {R::RoadsMontainIn, 1},
    /* 6 RoadsDesertBridge    */ {R::RoadsDesertBridgeOut, 1},
    /* 7 RoadsMontainIn       */ {R::RoadsMontain, 1},  // one segment only
    /* 8 RoadsMontainOut      */ {R::RoadsTunnelIn, 1},
    /* 9 RoadsMontain         */ {R::RoadsMontainOut, 1},
    /* 10 RoadsBridgeIn       */ {R::RoadsBridge, 3},
    /* 11 RoadsBridgeOut      */ {R::RoadDesertIn, 1},
    /* 12 RoadsBridge         */ {R::RoadsBridgeOut, 1},
    /* 13 RoadsCityIn         */ {R::RoadsCity, 4},
    /* 14 RoadsCity           */ {R::RoadsBridgeIn, 1},
    /* 15 RoadsTunnelIn       */ {R::RoadsTunnel, 4},
    /* 16 RoadsTunnel         */ {R::RoadsTunnelOut, 1},
    /* 17 RoadsTunnelOut      */ {R::RoadNewField, 4},
};

constexpr const char* kRoadNames[kRoadTypeCount] = {
    "RoadNewField",   "RoadDesertIn",   "RoadDesertOut", "RoadDesert",          "RoadsDesertBridgeIn",
    "RoadsDesertBridgeOut", "RoadsDesertBridge", "RoadsMontainIn", "RoadsMontainOut", "RoadsMontain",
    "RoadsBridgeIn",  "RoadsBridgeOut", "RoadsBridge",   "RoadsCityIn",         "RoadsCity",
    "RoadsTunnelIn",  "RoadsTunnel",    "RoadsTunnelOut"};

constexpr const char* kEnvNames[8] = {"Bridge", "City", "Desert", "DesertBridge", "Field", "Montain", "Tunnel", "All"};
}  // namespace

RoadStretch nextStretch(eRoadType current) {
  int i = static_cast<int>(current);
  if (i < 0 || i >= kRoadTypeCount) return {current, 1};
  return kCycle[i];
}

eRoadType advanceRoadSequence(RoadSequenceState& s, bool* logSecuencia3) {
  if (logSecuencia3) *logSecuencia3 = false;
  switch (s.secuencia) {
    case kSecuenciaCycle:
      if (s.roadCount != s.maxRoadCount) {
        ++s.roadCount;
      } else {
        RoadStretch n = nextStretch(s.roadType);
        s.roadType = n.next;
        s.maxRoadCount = n.length;
        s.roadCount = 1;
      }
      return s.roadType;
    case 3:
      if (logSecuencia3) *logSecuencia3 = true;
      [[fallthrough]];
    case 1:
    case 2:
      // These rules keep the current kind for ever.
      if (s.roadCount != s.maxRoadCount) ++s.roadCount;
      else s.roadCount = 1;
      return s.roadType;
    default:
      return s.roadType;
  }
}

const char* roadTypeName(eRoadType roadType) {
  int i = static_cast<int>(roadType);
  return i >= 0 && i < kRoadTypeCount ? kRoadNames[i] : "unknown";
}

const char* environmentName(eEnvironment environment) {
  int i = static_cast<int>(environment);
  return i >= 0 && i < 8 ? kEnvNames[i] : "unknown";
}

}  // namespace sk
