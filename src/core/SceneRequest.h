// Scene loads asked for by the screens, one at a time: a button pressed again (or two buttons
// released in one frame) before the first load happens asks for nothing more, so a scene's
// actions (its analytics event, its settings) run once. A load that fails leaves nothing
// pending, so the screen still answers.
#pragma once
#include <string>

namespace sk {
class Engine;
}

namespace sk::scenes {

// Asks for `name` at the end of this frame unless a load is pending; false when one is.
bool request(Engine& e, const std::string& name);
// Whether a load is pending (a screen's scene action should then do nothing).
bool pending(const Engine& e);

}  // namespace sk::scenes
