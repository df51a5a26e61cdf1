// A label's drop shadow: a second text mesh that copies its parent's text.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class TextMesh;

class ShadowTextController : public Component {
  SK_COMPONENT(ShadowTextController)
 public:
  std::string valAnt;
  Handle<TextMesh> parentText;  // the parent's text when unset
  Handle<TextMesh> thisText;    // this object's text when unset

  static void describe(Fields<ShadowTextController>& f);
  void awake() override;
  // After the labels have been written this frame, so the shadow never lags a frame behind.
  void lateUpdate() override;

 private:
  void copy();
};

}  // namespace sk
