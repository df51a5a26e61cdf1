// A self-contained three-image button (normal, pressed, disabled) that reads the touches
// itself; the screen that owns it decides what a press means.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"

namespace sk {

class SpriteRenderer;

class EffectButton : public Component {
  SK_COMPONENT(EffectButton)
 public:
  std::vector<std::string> _Img;  // 0 normal, 1 pressed, 2 disabled
  std::string _Name_Obj_Sprite;
  bool enable = true;
  bool isActive = false;

  static void describe(Fields<EffectButton>& f);
  void start() override;
  void onEnable() override;
  void update() override;

  bool isActiveThis() const { return isActive; }
  // Also shows the normal or the disabled picture at once.
  void setBtnEnable(bool val);
  bool getBtnEnable() const { return enable; }

 private:
  void show(size_t image);
  bool hitsThis(Vec2 screen) const;
};

}  // namespace sk
