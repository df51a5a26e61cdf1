#include "motorcycle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "motorcycle/ConfigCar.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "run/Configuration.h"
#include "run/Game.h"
#include "world/IACarController.h"
#include "world/IaCarBlockController.h"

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

// How fast an obstacle moves along +z: a driving vehicle by its own speed, one riding in a
// block by the block's, anything else by its body (or not at all).
float forwardSpeed(Collider& c) {
  GameObject* o = &c.gameObject();
  if (Rigidbody* rb = c.attachedRigidbody()) o = &rb->gameObject();
  if (auto* traffic = o->getComponent<IACarController>(); traffic && traffic->getIsActive() && !traffic->getCollision())
    return traffic->getForward() ? traffic->getVelocity() : -std::fabs(traffic->getVelocity());
  Transform* t = &c.transform();
  while (t->parent()) t = t->parent();
  if (auto* block = t->gameObject().getComponent<IaCarBlockController>()) return block->velocity;
  if (Rigidbody* rb = c.attachedRigidbody(); rb && !rb->isKinematic) return rb->velocity().z;
  return 0;
}
}  // namespace

void Autopilot::describe(Fields<Autopilot>& f) {
  f.field("lookSeconds", &Autopilot::lookSeconds)
      .field("minLook", &Autopilot::minLook)
      .field("wantSeconds", &Autopilot::wantSeconds)
      .field("wantUnits", &Autopilot::wantUnits)
      .field("brakeShare", &Autopilot::brakeShare)
      .field("keepGap", &Autopilot::keepGap)
      .field("switchMargin", &Autopilot::switchMargin)
      .field("pairSeconds", &Autopilot::pairSeconds)
      .field("stuckSpeed", &Autopilot::stuckSpeed)
      .field("stuckSeconds", &Autopilot::stuckSeconds)
      .field("clearance", &Autopilot::clearance);
}

float Autopilot::brakeDecel(const CarController& car) {
  float force = car.breakSystem.breakForce();
  // The same figures the drive step brakes with.
  if (!car.gameObject().compareTag("PlayerCar")) return 2.f * force;
  const ConfigCar* config = car._configCar.get();
  return force * (config ? config->BreakForce() : 1.f);
}

void Autopilot::survey(Vec3 p, float speed, float range, float roadW, float laneW) {
  obstacles_.clear();
  front_ = p.z + 1.f;
  // One sphere as wide as the road swept from just behind the motorcycle.
  float r = roadW * 0.5f + 1.f;
  Physics::sphereCastAll(Ray{{roadW * 0.5f, 0.5f, p.z - 4.f - r}, Vec3::forward()}, r, hits_, range + 4.f + r);
  for (const RaycastHit& h : hits_) {
    if (!isObstacle(h.collider)) continue;
    Bounds b = h.collider->bounds();
    if (b.max.z < p.z - 3.f) continue;
    Obstacle o{b.min.x, b.max.x, b.min.z, b.max.z, forwardSpeed(*h.collider)};
    // A vehicle changing lanes already fills the lane it is heading for.
    GameObject* g = h.rigidbody ? &h.rigidbody->gameObject() : h.gameObject();
    if (auto* traffic = g ? g->getComponent<IACarController>() : nullptr;
        traffic && traffic->getIsActive() && !traffic->getCollision()) {
      float half = (b.max.x - b.min.x) * 0.5f;
      o.xMin = std::min(o.xMin, traffic->_targetPosX - half);
      o.xMax = std::max(o.xMax, traffic->_targetPosX + half);
      // One that swaps lanes on a timer may be in either lane of its pair by the time we pass it
      // (further off there is time to see its next swap coming).
      float closing = std::max(speed - o.speed, 1.f);
      if (traffic->cambioCarrilAutomatico && (o.zMin - front_) / closing < pairSeconds) {
        int lane = traffic->getNumeroCarril();
        if (lane >= 1 && lane <= 4) {
          int pair = lane % 2 == 1 ? lane + 1 : lane - 1;
          float other = (float(pair) - 0.5f) * laneW;
          o.xMin = std::min(o.xMin, other - half);
          o.xMax = std::max(o.xMax, other + half);
        }
      }
    }
    obstacles_.push_back(o);
  }
}

