// One candidate game of the cross-promotion splash (designer data on a child of the splash):
// the id the ad order names, its big picture, its button picture and its store address.
#pragma once
#include <string>

#include "platform/Fields.h"

namespace sk {

class crossPromotionAdsButton : public Component {
  SK_COMPONENT(crossPromotionAdsButton)
 public:
  std::string _id;
  std::string _spriteImage;   // texture of the big picture
  std::string _spriteButton;  // texture of the button
  std::string _url;
  static void describe(Fields<crossPromotionAdsButton>& f);
};

}  // namespace sk
