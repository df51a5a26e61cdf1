// A button inside a promotion bubble or its information panel (information, close). The touch
// router presses it; its action is bound in the scene as a message to an object, or by code.
#pragma once
#include <functional>
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class CrossPromotionController;
class SpriteRenderer;

class BubbleButton : public Component {
  SK_COMPONENT(BubbleButton)
 public:
  // The scene-bound action: `message` sent to `target` (this object when unset). Typical
  // messages: "InfoPanelOn", "InfoPanelOff", "ClosePanel".
  Handle<GameObject> target;
  std::string message;
  std::function<void()> _callback;
  Handle<CrossPromotionController> _cpc;
  Handle<SpriteRenderer> _sprite;

  static void describe(Fields<BubbleButton>& f);
  void awake() override;
  void ButtonCallback();
  void InfoPanel(bool show);
  void InfoPanelOn() { InfoPanel(true); }
  void InfoPanelOff() { InfoPanel(false); }
  void ClosePanel();

 private:
  CrossPromotionController* controller();
};

}  // namespace sk
