/*
 * Passes a scene load on to the engine only when none is pending; otherwise it logs the refusal
 * and returns false.
 */
#include "core/SceneRequest.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace sk::scenes {

bool pending(const Engine& e) { return !e.pendingScene().empty(); }

bool request(Engine& e, const std::string& name) {
  if (pending(e)) {
    log::debug("scene " + name + " not asked for: " + e.pendingScene() + " is already loading");
    return false;
  }
  e.loadScene(name);
  return true;
}

}  // namespace sk::scenes
