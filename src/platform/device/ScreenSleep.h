// Whether the display may dim and sleep while the game runs (a phone's screen timeout, a
// desktop's screen saver).
#pragma once

namespace sk::device {

void setScreenNeverSleeps(bool never);
bool screenNeverSleeps();

}  // namespace sk::device
