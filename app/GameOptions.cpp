#include "App.h"

namespace sk {

// Filled in by the run spine: copies mode, level and night into the settings.
void applyGameOptions(const Options&, Engine&) {}

}  // namespace sk
