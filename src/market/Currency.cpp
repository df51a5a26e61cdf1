/*
 * Writes a balance as decimal text in a record and reads it back, keeping the balance already held
 * when the input yields no amount.
 */
#include "market/Currency.h"

#include "market/InventoryText.h"
#include "market/ItemRecord.h"

namespace sk::Market {

nlohmann::ordered_json Currency::Node() const {
  nlohmann::ordered_json n = nlohmann::ordered_json::object();
  n["Stock"] = std::to_string(m_stock);
  return n;
}

void Currency::Parse(const nlohmann::json* node, ParseReport& r) {
  if (!node) return;
  if (!node->is_object()) return r.reject("currency " + m_id + " is not a record");
  if (auto s = record::member(*node, "Stock"))
    if (auto v = record::amount(*s, r, m_id + " Stock")) m_stock = *v;
}

}  // namespace sk::Market
