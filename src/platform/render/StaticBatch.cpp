/*
 * Tracks enabled batch roots in a live list and finds the root that a transform belongs to.
 */
#include "platform/render/StaticBatch.h"

#include "platform/render/LiveList.h"

namespace sk {

StaticBatch::~StaticBatch() { LiveList<StaticBatch>::remove(this); }
void StaticBatch::onEnable() {
  LiveList<StaticBatch>::add(this);
  // Enabling raises the revision, so a merged mesh remembered under the old number no longer
  // matches.
  markDirty();
}
void StaticBatch::onDisable() { LiveList<StaticBatch>::remove(this); }
const std::vector<StaticBatch*>& StaticBatch::all() { return LiveList<StaticBatch>::items(); }

StaticBatch* StaticBatch::of(const Transform& t) {
  // Starts at the transform itself; a disabled root is passed over and the search goes on upwards.
  for (const Transform* p = &t; p; p = p->parent())
    if (auto* b = p->gameObject().getComponent<StaticBatch>(); b && b->isActiveAndEnabled()) return b;
  return nullptr;
}

SK_REGISTER_COMPONENT(StaticBatch)

}  // namespace sk
