// A driver for the player's motorcycle, so headless runs, demos and benchmarks ride themselves.
// It rides like the race opponent (full throttle, stay between the outer lane centres, pass
// traffic on the side with room, brake when boxed in) but plans ahead: the opponent's
// half-second look is too short for the player's motorcycle at speed. Each frame it surveys the
// whole road ahead once, counts a vehicle changing lanes in both lanes it straddles, rates every
// lane by the road still free after a few seconds of closing, heads (one lane at a time) for the
// lane with the most free road, and lifts or brakes by its motorcycle's own brake figure when
// the way ahead closes. In two-way runs it takes an oncoming lane only while nothing comes down
// it within the whole look ahead. It writes the same
// input holder the HUD writes and leaves the rpm cap alone.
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
  float lookSeconds = 4.f;
  float minLook = 60.f;
  // A lane is good while, after this many seconds of closing on its first vehicle, this much
  // road would still be free.
  float wantSeconds = 2.5f;
  float wantUnits = 15.f;
  // Share of the motorcycle's brake figure the autopilot counts on (drag and the frame step eat
  // the rest), and the gap it keeps to a vehicle once it has matched its speed.
  float brakeShare = 0.8f;
  float keepGap = 6.f;
  // A lane is only better when it has this much more free road.
  float switchMargin = 8.f;
  // A vehicle that swaps lanes on a timer counts in both lanes of its pair when it is this many
  // seconds of closing ahead or less.
  float pairSeconds = 1.5f;
  // Held below this speed by the way ahead for this long, it rides on through.
  float stuckSpeed = 3.f;
  float stuckSeconds = 2.f;
  // Half the width of what must pass between the vehicles.
  float clearance = 0.9f;

  static void describe(Fields<Autopilot>& f);
  // Asked by the motorcycle's controller just before its drive step.
  void drive(CarController& car) override;

  // Deceleration (units per second squared) the motorcycle's brake gives at full input.
  static float brakeDecel(const CarController& car);

  int targetLane() const { return target_; }
  struct Way {
    float free = cNone;  // road ahead of the point (cNone: nothing within range; 0: something beside)
    float speed = 0;     // how fast the nearest obstacle moves along +z
  };
  // What the last survey saw ahead of the motorcycle's front in a strip centred on `x`.
  Way wayAt(float x, float halfWidth) const;

 private:
  // What lies on the road from a little behind `p` to `range` ahead, `roadW` wide.
  void survey(Vec3 p, float speed, float range, float roadW, float laneW);
  struct Obstacle {
    float xMin, xMax, zMin, zMax, speed;
  };
  std::vector<Obstacle> obstacles_;
  float front_ = 0;  // z of the motorcycle's front at the survey
  int target_ = -1;
  float stuck_ = 0;
  std::vector<RaycastHit> hits_;
};

}  // namespace sk
