// The notice that celebrates a checkpoint: grows from nothing, holds, fades out and switches
// itself off. Its optional text shows the bonus the multiplier now gives ("+10%").
#pragma once
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class TextMesh;

class CheckPointNotice : public Component {
  SK_COMPONENT(CheckPointNotice)
 public:
  float scale = 1;
  float velocityIn = 1;
  float timeDelay = 1;
  float velocityOut = 1;
  Handle<TextMesh> _textMultiplicator;
  bool animar = false;
  bool vuelve = false;
  float timerCount = 0;

  static void describe(Fields<CheckPointNotice>& f);
  void awake() override;
  void onEnable() override;
  void update() override;
  void onDisable() override;

  // "+" bonus "%" for a multiplier, e.g. 1.1 -> "+10%".
  static std::string bonusText(float multiplier);
  // One frame of the animation.
  void step(float dt);

 private:
  void setAlpha(float a, bool relative);
};

}  // namespace sk
