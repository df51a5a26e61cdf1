/*
 * Registers both probe components in one source file, outside their header.
 */
#include "Probes.h"

namespace sk::test {
SK_REGISTER_COMPONENT(Probe)
SK_REGISTER_COMPONENT(ServiceProbe)
}  // namespace sk::test
