/*
 * Drives the race opponent by writing throttle and steering into the motorcycle's input. update
 * sets defaults, applies the push after a touch, calls the routine for the level and then leans
 * the rider by the resulting steering. levelRoutine settles things in order of urgency: road edge
 * first, then traffic ahead, and on a clear road the rpm factor that keeps the race close. Side
 * choice combines sphere casts and nearby vehicles in detectTurn and leaves the decision to
 * decideTurn, which needs no scene. The hit buffers are members that the next cast overwrites, so
 * results must be read before casting again.
 */
#include "motorcycle/OpponentDriver.h"

#include <algorithm>
#include <cmath>

#include "core/Names.h"
#include "motorcycle/AnimatorToRagdoll.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "core/Links.h"

namespace sk {

namespace {

// The object of a hit or collider that carries `tag`: the collider's own or its body's.
GameObject* tagged(Collider* c, std::string_view tag) {
  if (!c) return nullptr;
  if (c->gameObject().compareTag(tag)) return &c->gameObject();
  if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject().compareTag(tag)) return &rb->gameObject();
  return nullptr;
}

// The casts start within or at the front of the motorcycle's own box, so its own colliders can
// turn up among the hits and have to be dropped.
bool isSelf(CarController& car, Collider* c) {
  if (!c) return false;
  if (Rigidbody* rb = c->attachedRigidbody(); rb && &rb->gameObject() == &car.gameObject()) return true;
  return c->transform().isChildOf(&car.transform()) || &c->gameObject() == &car.gameObject();
}

Vec3 carSize(CarController& car) {
  if (Collider* c = car._collider.get()) return c->bounds().extents() * 2.f;
  return {0.8f, 1.2f, 2.f};
}

float forwardSpeed(CarController& car) {
  Rigidbody* rb = car.body();
  return rb ? rb->velocity().z : 0.f;
}

// Without a run the road counts as 10 wide with 4 lanes. The lane count is held to at least 1
// because levelRoutine divides by it.
void roadOf(CarController& car, float& width, int& lanes) {
  width = 10;
  lanes = 4;
  if (RunLink* run = car._game.get()) {
    LaneGeometry g = run->lanes();
    width = g.roadWidth;
    lanes = std::max(1, g.laneCount);
  }
}

}  // namespace

int OpponentDriver::draw(CarController& car, int lo, int hi) {
  if (randomInt) return randomInt(lo, hi);
  return car.world().random().range(lo, hi);
}

float OpponentDriver::catchUpFactor(float c, float reductionDistance, float reductionFactor, float increaseDistance,
                                    float increaseFactor) {
  // Ahead of the player the factor is at most 1: a lead of 50 with reduction distance 20 and
  // factor 0.9 gives 0.36. Level or behind it is at least 1: 60 behind with increase distance 30
  // and factor 1.1 gives 2.2.
  if (c > 0) return std::min(reductionDistance / c * reductionFactor, 1.f);
  float f = increaseDistance != 0 ? std::fabs(c) / increaseDistance * increaseFactor : 1.f;
  return std::max(f, 1.f);
}

int OpponentDriver::decideTurn(int band, float leftLook, float rightLook, float leftNeighbour, float rightNeighbour,
                               const std::function<int()>& coin) {
  bool hasLeft = leftNeighbour != cInfinite, hasRight = rightNeighbour != cInfinite;
  // In the outer bands the one way out is inwards, and a neighbour on that side means staying put.
  if (band == 1) return hasRight ? 0 : +1;
  if (band == 3) return hasLeft ? 0 : -1;
  // A look-ahead of 0 means nothing was hit, so it becomes the largest distance; otherwise the
  // clear side would lose as the closest. With left 0 and right 12, left wins unless a neighbour
  // is there.
  if (leftLook == 0) leftLook = cInfinite;
  if (rightLook == 0) rightLook = cInfinite;
  if (leftLook > rightLook) return hasLeft ? 0 : -1;
  if (leftLook < rightLook) return hasRight ? 0 : +1;
  if (rightNeighbour > leftNeighbour) return +1;
  if (leftNeighbour > rightNeighbour) return -1;
  return coin() == 0 ? +1 : -1;
}

