#include "market/ServiceObjects.h"

#include "market/IAPManager.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "services/VdAds.h"

namespace sk::Market {

void createServiceObjects(Engine& e) {
  // The bridge first (the store tells it about restored purchases), then the store, whose
  // catalogue the purchase manager registers with the framework on its first frame.
  if (!VdAds::Instance()) e.createObject(VdAds::kObjectName)->addComponent<VdAds>();
  if (!Store::Instance()) e.createObject(Store::kObjectName)->addComponent<Store>();
  if (!IAPManager::Instance()) e.createObject("IAPManager")->addComponent<IAPManager>();
}

}  // namespace sk::Market
