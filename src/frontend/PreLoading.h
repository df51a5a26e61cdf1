// The first scene's one job: store the first-launch defaults, then open the loading screen.
#pragma once
#include "platform/Component.h"
#include "platform/Fields.h"

namespace sk {

class PreLoading : public Component {
  SK_COMPONENT(PreLoading)
 public:
  static void describe(Fields<PreLoading>& f) {}
  void start() override;
};

}  // namespace sk
