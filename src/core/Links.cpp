/*
 * Finds the run manager by object name and holds one process-wide slot each for the remote
 * properties and the owned items.
 */
#include "core/Links.h"

#include "core/Names.h"
#include "platform/Engine.h"

namespace sk {

RunLink* findRun(const Engine& e) {
  GameObject* g = e.find(names::kGame);
  return g ? g->getComponent<RunLink>() : nullptr;
}

RunLink* runOf(InterfaceHandle<RunLink>& h, const Engine& e) {
  // A filled handle is returned without consulting the engine passed in.
  if (!h) h = findRun(e);
  return h.get();
}

namespace {
// The slot is built on first use, so installing works even during static initialisation.
InterfaceHandle<RemoteProperties>& remoteSlot() {
  static InterfaceHandle<RemoteProperties> slot;
  return slot;
}
InterfaceHandle<OwnedItems>& ownedSlot() {
  static InterfaceHandle<OwnedItems> slot;
  return slot;
}
}  // namespace

void installRemoteProperties(RemoteProperties* p) { remoteSlot() = p; }
RemoteProperties* remoteProperties() { return remoteSlot().get(); }
void installOwnedItems(OwnedItems* o) { ownedSlot() = o; }
OwnedItems* ownedItems() { return ownedSlot().get(); }

}  // namespace sk
