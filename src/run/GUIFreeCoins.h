// The main menu's free-coins pop-up: it shows what the offer pays (the remote property
// "freecoins", 100 unless the plugin says otherwise) and pays it, once each time it opens.
#pragma once
#include <cstdint>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class TextMesh;

class GUIFreeCoins : public Component {
  SK_COMPONENT(GUIFreeCoins)
 public:
  static constexpr int kDefaultCoins = 100;

  Handle<TextMesh> _textCoin;

  static void describe(Fields<GUIFreeCoins>& f);
  void start() override;
  void onEnable() override;

  // The coins the offer pays now.
  static int freeCoins();
  // Gives the coins and saves them at once, the first time it is called since the pop-up
  // opened; returns the coins given (0 when they already were).
  int collect();
  bool collected() const { return collected_; }

 private:
  bool collected_ = false;
};

}  // namespace sk
