// The far backdrop picture: kept 400 units ahead of the camera at one of four heights, so the
// horizon never shows the end of the world.
#pragma once
#include "platform/Fields.h"

namespace sk {

class PictureController : public Component {
  SK_COMPONENT(PictureController)
 public:
  Handle<GameObject> _MainCamara;
  Handle<GameObject> _RoadPosition;  // a road body, for the ground height
  bool _firstTime = true;
  int _imagen = 0;  // height slot, -1 to 2

  static void describe(Fields<PictureController>& f);
  void awake() override;
  void fixedUpdate() override;
  void update() override;

  void init();
  void restartFirstTime() { _firstTime = true; }
  void setPosy(float v);
  void place();
};

}  // namespace sk