void OpponentDriver::update(CarController& car, float dt) {
  if (!car._IAConductor) {
    riders_.clear();
    car.world().findGameObjectsWithTag(tags::kConductor, riders_);
    for (GameObject* o : riders_) {
      Transform* p = o->transform().parent();
      if (p && p->gameObject().compareTag(tags::kIACarRace)) car._IAConductor = o;
    }
  }
  drive::Inputer& in = car.inputer;
  in.vertical = 1;
  in.horizontal = 0;
  // For about 0.2 seconds after a touch the push direction acts as steering. It is set before the
  // level routine, which replaces it at the road edge or behind traffic.
  if (car._choquePlayerIA != 0 && car.timerChoque <= 0.2f) {
    car.timerChoque += dt;
    in.horizontal = float(car._choquePlayerIA);
  } else if (car.timerChoque > 0.2f) {
    car._choquePlayerIA = 0;
    car.timerChoque = 0;
  }
  switch (car._IALevel) {
    case eIALevel::Basic: car.IABasic(); break;
    case eIALevel::Medium: car.IAMedium(); break;
    case eIALevel::Hard: car.IAHard(); break;
    case eIALevel::Extreme: car.IAExtreme(); break;
  }
  car.timerTurn = drive::leanStep(car.timerTurn, in.horizontal, dt);
  if (GameObject* rider = car._IAConductor.get())
    if (auto* r = rider->getComponent<AnimatorToRagdoll>()) r->setAnimationTurn(car.timerTurn);
}

void OpponentDriver::levelRoutine(CarController& car, int reversePercent) {
  drive::Inputer& in = car.inputer;
  Vec3 pos = car.transform().position();
  float w;
  int n;
  roadOf(car, w, n);
  // Half a lane: 10 wide with 4 lanes gives 1.25, so the opponent steers back below 1.25 and from
  // 8.75 up.
  float firstCentre = w / (2.f * float(n));
  if (pos.x < firstCentre) {
    in.horizontal = 1;
    return;
  }
  if (pos.x >= w - firstCentre) {
    in.horizontal = -1;
    return;
  }
  float d = detectForwardCars(car);
  if (d > 0) {
    if (d < cBrakeDistance) in.vertical = -1;
    // While a turn routine runs its side is kept; choosing anew per frame would make the opponent
    // weave.
    if (car._turnRoutine == 0) {
      int s = detectTurn(car);
      car.TurnOverTime(s, car._turnReaction);
      // The draw is 0 to 99, so 0 percent never reverses and 100 always does. A side of 0 stays 0.
      if (draw(car, 0, 100) < reversePercent) car._obstacleTurn = -car._obstacleTurn;
    }
    in.horizontal = float(car._obstacleTurn);
    return;
  }
  if (GameObject* player = car.world().findWithTag(tags::kPlayerCar)) {
    float c = pos.z - player->transform().position().z;
    car.m_engineRPMFactor = catchUpFactor(c, car._velocityReductionDistance, car._velocityReductionFactor,
                                          car._velocityIncreaseDistance, car._velocityIncreaseFactor);
  }
}

