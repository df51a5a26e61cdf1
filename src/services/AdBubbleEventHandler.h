// One promotion bubble's answers to touches: the first touch releases it into the playground,
// a drag pulls it along, and a tap on a free bubble bursts it (the click).
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class BubbleController;

class AdBubbleEventHandler : public Component {
  SK_COMPONENT(AdBubbleEventHandler)
 public:
  Handle<BubbleController> _bubble;
  bool clicked = false;

  static void describe(Fields<AdBubbleEventHandler>& f);
  void awake() override;
  void OnPointerDown();
  // The finger at world point `p` while it holds the bubble.
  void OnDrag(Vec3 p);
  // Released where it was pressed without moving.
  void OnClick();

 private:
  Routine release();
};

}  // namespace sk
