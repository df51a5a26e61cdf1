/*
 * Runs a button's action when ButtonCallback is called: a function set by code, or else a named
 * message. The messages registered here lead back to this class, which passes them on to the
 * promotion controller found among its parents.
 */
#include "services/BubbleButton.h"

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "services/BubbleController.h"
#include "services/CrossPromotionController.h"

namespace sk {

SK_REGISTER_COMPONENT(BubbleButton)

void BubbleButton::describe(Fields<BubbleButton>& f) {
  f.field("target", &BubbleButton::target)
      .field("message", &BubbleButton::message)
      .field("_sprite", &BubbleButton::_sprite)
      .message("InfoPanelOn", &BubbleButton::InfoPanelOn)
      .message("InfoPanelOff", &BubbleButton::InfoPanelOff)
      .message("ClosePanel", &BubbleButton::ClosePanel);
}

void BubbleButton::awake() {
  if (!_sprite) _sprite = gameObject().getComponent<SpriteRenderer>();
}

// Looked up on first use and then kept; a failed search is tried again on the next call.
CrossPromotionController* BubbleButton::controller() {
  if (!_cpc) _cpc = gameObject().getComponentInParent<CrossPromotionController>();
  return _cpc.get();
}

void BubbleButton::ButtonCallback() {
  // The function takes precedence, and the message is not sent as well.
  if (_callback) {
    _callback();
    return;
  }
  if (message.empty()) return;
  GameObject* to = target ? target.get() : &gameObject();
  to->sendMessage(message);
}

void BubbleButton::InfoPanel(bool show) {
  if (auto* c = controller()) c->InfoPanelActive(show);
}

// Needs both a controller and a bubble above it in the hierarchy; a button outside a bubble closes
// nothing.
void BubbleButton::ClosePanel() {
  auto* c = controller();
  auto* b = gameObject().getComponentInParent<BubbleController>();
  if (c && b) c->CloseBubble(*b);
}

}  // namespace sk
