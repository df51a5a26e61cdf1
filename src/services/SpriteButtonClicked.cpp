/*
 * Polls the frame's touches and turns a press and a release over the same picture into one action.
 * start() records the released colour and derives the pressed one from it; update() then follows
 * the touch phases, tests each point with over() and tints through SetColor(). A release over the
 * picture leads to GoToUrl() when _url is set and to runCallback() otherwise.
 */
#include "services/SpriteButtonClicked.h"

#include <vector>

#include "platform/Engine.h"
#include "platform/device/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "ui/GuiRaycast.h"

namespace sk {

SK_REGISTER_COMPONENT(SpriteButtonClicked)

void SpriteButtonClicked::describe(Fields<SpriteButtonClicked>& f) {
  f.field("_spriteBtn", &SpriteButtonClicked::_spriteBtn)
      .field("_callbackTarget", &SpriteButtonClicked::_callbackTarget)
      .field("_callbackMessage", &SpriteButtonClicked::_callbackMessage)
      .field("_PressEffect", &SpriteButtonClicked::_PressEffect)
      .field("_url", &SpriteButtonClicked::_url)
      .field("_name", &SpriteButtonClicked::_name)
      .message("GoToUrl", &SpriteButtonClicked::GoToUrl);
}

void SpriteButtonClicked::awake() {
  if (!_spriteBtn) _spriteBtn = gameObject().getComponent<SpriteRenderer>();
}

void SpriteButtonClicked::start() {
  SpriteRenderer* s = _spriteBtn.get();
  _colorReleased = s ? s->color : Color{};
  _colorPressed = _colorReleased;
  // Only alpha changes: a released alpha of 1 gives a pressed alpha of 0.5.
  if (_PressEffect) _colorPressed.a -= 0.5f;
  colorsKnown_ = true;
}

void SpriteButtonClicked::InitializeButton(bool pressEffect, const std::string& url, const std::string& name,
                                           const std::string& picture) {
  _PressEffect = pressEffect;
  _url = url;
  _name = name;
  if (SpriteRenderer* s = _spriteBtn.get(); s && !picture.empty()) s->texture = picture;
  // Before start() the released colour is not yet recorded, and start() will apply the new
  // _PressEffect itself; afterwards the pressed colour must be derived again here.
  if (colorsKnown_) {
    _colorPressed = _colorReleased;
    if (_PressEffect) _colorPressed.a -= 0.5f;
  }
}

bool SpriteButtonClicked::over(Vec2 screen) const {
  SpriteRenderer* s = _spriteBtn.get();
  if (!s) return false;
  const GameObject& target = s->gameObject();
  for (Camera* c : Camera::allCameras(engine())) {
    if (!c->sees(target.layer)) continue;
    gui::Hit h = gui::raycast(*c, screen, c->farClip);
    // The first camera whose ray hits anything decides, so an object in front blocks the button; a
    // camera that hits nothing passes the question on to the next.
    if (h) return h.object == &target || h.object == &gameObject();
  }
  return false;
}

void SpriteButtonClicked::update() {
  for (const Touch& t : engine().input().touches()) {
    switch (t.phase) {
      case TouchPhase::Began:
        if (over(t.position)) {
          _pressed = true;
          SetColor(_colorPressed);
        }
        break;
      case TouchPhase::Moved:
        if (_pressed) SetColor(over(t.position) ? _colorPressed : _colorReleased);
        break;
      case TouchPhase::Ended:
        if (_pressed && over(t.position)) {
          // The press is cleared and the colour restored before the action runs, since the action
          // may close this button.
          _pressed = false;
          SetColor(_colorReleased);
          if (_url.empty()) runCallback();
          else GoToUrl();
        } else if (_pressed) {
          _pressed = false;
          SetColor(_colorReleased);
        }
        break;
      default: break;
    }
    if (!gameObject().activeInHierarchy()) return;  // the action closed this button
  }
}

void SpriteButtonClicked::runCallback() {
  // A callback set in code wins over the scene-bound message, which is then not sent.
  if (_callback) {
    _callback();
    return;
  }
  if (_callbackMessage.empty()) return;
  GameObject* to = _callbackTarget ? _callbackTarget.get() : &gameObject();
  to->sendMessage(_callbackMessage);
}

void SpriteButtonClicked::GoToUrl() {
  if (OpenAd) OpenAd();
  device::urlOpener().open(_url);
}

void SpriteButtonClicked::SetColor(Color target) {
  if (SpriteRenderer* s = _spriteBtn.get()) s->color = target;
  std::vector<TextMesh*> texts;
  gameObject().getComponentsInChildren<TextMesh>(texts, true);
  // Labels take over only the alpha and keep their own red, green and blue.
  for (TextMesh* t : texts) t->color = {t->color.r, t->color.g, t->color.b, target.a};
}

}  // namespace sk
