// The countdown display: "3", "2", "1" and the start signal, one beep per step.
#pragma once
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class CountDown : public Component {
  SK_COMPONENT(CountDown)
 public:
  Handle<GameObject> _count_1;
  Handle<GameObject> _count_2;
  Handle<GameObject> _count_3;
  Handle<GameObject> _count_go;
  Handle<GameObject> soundController;  // the object carrying the vehicle sound controller

  static void describe(Fields<CountDown>& f);
  void awake() override;

  void setCount(int pCount);

 private:
  void hideAll();
};

}  // namespace sk
