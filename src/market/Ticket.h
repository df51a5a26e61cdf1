// An item owned in some quantity that may be equipped: a motorcycle, an upgrade track, an
// entitlement (remove ads, unlock all) or a coin pack. Two tickets are the same when their ids are.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "market/IItemStorageable.h"

namespace sk::Market {

class Ticket : public IItemStorageable {
 public:
  Ticket(std::string id, std::string inapId, std::string name, std::string description, float quantity)
      : m_id(std::move(id)), m_idIAP(std::move(inapId)), m_description(std::move(description)),
        m_name(std::move(name)), m_quantity(quantity) {}

  const std::string& Id() const { return m_id; }
  void setId(const std::string& v) { m_id = v; }
  const std::string& IdIAP() const { return m_idIAP; }
  void setIdIAP(const std::string& v) { m_idIAP = v; }
  const std::string& Description() const { return m_description; }
  void setDescription(const std::string& v) { m_description = v; }
  const std::string& Name() const { return m_name; }
  void setName(const std::string& v) { m_name = v; }
  bool Equipped() const { return m_equipped; }
  void setEquipped(bool v) { m_equipped = v; }
  float Quantity() const { return m_quantity; }
  void setQuantity(float v) { m_quantity = v; }

  virtual bool IsBought() const { return m_quantity > 0; }
  bool IsIAP() const { return !m_idIAP.empty(); }
  bool operator==(const Ticket& o) const { return m_id == o.m_id; }
  size_t hashCode() const { return std::hash<std::string>{}(m_id); }

  // {"Equipped": "True"|"False", "Quantity": "<decimal text>"} (kinds add their fields)
  nlohmann::ordered_json Node() const override;
  // The stored quantity replaces the configured one when the ticket has a record; "Equipped"
  // applies only to an owned ticket.
  void Parse(const nlohmann::json* node, ParseReport& report) override;
  using IItemStorageable::Parse;

 protected:
  std::string m_id;
  std::string m_idIAP;
  std::string m_description;
  std::string m_name;
  bool m_equipped = false;
  float m_quantity = 0;
};

using TicketPtr = std::shared_ptr<Ticket>;

}  // namespace sk::Market
