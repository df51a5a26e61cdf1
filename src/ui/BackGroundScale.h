// A screen's backdrop picture stretched to cover exactly what the "GUI Camera" shows, at any
// window shape: set when the object is enabled and again when the window changes.
#pragma once
#include "platform/Fields.h"

namespace sk {

class BackGroundScale : public Component {
  SK_COMPONENT(BackGroundScale)
 public:
  static void describe(Fields<BackGroundScale>& f) {}
  void onEnable() override;
  void lateUpdate() override;
  void cover();

 private:
  float aspect_ = 0;
  float size_ = 0;  // the camera's view when last covered
};

}  // namespace sk
