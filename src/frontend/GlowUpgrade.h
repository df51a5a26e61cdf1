// The glow around a garage upgrade button: three sprites pulsing one after the other.
#pragma once
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteRenderer;

class GlowUpgrade : public Component {
  SK_COMPONENT(GlowUpgrade)
 public:
  std::vector<Handle<SpriteRenderer>> _glows;
  Color _originColor;
  float alpha = 0;

  static void describe(Fields<GlowUpgrade>& f);
  void start() override;
  void update() override;

 private:
  double started_ = 0;
};

}  // namespace sk
