// The checkpoint gate across the road. In the endless modes each pass adds time, raises the
// multiplier (through the run manager) and moves the gate 2000 units on; in a race it is the
// finish line and stays put.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class TextMesh;

class Checkpoint : public Component {
  SK_COMPONENT(Checkpoint)
 public:
  static constexpr float cStep = 2000.f;

  Handle<GameObject> _cuadros;  // the chequered banner
  Handle<TextMesh> _texto;      // kept for content

  static void describe(Fields<Checkpoint>& f);
  void start() override;
  void onTriggerExit(Collider& other) override;

 private:
  Handle<GameObject> lastRider_;
  float lastGateZ_ = 0;
};

}  // namespace sk
