// The loading screen's progress bar: a body that grows from the left, a small glow riding its
// end, an end cap and a glow over the whole bar once it is full, and the percentage ("50 %").
// The shown texts go to the run report under "loading_progress".
#pragma once
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteRenderer;
class TextMesh;

class LoadingBar : public Component {
  SK_COMPONENT(LoadingBar)
 public:
  Handle<GameObject> bodyBar;
  Handle<GameObject> minimalGlow;
  Handle<GameObject> tailBar;
  Handle<GameObject> totalGlow;
  Handle<TextMesh> percentTextDisplay;
  float bodyBarTargetScale = 1;
  Handle<SpriteRenderer> imgBodyBar;
  Handle<SpriteRenderer> imgMinimalGlow;
  Handle<SpriteRenderer> imgTotalGlow;
  float setColor = 0;
  float alpha = 1;
  bool animate = false;

  static void describe(Fields<LoadingBar>& f);
  void start() override;
  void update() override;

  void updateProgress(float progress);
  // What the bar shows for a progress (clamped to 0..1): "100 %" at the end, else the rounded
  // percentage and " %".
  static std::string progressText(float progress);

 private:
  void cache();
  void placeGlow();
  bool started_ = false;
  std::string shown_;
};

}  // namespace sk
