/*
 * Fills up to two picture slots from an ordered list of ids, matching each id against _adsInfo for
 * its picture, address and button sprite. start and Initialize may run in either order: the
 * callback is kept in _callback, start gives it to the buttons it sets up, and Initialize gives it
 * to the buttons already there.
 */
#include "services/GUI_SplashCrossPromotion.h"

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "services/CrossPromotionManager.h"
#include "services/SpriteButtonClicked.h"
#include "services/SpriteObjects.h"
#include "services/crossPromotionAdsButton.h"

namespace sk {

SK_REGISTER_COMPONENT(GUI_SplashCrossPromotion)

void GUI_SplashCrossPromotion::describe(Fields<GUI_SplashCrossPromotion>& f) {
  f.field("_adsInfo", &GUI_SplashCrossPromotion::_adsInfo)
      .field("_adsButton", &GUI_SplashCrossPromotion::_adsButton)
      .field("_panelCrossPromotion", &GUI_SplashCrossPromotion::_panelCrossPromotion)
      .field("_continueBtn", &GUI_SplashCrossPromotion::_continueBtn)
      .field("_panelInfo", &GUI_SplashCrossPromotion::_panelInfo)
      .message("ShowInfoPanel", &GUI_SplashCrossPromotion::ShowInfoPanel)
      .message("CloseInfoPanel", &GUI_SplashCrossPromotion::CloseInfoPanel);
}

void GUI_SplashCrossPromotion::start() {
  if (GameObject* info = _panelInfo.get())
    if (auto* b = info->getComponentInChildren<SpriteButtonClicked>(true)) b->InitializeButton(false, "", "");
  CrossPromotionManager* m = CrossPromotionManager::Instance();
  _AdsOrder = m ? m->GetStringList() : std::vector<std::string>{"MS2", "BR2"};
  _shown.clear();
  // A single id hides the whole panel and leaves the slots as they were; two ids or more are
  // needed for this method to fill any.
  if (_AdsOrder.size() == 1) {
    if (GameObject* p = _panelCrossPromotion.get()) p->setActive(false);
    return;
  }
  size_t slot = 0;
  for (const std::string& id : _AdsOrder) {
    if (slot >= 2 || slot >= _adsButton.size()) break;
    crossPromotionAdsButton* entry = nullptr;
    for (auto& h : _adsInfo)
      if (h && h->_id == id) {
        entry = h.get();
        break;
      }
    // An id without an entry uses up no slot: if X is unknown and the others are known, the order
    // X, MS2, BR2 puts MS2 in the first slot and BR2 in the second.
    if (!entry) continue;
    SpriteObjects* s = _adsButton[slot].get();
    // The slot is counted before its handle is tested, so an empty slot takes its id with it and
    // that id is not moved on to the next one.
    ++slot;
    if (!s) continue;
    if (SpriteRenderer* img = s->_adImage.get()) img->texture = entry->_spriteImage;
    if (SpriteButtonClicked* b = s->_buttonClick.get()) {
      b->InitializeButton(true, entry->_url, entry->_id, entry->_spriteButton);
      if (_callback) b->OpenAd = _callback;
    }
    _shown.push_back(id);
  }
}

void GUI_SplashCrossPromotion::Initialize(std::function<void()> callbackOpen) {
  _callback = std::move(callbackOpen);
  for (auto& h : _adsButton)
    if (SpriteObjects* s = h.get())
      if (SpriteButtonClicked* b = s->_buttonClick.get()) b->OpenAd = _callback;
  _initialized = true;
}

void GUI_SplashCrossPromotion::ShowInfoPanel() {
  if (GameObject* p = _panelInfo.get()) p->setActive(true);
}

void GUI_SplashCrossPromotion::CloseInfoPanel() {
  if (GameObject* p = _panelInfo.get()) p->setActive(false);
}

}  // namespace sk
