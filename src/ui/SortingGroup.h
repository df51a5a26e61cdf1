// Lifts a whole part of a screen (a pop-up, a card over the menu) above the rest in the drawing
// order: every picture and text below it is drawn `sortingOffset` places later than its own
// order says, so a template keeps its inner order wherever it is shown.
#pragma once
#include "platform/Fields.h"

namespace sk {

class SortingGroup : public Component {
  SK_COMPONENT(SortingGroup)
 public:
  int sortingOffset = 100;

  static void describe(Fields<SortingGroup>& f) { f.field("sortingOffset", &SortingGroup::sortingOffset); }
  void awake() override;
};

}  // namespace sk
