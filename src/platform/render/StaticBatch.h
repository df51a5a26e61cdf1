// Marks a tree whose mesh renderers do not move relative to its root (a road segment with its
// props): the renderer merges them into one draw per material kind, moved with the root.
// Renderers with an editable mesh, a blended material or their own texture per piece still
// merge by texture; a renderer added, removed or changed later rebuilds the batch.
#pragma once
#include <vector>

#include "platform/Fields.h"

namespace sk {

class StaticBatch : public Component {
  SK_COMPONENT(StaticBatch)
 public:
  ~StaticBatch() override;
  void onEnable() override;
  void onDisable() override;

  // Something under this root changed; the renderer rebuilds the merged meshes.
  void markDirty() { ++revision_; }
  uint64_t revision() const { return revision_; }

  static const std::vector<StaticBatch*>& all();
  // The nearest enabled batch root above (or at) a transform, or null.
  static StaticBatch* of(const Transform& t);

 private:
  uint64_t revision_ = 1;
};

}  // namespace sk
