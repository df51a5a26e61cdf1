// A ticket that grants several items (tickets or currencies) at once.
#pragma once
#include <vector>

#include "market/Ticket.h"

namespace sk::Market {

struct PackItem {
  std::string item;  // id of a ticket or of a currency
  float quantity = 0;
};

class TicketPack : public Ticket {
 public:
  TicketPack(std::string id, std::string inapId, std::string name, std::string description, float quantity,
             std::vector<PackItem> items)
      : Ticket(std::move(id), std::move(inapId), std::move(name), std::move(description), quantity),
        m_items(std::move(items)) {}
  const std::vector<PackItem>& Items() const { return m_items; }
  template <class Seq>
  void SetItems(const Seq& items) {
    m_items.assign(std::begin(items), std::end(items));
  }

 private:
  std::vector<PackItem> m_items;
};

}  // namespace sk::Market
