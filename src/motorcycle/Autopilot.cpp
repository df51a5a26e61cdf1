#include "motorcycle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "run/Configuration.h"
#include "world/IACarController.h"
#include "run/Game.h"

namespace sk {

namespace {
// What the motorcycle must not ride into: traffic, road blocks (their root is tagged), cows and
// crossing cars.
bool isObstacle(Collider* c) {
  if (!c || c->isTrigger) return false;
  GameObject* o = &c->gameObject();
  if (Rigidbody* rb = c->attachedRigidbody()) o = &rb->gameObject();
  if (o->compareTag("IACar") || o->compareTag("cow") || o->name == "Transversal Car") return true;
  Transform* t = &c->transform();
  while (t->parent()) t = t->parent();
  return t->gameObject().compareTag("IACarBlock");
}
}  // namespace

void Autopilot::describe(Fields<Autopilot>& f) {
  f.field("lookSeconds", &Autopilot::lookSeconds)
      .field("minLook", &Autopilot::minLook)
      .field("wantSeconds", &Autopilot::wantSeconds)
      .field("wantUnits", &Autopilot::wantUnits)
      .field("brakeDecel", &Autopilot::brakeDecel)
      .field("keepGap", &Autopilot::keepGap)
      .field("switchMargin", &Autopilot::switchMargin)
      .field("clearance", &Autopilot::clearance);
}

Autopilot::Way Autopilot::lookAhead(Vec3 from, float range) {
  Physics::sphereCastAll(Ray{from, Vec3::forward()}, clearance, hits_, range);
  Way way;
  for (const RaycastHit& h : hits_) {
    // Already touching the sphere at the start (distance 0): a vehicle right beside the point.
    if (!isObstacle(h.collider) || h.distance >= way.free) continue;
    way.free = h.distance;
    way.speed = 0;
    GameObject* o = h.rigidbody ? &h.rigidbody->gameObject() : h.gameObject();
    if (auto* traffic = o ? o->getComponent<IACarController>() : nullptr) way.speed = traffic->velocity;
  }
  return way;
}

bool Autopilot::besideClear(float laneX, float z) {
  for (float dz : {-3.f, -0.5f, 2.f}) {
    Physics::overlapSphere({laneX, 0.75f, z + dz}, 1.2f, overlaps_);
    for (Collider* c : overlaps_)
      if (isObstacle(c)) return false;
  }
  return true;
}

void Autopilot::drive(CarController& car) {
  drive::Inputer& in = car.inputer;
  in.vertical = 1;
  in.horizontal = 0;
  in.nitro = false;

  float w = 10;
  int n = 4;
  if (Game* g = car._game.get()) {
    w = g->AnchoRoad;
    n = std::max(1, g->CantidadCarriles);
    // Once the run is over (or not yet on) the motorcycle only stops.
    if (g->getGameState() != eGameState::play) {
      in.vertical = -1;
      return;
    }
  }
  float laneW = w / float(n);
  Vec3 p = car.transform().position();
  Rigidbody* rb = car.body();
  Vec3 v = rb ? rb->velocity() : Vec3{};
  float speed = std::max(v.z, 0.f);

  // Lanes going our way: all of them, or the right half in a two-way run.
  int first = 0;
  if (Configuration::Instance().getGameMode() == eGameMode::TwoWay) first = n / 2;
  auto centre = [&](int lane) { return laneW * (float(lane) + 0.5f); };
  int here = std::clamp(int(p.x / laneW), first, n - 1);
  if (target_ < first || target_ >= n) target_ = here;

  float look = std::max(minLook, lookSeconds * speed);
  float ahead = p.z + 1.f;
  // Room in a lane: the free road left after closing on its first obstacle for wantSeconds.
  auto freeIn = [&](int lane) {
    Way w = lookAhead({centre(lane), 0.5f, ahead}, look);
    if (w.free == cNone || w.free == 0) return w.free;
    return std::max(w.free - std::max(speed - w.speed, 0.f) * wantSeconds, 0.1f);
  };

  float want = wantUnits;
  float targetFree = freeIn(target_);
  if (targetFree < want) {
    // Look one lane either side of the target for more room; never across a vehicle beside us.
    int best = target_;
    float bestFree = targetFree;
    for (int lane : {target_ - 1, target_ + 1}) {
      if (lane < first || lane >= n) continue;
      float f = freeIn(lane);
      if (f == 0 || !besideClear(centre(lane), p.z)) continue;
      // Slow behind a vehicle, any lane with more room will do.
      float margin = switchMargin * std::clamp(speed / 30.f, 0.f, 1.f);
      if (f > bestFree + margin) {
        best = lane;
        bestFree = f;
      }
    }
    target_ = best;
  }

  // Steer onto the target's centre: a sideways speed towards it that falls off as it nears.
  float error = centre(target_) - p.x;
  float wantVx = std::clamp(error * 2.f, -6.f, 6.f);
  float steer = (wantVx - v.x) * 0.5f;
  in.horizontal = std::fabs(steer) < 0.05f ? 0.f : std::clamp(steer, -1.f, 1.f);
  // The outer lane centres are the limits, as for the opponent.
  float edge = w / (2.f * float(n));
  if (p.x < edge) in.horizontal = 1;
  if (p.x >= w - edge) in.horizontal = -1;

  // The way straight ahead of the motorcycle as it is now: brake when closing on the first
  // obstacle needs all the room left, lift off a little before.
  Way way = lookAhead({p.x, 0.5f, ahead}, look);
  if (way.free != cNone) {
    float closing = std::max(speed - way.speed, 0.f);
    float stopping = closing * closing / (2.f * brakeDecel) + keepGap;
    if (way.free < stopping) in.vertical = -1;
    else if (way.free < stopping + closing * 0.5f) in.vertical = 0;
  }
}

SK_REGISTER_COMPONENT(Autopilot)

}  // namespace sk
