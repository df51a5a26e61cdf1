// The upgrade track of one kind on one motorcycle: id "C<n>E", "C<n>H" or "C<n>B", levels 0..3,
// the price of the next level indexed by the current one.
#pragma once
#include <vector>

#include "market/TicketCar.h"

namespace sk::Market {

class TicketCarUpgrade : public Ticket {
 public:
  TicketCarUpgrade(int carType, int upgradeType, int upgradeLevel = 0, std::vector<int> prices = {});

  int carType() const { return m_carType; }
  int upgradeType() const { return m_upgradeType; }
  int upgradeLevel() const { return m_upgradeLevel; }
  // Kept within 0..kMaxUpgrade.
  void setUpgradeLevel(int level);
  // The price of the next level; 0 when no price is configured for the current level (the top).
  int actualPrice() const;
  const std::vector<int>& prices() const { return m_price; }
  void setPrices(std::vector<int> p) { m_price = std::move(p); }

  // The ticket record plus "Car", "Upgrade Type", "Upgrade Level".
  nlohmann::ordered_json Node() const override;
  void Parse(const nlohmann::json* node, ParseReport& report) override;
  using IItemStorageable::Parse;

  static std::string idFor(int carType, int upgradeType);

 private:
  int m_carType = 0;
  int m_upgradeType = 0;
  int m_upgradeLevel = 0;
  std::vector<int> m_price;
};

}  // namespace sk::Market
