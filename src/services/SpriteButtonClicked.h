// A picture button of the cross-promotion splash: darkens while pressed, and on release over
// its picture opens its store address (or, with none, runs the action bound in the scene). It
// reads the touches itself and hit-tests its picture through the cameras that draw its layer.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class Sprite;
class SpriteRenderer;

class SpriteButtonClicked : public Component {
  SK_COMPONENT(SpriteButtonClicked)
 public:
  Handle<SpriteRenderer> _spriteBtn;
  // The scene-bound action: `_callbackMessage` sent to `_callbackTarget` (this object when unset).
  Handle<GameObject> _callbackTarget;
  std::string _callbackMessage;
  std::function<void()> _callback;
  bool _PressEffect = true;
  std::string _url;
  std::string _name;
  bool _pressed = false;
  Color _colorPressed;
  Color _colorReleased;
  std::function<void()> OpenAd;

  static void describe(Fields<SpriteButtonClicked>& f);
  void awake() override;
  void start() override;
  void update() override;

  // `picture` is a texture name; empty keeps the renderer's own.
  void InitializeButton(bool pressEffect, const std::string& url, const std::string& name,
                        const std::string& picture = {});
  void GoToUrl();
  void SetColor(Color target);
  // Whether a screen point lies on this button's picture (and nothing drawn over it).
  bool over(Vec2 screen) const;

 private:
  void runCallback();
  bool colorsKnown_ = false;
};

}  // namespace sk
