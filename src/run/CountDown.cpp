/*
 * Shows one countdown object at a time and asks the sound object for the matching beep. setCount()
 * drives it, by direct call or by message, and hides all four objects before showing the next.
 */
#include "run/CountDown.h"

#include "core/Names.h"
#include "platform/Engine.h"

namespace sk {

void CountDown::describe(Fields<CountDown>& f) {
  f.field("_count_1", &CountDown::_count_1)
      .field("_count_2", &CountDown::_count_2)
      .field("_count_3", &CountDown::_count_3)
      .field("_count_go", &CountDown::_count_go)
      .message("setCount", &CountDown::setCount);
}

void CountDown::hideAll() {
  for (auto* h : {&_count_1, &_count_2, &_count_3, &_count_go})
    if (GameObject* o = h->get()) o->setActive(false);
}

void CountDown::awake() {
  hideAll();
  soundController = engine().find(names::kSoundController);
}

void CountDown::setCount(int pCount) {
  hideAll();
  // Step 0 shows "3" and asks for beep 1; step 3 is the start signal with beep 4.
  Handle<GameObject>* shown[] = {&_count_3, &_count_2, &_count_1, &_count_go};
  // Checked after hideAll(), so a count outside 0 to 3 clears the display without a beep.
  if (pCount < 0 || pCount > 3) return;
  if (GameObject* o = shown[pCount]->get()) o->setActive(true);
  // The sound object may not have been found in awake(), so an empty handle is looked up again.
  if (!soundController) soundController = engine().find(names::kSoundController);
  if (GameObject* s = soundController.get()) s->sendMessage("playContDown", pCount + 1);
}

SK_REGISTER_COMPONENT(CountDown)

}  // namespace sk
