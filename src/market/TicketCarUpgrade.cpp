/*
 * Keeps one upgrade track's level in range, prices the next step and converts the track to and
 * from its inventory record. The constructor and setUpgradeLevel() clamp the level to
 * 0..kMaxUpgrade, and Parse() does the same for stored values. Car and kind come from the
 * catalogue and are never taken from the file.
 */
#include "market/TicketCarUpgrade.h"

#include <algorithm>

#include "market/ItemRecord.h"

namespace sk::Market {

// Kind 1 on motorcycle 3 gives "C3H"; a kind outside 0..2 gets "0" as its letter.
std::string TicketCarUpgrade::idFor(int carType, int upgradeType) {
  const char* letter = upgradeType == 0 ? "E" : upgradeType == 1 ? "H" : upgradeType == 2 ? "B" : "0";
  return "C" + std::to_string(carType) + letter;
}

TicketCarUpgrade::TicketCarUpgrade(int carType, int upgradeType, int upgradeLevel, std::vector<int> prices)
    : Ticket(idFor(carType, upgradeType), idFor(carType, upgradeType), "", "", 1),
      m_carType(carType),
      m_upgradeType(upgradeType),
      m_price(std::move(prices)) {
  setUpgradeLevel(upgradeLevel);
}

void TicketCarUpgrade::setUpgradeLevel(int level) { m_upgradeLevel = std::clamp(level, 0, kMaxUpgrade); }

// With prices {100, 200, 300}, level 1 costs 200 and level 3 is past the end, so 0.
int TicketCarUpgrade::actualPrice() const {
  if (m_upgradeLevel < 0 || size_t(m_upgradeLevel) >= m_price.size()) return 0;
  return m_price[size_t(m_upgradeLevel)];
}

nlohmann::ordered_json TicketCarUpgrade::Node() const {
  auto n = Ticket::Node();
  n["Car"] = std::to_string(m_carType);
  n["Upgrade Type"] = std::to_string(m_upgradeType);
  n["Upgrade Level"] = std::to_string(m_upgradeLevel);
  return n;
}

void TicketCarUpgrade::Parse(const nlohmann::json* node, ParseReport& r) {
  Ticket::Parse(node, r);
  // A rejected record leaves the level as it was.
  if (!node || r.rejected) return;
  if (auto c = record::member(*node, "Car"))
    if (auto v = record::integer(*c, r, m_id + " Car"); v && *v != m_carType)
      r.adjust(m_id + " Car " + std::to_string(*v) + " does not match the catalogue; ignored");
  if (auto t = record::member(*node, "Upgrade Type"))
    if (auto v = record::integer(*t, r, m_id + " Upgrade Type"); v && *v != m_upgradeType)
      r.adjust(m_id + " Upgrade Type " + std::to_string(*v) + " does not match the catalogue; ignored");
  // A mismatched car or kind is only reported; the level is still applied.
  if (auto l = record::member(*node, "Upgrade Level"))
    if (auto v = record::integer(*l, r, m_id + " Upgrade Level"))
      m_upgradeLevel = int(record::clamp(*v, 0, float(kMaxUpgrade), r, m_id + " Upgrade Level"));
}

}  // namespace sk::Market
