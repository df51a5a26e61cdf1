#include "motorcycle/Autopilot.h"

#include <algorithm>

#include "platform/Engine.h"
#include "run/Game.h"

namespace sk {

void Autopilot::describe(Fields<Autopilot>& f) {
  f.field("holdTime", &Autopilot::holdTime).field("brakeDistance", &Autopilot::brakeDistance);
}

void Autopilot::drive(CarController& car) {
  float dt = engine().time().deltaTime;
  drive::Inputer& in = car.inputer;
  in.vertical = 1;
  in.horizontal = 0;
  in.nitro = false;
  hold_ = std::max(0.f, hold_ - dt);

  float w = 10;
  int n = 4;
  if (Game* g = car._game.get()) {
    w = g->AnchoRoad;
    n = std::max(1, g->CantidadCarriles);
  }
  float x = car.transform().position().x;
  float edge = w / (2.f * float(n));
  if (x < edge) {
    in.horizontal = 1;
    return;
  }
  if (x >= w - edge) {
    in.horizontal = -1;
    return;
  }
  float d = senses.detectForwardCars(car);
  if (d <= 0 || d >= OpponentDriver::cPlayerExtraDistance) {
    side_ = 0;
    hold_ = 0;
    return;
  }
  if (hold_ <= 0) {
    side_ = senses.detectTurn(car);
    // Nowhere to go yet: look again next frame rather than ride straight on for a while.
    hold_ = side_ != 0 ? holdTime : 0.f;
  }
  in.horizontal = float(side_);
  if (side_ == 0 && d < brakeDistance) in.vertical = -1;
}

SK_REGISTER_COMPONENT(Autopilot)

}  // namespace sk
