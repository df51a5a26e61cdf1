// Runs the game as the command line asks: picks the host, sets up data, writes the report.
#pragma once
#include "CommandLine.h"

namespace sk {

class Engine;

// Returns the process exit status.
int runApp(const Options& options);

// Game-side set-up from the options (mode, level, night...), before the first scene loads.
void applyGameOptions(const Options& options, Engine& engine);

}  // namespace sk