float OpponentDriver::detectForwardCars(CarController& car, GameObject** obstacle) {
  float d = 0;
  GameObject* found = nullptr;
  Vec3 pos = car.transform().position();
  Vec3 size = carSize(car);
  float v = forwardSpeed(car);
  // The look-ahead is half a second of travel, 15 units at speed 30, or 10 units when not moving
  // forward.
  float range = v > 0 ? 0.5f * v : 10.f;
  float z0 = pos.z + 0.4f * size.z;
  const float xs[3] = {pos.x, pos.x + 0.5f * size.x, pos.x - 0.5f * size.x};
  for (float x : xs) {
    Ray ray{{x, cRayHeight, z0}, Vec3::forward()};
    Physics::raycastAll(ray, hits_, range);
    for (const RaycastHit& h : hits_) {
      if (isSelf(car, h.collider)) continue;
      if (GameObject* o = tagged(h.collider, tags::kIACar)) {
        float oz = o->transform().position().z;
        if (oz > pos.z) {
          // The distance runs from centre to centre along the road, not from bumper to bumper, and
          // cBrakeDistance is compared with that.
          d = oz - pos.z;
          found = o;
          break;
        }
      } else if (GameObject* p = tagged(h.collider, tags::kPlayerCar)) {
        d = p->transform().position().z - pos.z + cPlayerExtraDistance;
        found = p;
        break;
      }
    }
  }
  if (obstacle) *obstacle = found;
  return d;
}

float OpponentDriver::CheckObstacle(CarController& car, const Ray& ray, float radius, float distance,
                                    Collider** obstacle) {
  Physics::sphereCastAll(ray, radius, hits_, distance);
  float best = 0;
  Collider* found = nullptr;
  for (const RaycastHit& h : hits_) {
    if (isSelf(car, h.collider) || !tagged(h.collider, tags::kIACar)) continue;
    // The hits are not assumed to be sorted, and best starts at 0, so the first match is taken
    // through the found test.
    if (!found || h.distance < best) {
      best = h.distance;
      found = h.collider;
    }
  }
  if (obstacle) *obstacle = found;
  return found ? best : 0.f;
}

int OpponentDriver::detectTurn(CarController& car) {
  Vec3 pos = car.transform().position();
  float w;
  int n;
  roadOf(car, w, n);
  float q = w * 0.25f;
  // On a road 10 wide the bands end at 2.5 and 7.5, so the middle band covers half the road.
  int band = pos.x <= q ? 1 : (pos.x <= 3 * q ? 2 : 3);
  float v = forwardSpeed(car);
  float f = v > 0 ? 0.35f * v : 10.f;
  float g = v > 0 ? 0.5f * v : 20.f;
  Vec3 size = carSize(car);
  float zf = pos.z + 0.5f * size.z;
  float lq = CheckObstacle(car, Ray{{pos.x - q, cRayHeight, zf}, Vec3::forward()}, 1.5f, g);
  float rq = CheckObstacle(car, Ray{{pos.x + q, cRayHeight, zf}, Vec3::forward()}, 1.5f, g);
  // Traffic on either side lengthens the forward check so that the choice comes earlier: at speed
  // 20 it grows from 7 to 9 units.
  if (lq != 0 || rq != 0) f += 0.1f * v;
  Collider* blocking = nullptr;
  CheckObstacle(car, Ray{{pos.x, cRayHeight, zf}, Vec3::forward()}, 1.f, f, &blocking);
  if (!blocking) return 0;
  GameObject* blockingVehicle = tagged(blocking, tags::kIACar);
  float leftDist = cInfinite, rightDist = cInfinite;
  Physics::overlapSphere(pos, q, overlaps_);
  for (Collider* c : overlaps_) {
    GameObject* o = tagged(c, tags::kIACar);
    // The blocking vehicle is already known to be in front; counting it as a neighbour as well
    // could close off the side needed to pass it.
    if (!o || isSelf(car, c) || o == blockingVehicle) continue;
    Vec3 to = o->transform().position() - pos;
    Vec3 u = to.normalized();
    // Neighbours count within 60 degrees of straight ahead, and the sign of s then tells right
    // from left.
    if (dot(u, Vec3::forward()) <= 0.5f) continue;
    float s = dot(u, Vec3::right());
    if (s > 0 && s < 0.75f) rightDist = to.length();
    else if (s > -0.75f && s < 0) leftDist = to.length();
  }
  return decideTurn(band, lq, rq, leftDist, rightDist, [&] { return draw(car, 0, 2); });
}

}  // namespace sk
