// A driver for the player's motorcycle, so headless runs, demos and benchmarks ride themselves.
// It rides like the race opponent (full throttle, stay between the outer lane centres, pick a
// side to pass traffic on) using the opponent's senses, but keeps its own state: it holds a
// chosen side long enough to get past, never picks the wrong side on purpose, brakes when it
// is boxed in, and leaves the rpm cap alone. It writes the same input holder the HUD writes.
#pragma once
#include "motorcycle/CarController.h"
#include "motorcycle/OpponentDriver.h"
#include "platform/Fields.h"

namespace sk {

class Autopilot : public Component, public CarDriver {
  SK_COMPONENT(Autopilot)
 public:
  // Seconds a chosen side is held: long enough to move a lane over at riding speed.
  float holdTime = 0.5f;
  // Boxed in (no side free) and the vehicle ahead closer than this: brake.
  float brakeDistance = 12.f;

  static void describe(Fields<Autopilot>& f);
  // Asked by the motorcycle's controller just before its drive step.
  void drive(CarController& car) override;

  int side() const { return side_; }

  // The sensing the opponent uses; tests inject a random source here.
  OpponentDriver senses;

 private:
  float hold_ = 0;
  int side_ = 0;
};

}  // namespace sk
