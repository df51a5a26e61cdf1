// Screens of other subsystems (the end-of-run screen, the cross-promotion manager) are reached
// by the operation they answer, so the economy does not depend on their classes.
#pragma once
#include <string_view>

#include "platform/Engine.h"

namespace sk::Market {

// The first active object (in hierarchy order) that answers `message` gets it; false when none.
inline bool sendToFirstAnswering(Engine& e, std::string_view message, const MsgArg& arg = {}) {
  GameObject* target = nullptr;
  e.visit([&](GameObject& o) {
    if (o.activeInHierarchy() && !o.destroying() && o.answers(message)) target = &o;
    return target == nullptr;
  });
  if (!target) return false;
  target->sendMessage(message, arg);
  return true;
}

}  // namespace sk::Market
