/*
 * Turns game states, game modes and input modes into text spelled exactly like their enumerators.
 * The returned pointers are string literals, so callers neither free nor copy them. The analytics
 * events carry the input mode's text, so renaming a case here changes what they report.
 */
#include "core/Enums.h"

namespace sk {

const char* toString(eGameState s) {
  switch (s) {
    case eGameState::play: return "play";
    case eGameState::end: return "end";
    case eGameState::pause: return "pause";
    case eGameState::begin: return "begin";
    case eGameState::revive: return "revive";
    case eGameState::endRace: return "endRace";
  }
  // Reached only by a number outside the enum, such as a bad cast.
  return "unknown";
}

const char* toString(eGameMode m) {
  switch (m) {
    case eGameMode::OneWay: return "OneWay";
    case eGameMode::TwoWay: return "TwoWay";
    case eGameMode::Race: return "Race";
    case eGameMode::Drag: return "Drag";
    case eGameMode::RaceT: return "RaceT";
  }
  return "unknown";
}

const char* toString(eInputMode m) {
  switch (m) {
    case eInputMode::turnTouchButton: return "turnTouchButton";
    case eInputMode::turnAccelerometer: return "turnAccelerometer";
    case eInputMode::turnTouchArea: return "turnTouchArea";
    case eInputMode::accelerateTouchButton: return "accelerateTouchButton";
    case eInputMode::accelerateAutomatic: return "accelerateAutomatic";
    case eInputMode::accelerateTouchArea: return "accelerateTouchArea";
  }
  return "unknown";
}

}  // namespace sk
