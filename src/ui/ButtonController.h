// A short colour fade on a button's renderers when pressed and released (0.1 s of real time,
// so it also plays in a frozen world). Scenes bind OnButtonDown/OnButtonUp to a button.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteRenderer;
class MeshRenderer;

class ButtonController : public Component {
  SK_COMPONENT(ButtonController)
 public:
  static constexpr float kFadeSeconds = 0.1f;

  std::vector<Handle<SpriteRenderer>> spriteRenderers;
  std::vector<Handle<MeshRenderer>> meshRenderers;
  Color downColor{0.5f, 0.5f, 0.5f, 1};
  std::vector<Color> startSpriteColors;
  std::vector<Color> startMeshColors;
  bool _pressedDown = false;
  int currentCoroutine = 0;  // the running fade routine, 0 for none

  static void describe(Fields<ButtonController>& f);
  void awake() override;
  void onDisable() override;

  void Init();
  void InitColors(Color c);
  void OnButtonDown();
  void OnButtonUp();
  void ResetColor();

 private:
  Routine fade(bool down);
  void paint(float a, bool down);
  void stopFade();
};

}  // namespace sk
