// A driver for the player's motorcycle, so headless runs, demos and benchmarks ride themselves.
// It rides like the race opponent (full throttle, stay between the outer lane centres, pass
// traffic on the side with room, brake when boxed in) but plans a lane ahead: the opponent's
// half-second look is too short for the player's motorcycle to change lanes at speed. It looks
// down every lane with the same swept sphere the opponent uses, keeps a target lane until it is
// reached or gets worse, steers onto its centre, and lifts or brakes when the way ahead closes.
// In two-way runs it keeps to the lanes going its way. It writes the same input holder the HUD
// writes and leaves the rpm cap alone.
#pragma once
#include <vector>

#include "motorcycle/CarController.h"
#include "platform/Fields.h"
#include "platform/physics/Physics.h"

namespace sk {

class Autopilot : public Component, public CarDriver {
  SK_COMPONENT(Autopilot)
 public:
  static constexpr float cNone = OpponentDriver::cInfinite;

  // Seconds of riding the look ahead covers: a lane change at riding speed takes about two.
  float lookSeconds = 3.f;
  float minLook = 40.f;
  // A lane is good while, after this many seconds of closing on its first vehicle, this much
  // road would still be free.
  float wantSeconds = 2.f;
  float wantUnits = 15.f;
  // Braking the autopilot counts on (units per second squared; the motorcycles manage ~20),
  // and the gap it keeps to a vehicle once it has matched its speed.
  float brakeDecel = 16.f;
  float keepGap = 5.f;
  // A lane is only better when it has this much more free road.
  float switchMargin = 8.f;
  // Half the width of what must pass between the vehicles (the swept sphere's radius).
  float clearance = 0.9f;

  static void describe(Fields<Autopilot>& f);
  // Asked by the motorcycle's controller just before its drive step.
  void drive(CarController& car) override;

  int targetLane() const { return target_; }
  struct Way {
    float free = cNone;  // road ahead of the point (cNone: nothing within range; 0: something beside)
    float speed = 0;     // how fast the nearest obstacle moves along +z
  };
  // What lies ahead of a point along +z within `range`.
  Way lookAhead(Vec3 from, float range);
  // Nothing alongside the motorcycle in a lane (from a little behind it to its front): a lane
  // change into a vehicle at speed is a hard hit.
  bool besideClear(float laneX, float z);

 private:
  int target_ = -1;
  std::vector<RaycastHit> hits_;
  std::vector<Collider*> overlaps_;
};

}  // namespace sk
