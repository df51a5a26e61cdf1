#pragma once

namespace sk {
// Shown by --help and in the log at start-up.
const char* gameVersion();
}  // namespace sk
