// The splash's two designer records.
#include "platform/render/SpriteRenderer.h"
#include "services/SpriteButtonClicked.h"
#include "services/SpriteObjects.h"
#include "services/crossPromotionAdsButton.h"

namespace sk {

SK_REGISTER_COMPONENT(crossPromotionAdsButton)
void crossPromotionAdsButton::describe(Fields<crossPromotionAdsButton>& f) {
  // Each string is the key for the member beside it, so a renamed key no longer matches data
  // stored under the old one.
  f.field("_id", &crossPromotionAdsButton::_id)
      .field("_spriteImage", &crossPromotionAdsButton::_spriteImage)
      .field("_spriteButton", &crossPromotionAdsButton::_spriteButton)
      .field("_url", &crossPromotionAdsButton::_url);
}

SK_REGISTER_COMPONENT(SpriteObjects)
void SpriteObjects::describe(Fields<SpriteObjects>& f) {
  // Both members are handles: the slot refers to its picture and button without owning either.
  f.field("_adImage", &SpriteObjects::_adImage).field("_buttonClick", &SpriteObjects::_buttonClick);
}

}  // namespace sk