Autopilot::Way Autopilot::wayAt(float x, float halfWidth) const {
  Way way;
  for (const Obstacle& o : obstacles_) {
    if (o.xMax <= x - halfWidth || o.xMin >= x + halfWidth) continue;
    // Alongside the motorcycle: no room at all.
    float free = o.zMin < front_ + 1.f && o.zMax > front_ - 4.f ? 0.f : o.zMin - front_;
    if (free < 0 || free >= way.free) continue;
    way.free = free;
    way.speed = o.speed;
  }
  return way;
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
  float decel = std::max(brakeDecel(car) * brakeShare, 1.f);

  // Lanes going our way: all of them, or the right half in a two-way run; there the oncoming
  // lanes (which score) are taken only while nothing comes within the whole look ahead.
  int first = 0;
  int own = Configuration::Instance().getGameMode() == eGameMode::TwoWay ? n / 2 : 0;
  auto centre = [&](int lane) { return laneW * (float(lane) + 0.5f); };
  int here = std::clamp(int(p.x / laneW), first, n - 1);
  if (target_ < first || target_ >= n) target_ = here;

  survey(p, speed, std::max(minLook, lookSeconds * speed), w, laneW);
  // Room in a lane: the free road left after closing on its first obstacle for wantSeconds.
  auto score = [&](const Way& way) {
    if (way.free == cNone || way.free == 0) return way.free;
    return std::max(way.free - std::max(speed - way.speed, 0.f) * wantSeconds, 0.1f);
  };
  auto laneWay = [&](int lane) { return wayAt(centre(lane), clearance); };

  float targetScore = score(laneWay(target_));
  if (targetScore < wantUnits) {
    // The lane with the most free road (the nearer one on a tie), reached one lane at a time.
    int best = target_;
    float bestScore = targetScore;
    // Slow behind a vehicle, any lane with more room will do.
    float margin = switchMargin * std::clamp(speed / 30.f, 0.f, 1.f);
    for (int d = 1; d < n; ++d)
      for (int lane : {target_ - d, target_ + d}) {
        if (lane < first || lane >= n) continue;
        if (lane < own && laneWay(lane).free != cNone) continue;
        float s = score(laneWay(lane));
        if (s > bestScore + margin) {
          best = lane;
          bestScore = s;
        }
      }
    if (best != target_) {
      int step = target_ + (best > target_ ? 1 : -1);
      // Only into a lane with nothing alongside and room to cross into at this speed.
      Way next = laneWay(step);
      float crossing = std::max(speed - next.speed, 0.f) * 0.6f + keepGap;
      if (next.free != 0 && next.free > crossing) target_ = step;
    }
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
  Way way = wayAt(p.x, clearance);
  // Leaving this strip for a lane with more room: what counts is the target lane, as long as
  // we are out of this strip before reaching its first obstacle.
  if (way.free != cNone && way.free > 0 && std::fabs(error) > 0.5f) {
    float leave = std::fabs(error) / 5.f;
    if (way.free > std::max(speed - way.speed, 0.f) * leave + keepGap) {
      Way there = laneWay(target_);
      if (there.free != 0) way = there;
    }
  }
  // Something already at the front wheel: brake whatever its speed.
  if (way.free == 0) in.vertical = -1;
  else if (way.free != cNone) {
    float closing = std::max(speed - way.speed, 0.f);
    float stopping = closing * closing / (2.f * decel) + keepGap;
    if (way.free < stopping) in.vertical = -1;
    else if (way.free < stopping + closing * 0.5f) in.vertical = 0;
  }
  // Stopped behind a road closed by wrecks: nudge through at walking pace (a soft hit) rather
  // than wait for good.
  float dt = engine().time().deltaTime;
  if (speed > stuckSpeed * 2.f) stuck_ = 0;
  else if (speed < stuckSpeed && in.vertical < 1) stuck_ += dt;
  if (stuck_ > stuckSeconds) in.vertical = 1;
}

SK_REGISTER_COMPONENT(Autopilot)

}  // namespace sk
