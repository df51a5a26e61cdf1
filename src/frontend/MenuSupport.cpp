/*
 * Helpers that tolerate an absent target: an event without an ad bridge, or a handle that yields
 * no object, is passed over in silence.
 */
#include "frontend/MenuSupport.h"

#include "core/Configuration.h"
#include "platform/Engine.h"
#include "services/VdAds.h"

namespace sk::menu {

void event(const std::string& screen, const std::string& category, const std::string& action,
           const std::string& label) {
  if (VdAds* ads = VdAds::Instance()) ads->SaveEvent(screen, category, action, label);
}

void show(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

bool showing(const Handle<GameObject>& o) {
  GameObject* g = o.get();
  // Asks about the whole hierarchy, so an object switched on under a hidden parent counts as not
  // showing.
  return g && g->activeInHierarchy();
}

void scaleToScreen(Transform& t) {
  Configuration& c = Configuration::Instance();
  t.setLocalScale({c.getScaleXFactor(), c.getScaleYFactor(), 1});
}

}  // namespace sk::menu
