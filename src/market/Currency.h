// An amount of something the player holds; the game's coins are the currency "coin". Amounts are
// whole numbers (64-bit): a balance of hundreds of millions is kept to the coin.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "market/IItemStorageable.h"

namespace sk::Market {

class Currency : public IItemStorageable {
 public:
  Currency(std::string id, int64_t stock, std::string name = {})
      : m_id(std::move(id)), m_stock(stock), m_name(std::move(name)) {}

  const std::string& Id() const { return m_id; }
  void setId(const std::string& v) { m_id = v; }
  int64_t Stock() const { return m_stock; }
  void setStock(int64_t v) { m_stock = v; }
  const std::string& Name() const { return m_name; }
  void setName(const std::string& v) { m_name = v; }

  // {"Stock": "<decimal text>"}
  nlohmann::ordered_json Node() const override;
  void Parse(const nlohmann::json* node, ParseReport& report) override;
  using IItemStorageable::Parse;

 private:
  std::string m_id;
  int64_t m_stock = 0;
  std::string m_name;
};

using CurrencyPtr = std::shared_ptr<Currency>;

}  // namespace sk::Market
