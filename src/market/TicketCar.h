// The ticket of one motorcycle: id and product id "C<n>", owned when its quantity is above 0.
#pragma once
#include "market/Ticket.h"

namespace sk::Market {

// Motorcycles and upgrade kinds are the shared enumerations' numbers (ePlayerCarType,
// eUpgradeType); unscoped enumerators convert to int at the call.
constexpr int kMaxCars = 7;      // ePlayerCarType::MaxCars
constexpr int kMaxUpgrade = 3;   // Common.cMaxUpgrade
constexpr int kUpgradeKinds = 3; // Engine, Handling, Brake

class TicketCar : public Ticket {
 public:
  explicit TicketCar(int carType, int price = 0, float quantity = 1);

  int carType() const { return m_carType; }
  int getPrice() const { return m_price; }
  void setPrice(int p) { m_price = p; }

  // The ticket record plus "Car".
  nlohmann::ordered_json Node() const override;
  void Parse(const nlohmann::json* node, ParseReport& report) override;
  using IItemStorageable::Parse;

  static std::string idFor(int carType) { return "C" + std::to_string(carType); }

 private:
  int m_carType = 0;
  int m_price = 0;
};

}  // namespace sk::Market
