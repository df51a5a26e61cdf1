// The race opponent's driving: full throttle, keep between the outer lane centres, look ahead
// for traffic, brake when a vehicle is very close, pick a side to pass on (sometimes the wrong
// one, by level), and scale the rpm cap with the distance to the player so the race stays
// close. It writes the motorcycle's input holder like any other driver; its senses (forward
// rays, side choice, sphere casts) are shared with the autopilot.
#pragma once
#include <functional>
#include <limits>
#include <vector>

#include "platform/Math.h"
#include "platform/PhysicsTypes.h"
#include "platform/physics/Physics.h"

namespace sk {

class CarController;
class Collider;
class GameObject;

class OpponentDriver {
 public:
  static constexpr float cInfinite = std::numeric_limits<float>::max();
  static constexpr float cRayHeight = 0.5f;
  static constexpr float cBrakeDistance = 2.f;
  // The player counts as 100 units further than it is: steer around it, never brake for it.
  static constexpr float cPlayerExtraDistance = 100.f;

  // A whole number in [lo, hi); the engine's random source unless a test sets another.
  std::function<int(int lo, int hi)> randomInt;

  // One frame of the opponent's input (the motorcycle's updateInputIACarRace).
  void update(CarController& car, float dt);
  // The level routine; reversePercent is the chance of reversing a freshly chosen side.
  void levelRoutine(CarController& car, int reversePercent);

  // Forward rays: the distance to the vehicle ahead (0 when none) and which one it is.
  float detectForwardCars(CarController& car, GameObject** obstacle = nullptr);
  // Side to pass on: -1, 0 or +1 (+1 = towards +x).
  int detectTurn(CarController& car);
  // Nearest traffic vehicle along a swept sphere, other than the motorcycle itself: its hit
  // distance (0 when none) and its collider.
  float CheckObstacle(CarController& car, const Ray& ray, float radius, float distance, Collider** obstacle = nullptr);

  // The rpm-cap factor at c = opponent z - player z (nothing ahead of the opponent).
  static float catchUpFactor(float c, float reductionDistance, float reductionFactor, float increaseDistance,
                             float increaseFactor);
  // The side decision of detectTurn from its measurements. band 1..3; look-aheads 0 = nothing;
  // neighbour distances cInfinite = none; coin(): 0 or 1 for a tie with no neighbour preference.
  static int decideTurn(int band, float leftLook, float rightLook, float leftNeighbour, float rightNeighbour,
                        const std::function<int()>& coin);

 private:
  int draw(CarController& car, int lo, int hi);
  std::vector<RaycastHit> hits_;
  std::vector<Collider*> overlaps_;
  std::vector<GameObject*> riders_;  // reused while its rider is looked for every frame
};

}  // namespace sk
