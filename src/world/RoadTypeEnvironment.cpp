/*
 * Registers the environment as a field and its getter as a message, reachable by name.
 */
#include "world/RoadTypeEnvironment.h"

namespace sk {

SK_REGISTER_COMPONENT(RoadTypeEnvironment)

void RoadTypeEnvironment::describe(Fields<RoadTypeEnvironment>& f) {
  f.field("environment", &RoadTypeEnvironment::environment).message("getEnvironment", &RoadTypeEnvironment::getEnvironment);
}

}  // namespace sk
