// In a scene that must start in daylight: clears the night setting when it appears.
#pragma once
#include "platform/Fields.h"

namespace sk {

class ForceChangeDayNight : public Component {
  SK_COMPONENT(ForceChangeDayNight)
 public:
  void awake() override;
};

}  // namespace sk
