/*
 * Puts each service component on an object of its own, named by the class's kObjectName, after
 * asking Instance() whether one exists, so a missing service is added without touching the others.
 */
#include "services/ServiceObjects.h"

#include "platform/Engine.h"
#include "services/CrossPromotionManager.h"
#include "services/LeaderBoard.h"
#include "services/NotificationsAdapter.h"

namespace sk::Services {

void createServiceObjects(Engine& e) {
  if (!NotificationsAdapter::Instance())
    e.createObject(NotificationsAdapter::kObjectName)->addComponent<NotificationsAdapter>();
  if (!LeaderBoard::Instance()) e.createObject(LeaderBoard::kObjectName)->addComponent<LeaderBoard>();
  if (!CrossPromotionManager::Instance())
    e.createObject(CrossPromotionManager::kObjectName)->addComponent<CrossPromotionManager>();
}

}  // namespace sk::Services
