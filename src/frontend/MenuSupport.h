// Small pieces the menu screens share: analytics events through the ad bridge, showing and
// hiding designer-set objects, and the aspect-ratio scale some screens give themselves.
#pragma once
#include <string>

#include "platform/Handle.h"

namespace sk {

class GameObject;
class Transform;

namespace menu {

// An analytics event, when the ad bridge is there.
void event(const std::string& screen, const std::string& category, const std::string& action,
           const std::string& label);
void show(const Handle<GameObject>& o, bool on);
bool showing(const Handle<GameObject>& o);
// The scale the mode, race-level, difficulty and input screens take on their first frame.
void scaleToScreen(Transform& t);

}  // namespace menu
}  // namespace sk
