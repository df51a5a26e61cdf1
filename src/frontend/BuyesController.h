// The garage's coin purchases: a motorcycle, or the next level of one of its upgrades, bought
// through the store (which decides whether the coins suffice and saves at once), with the
// analytics events the garage sends, and the collector achievements.
#pragma once
#include "core/Enums.h"

namespace sk::Market {
class Store;
}

namespace sk {

class BuyesController {
 public:
  // Returns whether the motorcycle is owned now because of this call.
  static bool buyCar(ePlayerCarType t);
  // Buys the next level unless the upgrade is at the top; returns whether a level was bought.
  // Whenever the three upgrades of `t` stand at the top afterwards, "BuyAllUpgrade" is sent.
  static bool buyUpgrade(ePlayerCarType t, eUpgradeType u);

  // The motorcycle is owned and its engine, handling and brake are all at the top level.
  static bool fullyUpgraded(const Market::Store& store, ePlayerCarType t);
  // How many of all seven motorcycles are.
  static int fullyUpgradedCount(const Market::Store& store);
  // The collector achievements: the enthusiast once four motorcycles are fully upgraded, the
  // grand collector once all seven are.
  static void unlockCollectorAchievements();
  static constexpr int kEnthusiastCount = 4;
};

}  // namespace sk
