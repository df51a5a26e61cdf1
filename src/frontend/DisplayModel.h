// A model on show: a copy of a template (a motorcycle, a rider) with only what draws it, so a
// showroom can line up the real models without their engines, bodies or sounds running.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"

namespace sk {

class DisplayModel : public Component {
  SK_COMPONENT(DisplayModel)
 public:
  TemplateRef model;

  static void describe(Fields<DisplayModel>& f);
  void awake() override;
  GameObject* shown() const { return shown_.get(); }

 private:
  Handle<GameObject> shown_;
};

}  // namespace sk
