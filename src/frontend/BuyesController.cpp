/*
 * Buys motorcycles and upgrade levels through the store, and judges success by comparing the
 * ticket before and after the purchase call. A missing store or ticket counts as nothing bought.
 * The purchase methods do not touch the collector achievements, so unlockCollectorAchievements()
 * has to be called separately once a purchase is done.
 */
#include "frontend/BuyesController.h"

#include "core/Common.h"
#include "frontend/GarageRules.h"
#include "market/Store.h"
#include "services/VdAds.h"

namespace sk {

namespace {
constexpr const char* kCarSelection = "CarSelection";
}  // namespace

bool BuyesController::buyCar(ePlayerCarType t) {
  // Sent before the checks, so the event records the attempt, whether or not a purchase follows.
  if (VdAds* ads = VdAds::Instance()) ads->SaveEvent(kCarSelection, "CompraMoto", toString(t), toString(t));
  Market::Store* store = Market::Store::Instance();
  auto ticket = store ? store->FindCarTicket(int(t)) : nullptr;
  // Past this line the quantity is zero, so any amount above zero afterwards comes from this call.
  if (!ticket || ticket->Quantity() != 0) return false;
  store->buyCar(ticket);
  return ticket->Quantity() > 0;
}

bool BuyesController::buyUpgrade(ePlayerCarType t, eUpgradeType u) {
  Market::Store* store = Market::Store::Instance();
  auto ticket = store ? store->FindUpgradeTicket(int(t), int(u)) : nullptr;
  bool bought = false;
  if (ticket && ticket->upgradeLevel() < Common::cMaxUpgrade) {
    int before = ticket->upgradeLevel();
    store->buyCarUpgrade(ticket);
    bought = ticket->upgradeLevel() > before;
  }
  if (store) {
    // Worked out even when no level was bought. A missing ticket for one of the three kinds is
    // enough to hold the event back.
    bool allTop = true;
    for (eUpgradeType kind : {eUpgradeType::Engine, eUpgradeType::Brake, eUpgradeType::Handling}) {
      auto k = store->FindUpgradeTicket(int(t), int(kind));
      allTop = allTop && k && k->upgradeLevel() == Common::cMaxUpgrade;
    }
    if (allTop)
      if (VdAds* ads = VdAds::Instance()) ads->SaveEvent(kCarSelection, "BuyAllUpgrade", toString(t), toString(t));
  }
  return bought;
}

bool BuyesController::fullyUpgraded(const Market::Store& store, ePlayerCarType t) {
  auto car = store.FindCarTicket(int(t));
  if (!car || !(car->Quantity() > 0)) return false;
  for (eUpgradeType kind : {eUpgradeType::Engine, eUpgradeType::Brake, eUpgradeType::Handling}) {
    auto k = store.FindUpgradeTicket(int(t), int(kind));
    if (!k || k->upgradeLevel() < Common::cMaxUpgrade) return false;
  }
  return true;
}

int BuyesController::fullyUpgradedCount(const Market::Store& store) {
  int n = 0;
  // Takes the numbers 0 to 6 as the motorcycle types, so it relies on the enum having no gaps
  // there.
  for (int i = 0; i < garage::kCarCount; ++i) n += fullyUpgraded(store, ePlayerCarType(i)) ? 1 : 0;
  return n;
}

void BuyesController::unlockCollectorAchievements() {
  Market::Store* store = Market::Store::Instance();
  VdAds* ads = VdAds::Instance();
  if (!store || !ads) return;
  // A count of 5 unlocks the enthusiast only; 7 unlocks both.
  int count = fullyUpgradedCount(*store);
  // Reported again on later purchases: the games service keeps an unlocked one unlocked.
  if (count >= kEnthusiastCount) ads->GPUnlockAchievement(Common::IDAchievementMotoEnthusiastCollector());
  if (count == garage::kCarCount) ads->GPUnlockAchievement(Common::IDAchievementMotoGrandCollector());
}

}  // namespace sk
