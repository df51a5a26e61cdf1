// Marks a scenery object the frame-rate monitor may hide on a slow device. It is shown while
// the monitor's chosen level is above `m_LOD`.
#pragma once
#include <vector>

#include "platform/Fields.h"

namespace sk {

class PerformanceScript;

class LODObject : public Component {
  SK_COMPONENT(LODObject)
 public:
  int m_LOD = 0;
  Handle<PerformanceScript> m_filterer;  // the monitor that hid it, if any

  static void describe(Fields<LODObject>& f);
  void awake() override;
  void onDestroy() override;

  // Every woken LODObject of every engine, hidden ones included, in creation order.
  static const std::vector<LODObject*>& all();
};

}  // namespace sk
