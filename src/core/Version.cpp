/*
 * Holds the game's name and version as one fixed string.
 */
#include "core/Version.h"

namespace sk {
const char* gameVersion() { return "Skarnorid 0.1"; }
}  // namespace sk
