#include "run/TutorialController.h"

#include "core/Names.h"
#include "ui/GuiRaycast.h"
#include "platform/Engine.h"
#include "core/Configuration.h"

namespace sk {

void TutorialController::describe(Fields<TutorialController>& f) { f.message("close", &TutorialController::close); }

void TutorialController::close() {
  if (engine().find(names::kGame)) Configuration::Instance().setTutorialShowed();
  gameObject().setActive(false);
}

void TutorialController::update() {
  Input& in = engine().input();
  // In a run the keys and pads close it too: Confirm as a tap, Cancel as back. Over a menu the
  // menu's own focus presses it like a finger (and its back key closes it).
  bool keys = engine().find(names::kGame) && (in.controlPressed(Control::Confirm) || in.controlPressed(Control::Cancel));
  bool done = in.backPressed() || in.controlPressed(Control::Back) || keys;
  for (const Touch& t : in.touches()) {
    if (done) break;
    if (t.phase != TouchPhase::Ended) continue;
    gui::Hit hit = gui::raycast(engine(), t.position, 10);
    done = hit && hit.object->name == kPictureName;
  }
  if (done) close();
}

SK_REGISTER_COMPONENT(TutorialController)

}  // namespace sk
