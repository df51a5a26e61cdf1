#include "market/Ticket.h"

#include "market/InventoryText.h"
#include "market/ItemRecord.h"
#include "platform/Log.h"

namespace sk::Market {

nlohmann::ordered_json Ticket::Node() const {
  nlohmann::ordered_json n = nlohmann::ordered_json::object();
  n["Equipped"] = m_equipped ? "True" : "False";
  n["Quantity"] = text::formatNumber(m_quantity);
  return n;
}

void Ticket::Parse(const nlohmann::json* node, ParseReport& r) {
  if (!node) return;
  if (!node->is_object()) return r.reject("ticket " + m_id + " is not a record");
  std::optional<bool> equipped;
  if (auto e = record::member(*node, "Equipped")) equipped = record::boolean(*e, r, m_id + " Equipped");
  if (auto q = record::member(*node, "Quantity"))
    if (auto v = record::number(*q, r, m_id + " Quantity")) {
      // The stored quantity is what the player owns; adding the configured one on every read
      // would hand out a copy of each starting item per launch.
      m_quantity = record::clamp(*v, 0, kMaxQuantity, r, m_id + " Quantity");
      if (m_quantity != 0) log::debug("Parse" + m_id);
    }
  if (equipped) m_equipped = *equipped && m_quantity > 0;
}

}  // namespace sk::Market
