// The cross-promotion splash shown while the game loads: two of the maker's games, in the
// order the remote configuration gives ("splash_crosspromotion_ad_order"), each a big picture
// with a button to its store page, an information panel, and a Continue button that the
// loading screen shows when the configuration asks for one. The loading screen places the
// template "SplashCrossPromotion" and calls Initialize.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteObjects;
class crossPromotionAdsButton;

class GUI_SplashCrossPromotion : public Component {
  SK_COMPONENT(GUI_SplashCrossPromotion)
 public:
  std::vector<Handle<crossPromotionAdsButton>> _adsInfo;
  std::vector<Handle<SpriteObjects>> _adsButton;
  Handle<GameObject> _panelCrossPromotion;
  Handle<GameObject> _continueBtn;
  Handle<GameObject> _panelInfo;
  std::vector<std::string> _AdsOrder;

  static void describe(Fields<GUI_SplashCrossPromotion>& f);
  void start() override;

  bool Initialized() const { return _initialized; }
  // Every slot's button runs `callbackOpen` before it opens its store address.
  void Initialize(std::function<void()> callbackOpen);
  void ShowInfoPanel();
  void CloseInfoPanel();
  // The ids shown in the slots, in order (filled on the first frame).
  const std::vector<std::string>& shownIds() const { return _shown; }

 private:
  bool _initialized = false;
  std::function<void()> _callback;
  std::vector<std::string> _shown;
};

}  // namespace sk
