// The bar that grows as the rider nears the next checkpoint, with a small motorcycle at its end.
#pragma once
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class SpriteRenderer;

class DistanceBar : public Component {
  SK_COMPONENT(DistanceBar)
 public:
  static constexpr float kStartScale = 0.001f;
  static constexpr float kOffset = 50;  // the gate stands this far before the figure it reports

  Handle<GameObject> bodyBar;
  Handle<GameObject> motoIndicator;
  float maxScaleBodyBar = 1;
  Handle<SpriteRenderer> imgBodyBar;
  Handle<SpriteRenderer> imgMotoIndicator;
  float Maxdistance = 1;
  float distanceNowToCheckpoint = 0;
  int _gameMode = 0;  // eGameMode

  static void describe(Fields<DistanceBar>& f);
  void start() override;
  void update() override;

  void setMaxDistance(float v) { Maxdistance = v; }
  void setDistanceNow(float val) { distanceNowToCheckpoint = val - kOffset; }
  float recalculateScale() const;

 private:
  void placeIndicator();
};

}  // namespace sk
