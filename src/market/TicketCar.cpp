#include "market/TicketCar.h"

#include "market/ItemRecord.h"

namespace sk::Market {

TicketCar::TicketCar(int carType, int price, float quantity)
    : Ticket(idFor(carType), idFor(carType), "", "", quantity), m_carType(carType), m_price(price) {}

nlohmann::ordered_json TicketCar::Node() const {
  auto n = Ticket::Node();
  n["Car"] = std::to_string(m_carType);
  return n;
}

void TicketCar::Parse(const nlohmann::json* node, ParseReport& r) {
  Ticket::Parse(node, r);
  if (!node || r.rejected) return;
  if (auto c = record::member(*node, "Car"))
    if (auto v = record::integer(*c, r, m_id + " Car"); v && *v != m_carType)
      // The catalogue says which motorcycle a ticket is; a file cannot move it to another.
      r.adjust(m_id + " Car " + std::to_string(*v) + " does not match the catalogue; ignored");
}

}  // namespace sk::Market
