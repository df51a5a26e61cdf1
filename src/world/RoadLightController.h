// A street light that leapfrogs ahead: once the rider has passed it, it jumps forward by
// `_desplazamiento` (back onto the road's left edge line, x = y = 0).
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"

namespace sk {


class RoadLightController : public Component {
  SK_COMPONENT(RoadLightController)
 public:
  float _desplazamiento = 0;
  InterfaceHandle<RunLink> _game;  // the run

  static void describe(Fields<RoadLightController>& f);
  void awake() override;
  void update() override;
};

}  // namespace sk
