#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "core/Names.h"
#include "motorcycle/ConfigCar.h"
#include "motorcycle/OpponentDriver.h"
#include "platform/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "core/Configuration.h"
#include "core/Links.h"
#include "world/IACarController.h"
#include "platform/physics/Contact.h"
#include "world/IaCarBlockController.h"

namespace sk {

// Speed plans: throttle held, or lifted later; lifted now; braked now.
const Autopilot::Profile Autopilot::kProfiles[] = {
    {1, 1e9f, 1}, {1, 1.2f, -1}, {1, 0.5f, -1}, {1, 2.f, -1}, {0, 1e9f, 0}, {0, 0.5f, -1}, {0, 1.5f, -1}, {-1, 1e9f, -1},
};
const int Autopilot::kTwoLaneProfiles[] = {0, 1, 3, 4, 7};

namespace {
// The motorcycle's length behind its front and its half width.
constexpr float kRiderLength = 2.4f;
constexpr float kRiderHalfWidth = 0.45f;
constexpr float kUnsafe = -1e6f;
// How far to the side of its path a cow or crossing car makes traffic stop.
constexpr float kCrossingReach = 6.f;
// What the margins shrink to for something already within them.
constexpr float kTouchMargin = 0.15f;

// What a collider is to the motorcycle, looked up once per survey.
struct Sighting {
  IACarController* vehicle = nullptr;    // a traffic vehicle, driving or knocked
  IACarController* traffic = nullptr;    // a driving traffic vehicle
  IaCarBlockController* block = nullptr;  // the road block it is part of
  bool crossing = false;                  // a cow or a crossing car, which traffic stops for
  bool car = false;                       // tagged traffic (what the race opponent looks out for)
  bool obstacle = false;                  // anything the motorcycle must not ride into
};

Sighting sight(Collider& c) {
  Sighting s;
  if (c.isTrigger) return s;
  GameObject& owner = bodyObject(c);
  GameObject& root = c.transform().root()->gameObject();
  if (root.compareTag(tags::kIACarBlock)) s.block = root.getComponent<IaCarBlockController>();
  s.vehicle = owner.getComponent<IACarController>();
  if (s.vehicle && s.vehicle->getIsActive() && !s.vehicle->getCollision()) s.traffic = s.vehicle;
  s.crossing = owner.compareTag(tags::kCow) || owner.name == names::kTransversalCar;
  s.car = owner.compareTag(tags::kIACar);
  s.obstacle = s.car || s.crossing || root.compareTag(tags::kIACarBlock);
  return s;
}

// A traffic figure as a speed along +z (oncoming vehicles keep theirs as a size).
float alongRoad(const IACarController& traffic, float v) { return traffic.getForward() ? v : -std::fabs(v); }

// How fast an obstacle moves along +z: a driving vehicle by its own speed, one riding in a
// block by the block's, anything else by its body (or not at all).
float forwardSpeed(Collider& c, const Sighting& s) {
  if (s.traffic) return alongRoad(*s.traffic, s.traffic->getVelocity());
  if (s.block) return s.block->velocity;
  if (Rigidbody* rb = c.attachedRigidbody(); rb && !rb->isKinematic) return rb->velocity().z;
  return 0;
}

// The sideways input that steers from x at sideways speed vx onto `laneX`: a sideways speed
// towards it that falls off as it nears.
float steerInput(float x, float vx, float laneX, const LaneGeometry& lanes) {
  float wantVx = std::clamp((laneX - x) * 2.f, -6.f, 6.f);
  float steer = (wantVx - vx) * 0.5f;
  float h = std::fabs(steer) < 0.05f ? 0.f : std::clamp(steer, -1.f, 1.f);
  // The outer lane centres are the limits, as for the opponent.
  float edge = lanes.laneWidth() * 0.5f;
  if (x < edge) h = 1;
  if (x >= lanes.roadWidth - edge) h = -1;
  return h;
}
}  // namespace

void Autopilot::describe(Fields<Autopilot>& f) {
  f.field("horizon", &Autopilot::horizon)
      .field("planStep", &Autopilot::planStep)
      .field("minLook", &Autopilot::minLook)
      .field("brakeShare", &Autopilot::brakeShare)
      .field("keepGap", &Autopilot::keepGap)
      .field("headway", &Autopilot::headway)
      .field("clearance", &Autopilot::clearance)
      .field("minClearance", &Autopilot::minClearance)
      .field("escapeSeconds", &Autopilot::escapeSeconds)
      .field("oncomingSeconds", &Autopilot::oncomingSeconds)
      .field("keepLaneBonus", &Autopilot::keepLaneBonus)
      .field("laneCost", &Autopilot::laneCost)
      .field("oncomingBonus", &Autopilot::oncomingBonus)
      .field("squeezeCost", &Autopilot::squeezeCost)
      .field("headOnCost", &Autopilot::headOnCost)
      .field("pushCost", &Autopilot::pushCost)
      .field("opponentSway", &Autopilot::opponentSway)
      .field("opponentSpeed", &Autopilot::opponentSpeed)
      .field("opponentAhead", &Autopilot::opponentAhead)
      .field("opponentBehind", &Autopilot::opponentBehind)
      .field("overSpeed", &Autopilot::overSpeed)
      .field("stuckSpeed", &Autopilot::stuckSpeed)
      .field("stuckSeconds", &Autopilot::stuckSeconds)
      .field("searchEvery", &Autopilot::searchEvery)
      .field("nearSeconds", &Autopilot::nearSeconds)
      .field("foreseenAcross", &Autopilot::foreseenAcross)
      .field("foreseenAlong", &Autopilot::foreseenAlong);
}

int Autopilot::reversePercent(eIALevel level) {
  // The opponent's levels (its routine reverses a freshly chosen side this often).
  switch (level) {
    case eIALevel::Basic: return 75;
    case eIALevel::Medium: return 50;
    case eIALevel::Hard: return 25;
    case eIALevel::Extreme: return 0;
  }
  return 0;
}

float Autopilot::brakeDecel(const CarController& car) {
  float force = car.breakSystem.breakForce();
  // The same figures the drive step brakes with.
  if (!car.gameObject().compareTag(tags::kPlayerCar)) return 2.f * force;
  const ConfigCar* config = car._configCar.get();
  return force * (config ? config->BreakForce() : 1.f);
}

void Autopilot::awake() {
  // Room for a crowded road ahead, so that riding frames grow none of the lists.
  constexpr size_t kObstacles = 128;
  const size_t steps = size_t(planSteps());
  obstacles_.reserve(kObstacles);
  lastObstacles_.reserve(kObstacles);
  motion_.reserve(kObstacles);
  hits_.reserve(2 * kObstacles);
  track_.reserve((steps + 1) * kObstacles);
  near_.reserve((steps + 1) * kObstacles);
  nearFrom_.reserve(steps + 2);
  path_.reserve(steps);
  seen_.reserve(kObstacles);
  known_.reserve(2 * kObstacles);
  foreseen_.reserve(kObstacles);
  // And for the widest road's plans.
  constexpr size_t kLanes = 6;
  played_.reserve(kLanes * (1 + 2 * kLanes) * kProfileCount);
  playedIn_.reserve(played_.capacity());
  lanePaths_.reserve(kLanes * steps);
  laneOncoming_.reserve(kLanes * steps);
  laneStamp_.reserve(kLanes);
}

void Autopilot::place(Obstacle& o, const Bounds& b, Vec3 p) const {
  o.x = (b.min.x + b.max.x) * 0.5f;
  o.halfWidth = (b.max.x - b.min.x) * 0.5f;
  o.zMin = b.min.z;
  o.zMax = b.max.z;
  float zNow = p.z + 1.f;
  o.close = !o.hardOnly && std::fabs(o.x - p.x) < o.halfWidth + kRiderHalfWidth + clearance_ &&
            zNow > o.zMin - keepGap && zNow - kRiderLength < o.zMax + 1.f;
  o.closeDx = std::fabs(o.x - p.x);
  o.closeAhead = o.zMin - zNow;
}

namespace {
// (Only what can be an obstacle: the road and the scenery are passed over unswept.)
bool mayBeObstacle(const GameObject& owner) {
  if (owner.compareTag(tags::kIACar) || owner.compareTag(tags::kCow) || owner.name == names::kTransversalCar)
    return true;
  const Transform* root = &owner.transform();
  while (const Transform* up = root->parent()) root = up;
  return root->gameObject().compareTag(tags::kIACarBlock);
}
}  // namespace

void Autopilot::survey(Vec3 p, float range, const CarController* opponent) {
  obstacles_.swap(lastObstacles_);
  obstacles_.clear();
  seen_.clear();
  known_.clear();
  float roadW = lanes_.roadWidth;
  // One sphere as wide as the road swept from just behind the motorcycle.
  float r = roadW * 0.5f + 1.f;
  static const Physics::Wanted wanted = mayBeObstacle;
  Physics::sphereCastAll(Ray{{roadW * 0.5f, 0.5f, p.z - 6.f - r}, Vec3::forward()}, r, hits_, range + 6.f + r,
                         kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, wanted);
  for (const RaycastHit& h : hits_) {
    if (!h.collider) continue;
    known_.push_back(&bodyObject(*h.collider));
    if (see(*h.collider, p)) seen_.emplace_back(h.collider);
  }
  if (opponent) addOpponent(*opponent, p, range);
}

bool Autopilot::resurvey(Vec3 p, float speed, float range, const CarController* opponent) {
  obstacles_.swap(lastObstacles_);
  obstacles_.clear();
  for (const Handle<Collider>& h : seen_) {
    Collider* c = h.get();
    if (!c || !c->isActiveAndEnabled()) {
      obstacles_.swap(lastObstacles_);
      return false;
    }
    see(*c, p);
  }
  // Anything come near that the survey did not see (a cow or a car coming onto the road, a
  // vehicle knocked across it): whatever it is, a full search at once.
  float roadW = lanes_.roadWidth, r = roadW * 0.5f + 1.f;
  const Physics::Wanted unseen = [this](const GameObject& owner) {
    return mayBeObstacle(owner) && std::find(known_.begin(), known_.end(), &owner) == known_.end();
  };
  if (Physics::mayHitInBox({-1.f, 0.5f - r, p.z - 8.f}, {roadW + 1.f, 0.5f + r, p.z + 30.f + speed * nearSeconds},
                           unseen, kDefaultRaycastLayers)) {
    obstacles_.swap(lastObstacles_);
    return false;
  }
  if (opponent) addOpponent(*opponent, p, range);
  return true;
}

bool Autopilot::see(Collider& c, Vec3 p) {
  float dt = engine().time().deltaTime;
  float fixedDt = engine().time().fixedDeltaTime;
  Sighting seen = sight(c);
  if (!seen.obstacle) return false;
  Bounds b = c.bounds();
  if (b.max.z < p.z - kRiderLength - 3.f) return false;
  Obstacle o;
  o.collider = &c;
  o.speed = forwardSpeed(c, seen);
  o.hardOnly = seen.block && seen.block->IsStaticBlock();
  o.crossing = seen.crossing;
  o.car = seen.car;
  place(o, b, p);
  if (seen.vehicle) {
    const Transform& t = seen.vehicle->transform();
    Vec3 f = t.forward();
    o.halfX = seen.vehicle->width() * 0.5f;
    o.halfZ = seen.vehicle->length() * 0.5f;
    o.yaw = std::atan2(f.x, f.z);
  }
  // Traffic in a lane of its own (not riding in a block) changes lanes by its rules; a knocked
  // vehicle slides and turns as physics has it; anything else keeps moving across as it was
  // seen to.
  Rigidbody* rb = c.attachedRigidbody();
  if (int lane = seen.traffic ? seen.traffic->getNumeroCarril() : 0; lane >= 1) {
    o.traffic = true;
    o.targetSpeed = alongRoad(*seen.traffic, seen.traffic->getTargetVelocity());
    o.lane = lane;
    o.switchIn = seen.traffic->secondsToLaneChange();
    o.switchLane = IACarController::pairedLane(lane);
  } else if (rb && !rb->isKinematic && fixedDt > 0) {
    o.loose = true;
    o.sideSpeed = rb->velocity().x;
    o.spin = rb->angularVelocity().y;
    // The physics step scales speeds by (1 - drag step) each step.
    float steps = planStep / fixedDt;
    o.keep = std::pow(std::max(0.f, 1.f - rb->drag * fixedDt), steps);
    o.spinKeep = std::pow(std::max(0.f, 1.f - rb->angularDrag * fixedDt), steps);
  } else if (dt > 0) {
    for (const Obstacle& was : lastObstacles_)
      if (was.collider == &c) o.sideSpeed = std::clamp((o.x - was.x) / dt, -10.f, 10.f);
  }
  obstacles_.push_back(o);
  return true;
}

void Autopilot::foresee() {
  foreseen_.clear();
  elapsed_ = 0;
  const size_t n = obstacles_.size();
  for (size_t i = 0; i < n; ++i) {
    const Obstacle& o = obstacles_[i];
    foreseen_.push_back({o.collider, track_[i], track_[n + i], o.lane, o.switchIn >= 0, o.traffic, o.loose});
  }
}

bool Autopilot::asForeseen(float dt) {
  elapsed_ += dt;
  const float share = elapsed_ / planStep;
  for (const Obstacle& o : obstacles_) {
    if (o.opponent) continue;
    auto f = std::find_if(foreseen_.begin(), foreseen_.end(), [&](const Foreseen& s) { return s.collider == o.collider; });
    if (f == foreseen_.end() || f->lane != o.lane || f->switching != (o.switchIn >= 0) || f->traffic != o.traffic ||
        f->loose != o.loose)
      return false;
    // (Where the forecast has it by now, between its first two steps.)
    float x = f->now.x + (f->next.x - f->now.x) * share, z = f->now.zMin + (f->next.zMin - f->now.zMin) * share;
    if (std::fabs(o.x - x) > foreseenAcross || std::fabs(o.zMin - z) > foreseenAlong) return false;
  }
  return true;
}

void Autopilot::addOpponent(const CarController& opponent, Vec3 p, float range) {
  Collider* c = opponent._collider.get();
  Rigidbody* rb = opponent.body();
  if (!c || !rb || !c->enabled()) return;
  Bounds b = c->bounds();
  Vec3 v = rb->velocity();
  // From behind it may come up fast: seen as far back as it closes in within the horizon.
  float behind = kRiderLength + 3.f + std::max(0.f, v.z) * horizon;
  if (b.max.z < p.z - behind || b.min.z > p.z + range) return;
  Obstacle o;
  o.collider = c;
  o.opponent = true;
  o.speed = v.z;
  o.sideSpeed = v.x;
  o.handling = opponent.handling.handlingForce();
  o.reversePercent = reversePercent(opponent._IALevel);
  place(o, b, p);
  obstacles_.push_back(o);
}

float Autopilot::opponentSteer(size_t self, const Place& at) const {
  const Obstacle& me = obstacles_[self];
  const float w = lanes_.roadWidth, edge = lanes_.laneWidth() * 0.5f;
  // Kept between the outer lane centres.
  if (at.x < edge) return 1;
  if (at.x >= w - edge) return -1;
  const Place* now = &at - self;
  const float v = at.speed, z = (at.zMin + at.zMax) * 0.5f;
  const float sizeX = me.halfWidth * 2.f, sizeZ = me.zMax - me.zMin;
  // The nearest vehicle (tagged traffic, knocked or not) a sphere of `radius` swept from x
  // meets within `range`: its distance, 0 for none.
  auto sweep = [&](float x, float radius, float range, size_t* which) {
    float best = 0;
    for (size_t j = 0; j < obstacles_.size(); ++j) {
      if (j == self || !obstacles_[j].car) continue;
      const Place& q = now[j];
      float d = q.zMin - (z + 0.5f * sizeZ);
      if (std::fabs(q.x - x) >= q.halfWidth + radius || q.zMax < z + 0.5f * sizeZ || d > range) continue;
      d = std::max(d, 0.01f);
      if (best == 0 || d < best) {
        best = d;
        if (which) *which = j;
      }
    }
    return best;
  };
  // Its forward rays (from the centre and both sides, half its speed long) see a vehicle whose
  // centre is ahead of its own?
  bool ahead = false;
  float reach = v > 0 ? 0.5f * v : 10.f;
  for (size_t j = 0; j < obstacles_.size() && !ahead; ++j) {
    if (j == self || !obstacles_[j].car) continue;
    const Place& q = now[j];
    ahead = std::fabs(q.x - at.x) < q.halfWidth + 0.5f * sizeX && (q.zMin + q.zMax) * 0.5f > z &&
            q.zMin - (z + 0.4f * sizeZ) < reach;
  }
  if (!ahead) return 0;
  // Its side choice, from the same measurements taken on the forecast.
  float quarter = w * 0.25f;
  int band = at.x <= quarter ? 1 : (at.x <= 3 * quarter ? 2 : 3);
  float centre = v > 0 ? 0.35f * v : 10.f, side = v > 0 ? 0.5f * v : 20.f;
  float left = sweep(at.x - quarter, 1.5f, side, nullptr), right = sweep(at.x + quarter, 1.5f, side, nullptr);
  if (left != 0 || right != 0) centre += 0.1f * v;
  size_t blocking = self;
  if (sweep(at.x, 1.f, centre, &blocking) == 0) return 0;
  float leftN = OpponentDriver::cInfinite, rightN = OpponentDriver::cInfinite;
  for (size_t j = 0; j < obstacles_.size(); ++j) {
    if (j == self || j == blocking || !obstacles_[j].car) continue;
    const Place& q = now[j];
    float dx = q.x - at.x, dz = (q.zMin + q.zMax) * 0.5f - z, d = std::hypot(dx, dz);
    if (d > quarter || d <= 0 || dz / d <= 0.5f) continue;
    float across = dx / d;
    if (across > 0 && across < 0.75f) rightN = d;
    else if (across > -0.75f && across < 0) leftN = d;
  }
  // (A tie it settles by a coin: on average it goes neither way.)
  float chosen = 0.5f * float(OpponentDriver::decideTurn(band, left, right, leftN, rightN, [] { return 0; }) +
                              OpponentDriver::decideTurn(band, left, right, leftN, rightN, [] { return 1; }));
  // Each frame it keeps the side or turns it round by chance, so on average it steers this much.
  return chosen * (1.f - 2.f * float(me.reversePercent) / 100.f);
}

namespace {
// Half the size across and along the road of a box of half sizes hx (across) and hz (along its
// heading) turned by `yaw`.
struct Extent {
  float across, along;
};
Extent turned(float hx, float hz, float yaw) {
  float c = std::fabs(std::cos(yaw)), s = std::fabs(std::sin(yaw));
  return {c * hx + s * hz, s * hx + c * hz};
}
Extent larger(Extent a, Extent b) { return {std::max(a.across, b.across), std::max(a.along, b.along)}; }
}  // namespace

void Autopilot::predict(int steps) {
  size_t n = obstacles_.size();
  track_.resize(size_t(steps + 1) * n);
  motion_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Obstacle& o = obstacles_[i];
    track_[i] = {o.x, o.zMin, o.zMax, o.speed, o.halfWidth, o.yaw, o.loose && o.halfX > 0};
    motion_[i] = {o.lane, o.switchLane, o.switchIn, o.targetSpeed, o.sideSpeed, o.yaw, o.spin, false};
  }
  using Ahead = IACarController::Ahead;
  const float h = planStep;
  const float edge = lanes_.laneWidth() * 0.5f;
  for (int k = 1; k <= steps; ++k) {
    Place* was = track_.data() + size_t(k - 1) * n;
    Place* now = track_.data() + size_t(k) * n;
    float t = float(k) * h;
    for (size_t i = 0; i < n; ++i) {
      const Obstacle& o = obstacles_[i];
      Motion& m = motion_[i];
      Place p = was[i];
      float zc = (p.zMin + p.zMax) * 0.5f, along = (p.zMax - p.zMin) * 0.5f;
      if (m.rammed) {
        // Run into by the opponent: the opponent is stopped short, the vehicle is knocked
        // spinning where it stood and may end up turned any way.
        p.speed = 0;
        p.boxed = false;
        if (!o.opponent && o.halfX > 0) p.halfWidth = along = std::hypot(o.halfX, o.halfZ);
      } else if (o.traffic) {
        // By the rules it drives by: brakes while another vehicle is within its look-ahead
        // (the race opponent is not one it sees), stops short for a cow or crossing car near
        // its path, else eases back to its lane's speed.
        bool forward = o.targetSpeed >= 0;
        float reach = IACarController::lookAhead(forward);
        Ahead ahead = Ahead::clear;
        for (size_t j = 0; j < n && ahead != Ahead::crossing; ++j) {
          if (j == i || obstacles_[j].opponent) continue;
          const Place& q = was[j];
          float gap = forward ? q.zMin - p.zMax : p.zMin - q.zMax;
          if (gap <= -0.5f || gap >= reach) continue;
          float dx = std::fabs(q.x - p.x);
          if (obstacles_[j].crossing && dx < q.halfWidth + p.halfWidth + kCrossingReach) ahead = Ahead::crossing;
          else if (dx < q.halfWidth) ahead = Ahead::vehicle;
        }
        if (m.switchIn >= 0 && t > m.switchIn) {
          std::swap(m.lane, m.nextLane);
          m.switchIn = -1;
        }
        float goalX = lanes_.laneCenter(m.lane);
        // More than half-way into the new lane it takes that lane's speed.
        if (float dx = std::fabs(p.x - goalX); dx > 0.01f && dx < edge) m.target = IACarController::cruiseSpeed(m.lane, mode_);
        p.speed = IACarController::speedStep(p.speed, m.target, ahead, h);
        // A lane change into a lane taken beside it is called off.
        if (std::fabs(p.x - goalX) > 0.1f) {
          float len = p.zMax - p.zMin;
          for (size_t j = 0; j < n; ++j) {
            if (j == i || obstacles_[j].opponent) continue;
            const Place& q = was[j];
            if (std::fabs(q.x - goalX) < q.halfWidth && q.zMax > zc - IACarController::cSideCheckBehind * len &&
                q.zMin < zc + IACarController::cSideCheckAhead * len) {
              std::swap(m.lane, m.nextLane);
              goalX = lanes_.laneCenter(m.lane);
              break;
            }
          }
        }
        p.x = IACarController::laneChangeStep(p.x, goalX, h);
      } else if (o.opponent) {
        // It steers only round what is right ahead of it; otherwise its sideways speed dies
        // away as the drive model has it, between the outer lane centres.
        float input = m.rammed ? 0.f : opponentSteer(i, was[i]);
        m.vx = drive::limitSideways(drive::steer(m.vx, p.x, input, o.handling, h), o.handling);
        p.x += m.vx * h;
        // Where exactly it steers is partly chance: the further ahead, the wider the strip it
        // may be in.
        if (!m.rammed) p.halfWidth = o.halfWidth + 0.5f * opponentSway * t * t;
      } else if (o.loose) {
        float yaw = m.yaw;
        m.yaw += m.spin * h;
        m.spin *= o.spinKeep;
        m.vx *= o.keep;
        p.speed *= o.keep;
        p.x += m.vx * h;
        if (o.halfX > 0) {
          Extent e = larger(turned(o.halfX, o.halfZ, yaw), turned(o.halfX, o.halfZ, m.yaw));
          // Turning fast, it sweeps everything within its corners.
          p.boxed = std::fabs(m.yaw - yaw) < 0.05f;
          if (std::fabs(m.yaw - yaw) > 0.5f) e.across = e.along = std::hypot(o.halfX, o.halfZ);
          p.halfWidth = e.across;
          p.yaw = m.yaw;
          along = e.along;
        }
      } else {
        p.x += o.sideSpeed * h;
      }
      zc += p.speed * h;
      p.zMin = zc - along;
      p.zMax = zc + along;
      now[i] = p;
    }
    // The opponent runs into whatever it meets (it brakes only with a vehicle at its front
    // wheel), somewhere in the step it moved.
    for (size_t i = 0; i < n; ++i) {
      if (!obstacles_[i].opponent || motion_[i].rammed) continue;
      const Place& a = now[i];
      float from = std::min(a.zMin, was[i].zMin);
      for (size_t j = 0; j < n; ++j) {
        const Obstacle& o = obstacles_[j];
        if (j == i || o.crossing || o.hardOnly) continue;
        Place& q = now[j];
        // (By its forecast line: the strip it may stray into is for keeping clear of it.)
        if (std::fabs(q.x - a.x) >= q.halfWidth + obstacles_[i].halfWidth || q.zMax <= from || q.zMin >= a.zMax) continue;
        motion_[i].rammed = motion_[j].rammed = true;
        now[i].speed = 0;
        // Knocked spinning, it sweeps everything within its corners, from the start of the step.
        if (o.halfX <= 0) continue;
        float r = std::hypot(o.halfX, o.halfZ);
        for (Place* at : {&was[j], &q}) {
          float zc = (at->zMin + at->zMax) * 0.5f;
          at->boxed = false;
          at->halfWidth = r;
          at->zMin = zc - r;
          at->zMax = zc + r;
        }
      }
    }
  }
}

void Autopilot::shortlist(const Rider& now, float decel, int steps) {
  size_t n = obstacles_.size();
  nearFrom_.assign(size_t(steps) + 2, 0);
  near_.clear();
  const float h = planStep;
  for (int k = 1; k <= steps; ++k) {
    nearFrom_[size_t(k)] = near_.size();
    // Whatever a plan does, its front is between full braking and full throttle by now; the
    // widest margin ahead is an oncoming vehicle's.
    float t = float(k) * h;
    float stop = now.speed / decel;
    float slowest = t < stop ? now.speed * t - 0.5f * decel * t * t : now.speed * stop * 0.5f;
    float fastest = now.speed * t + 0.5f * accel_ * t * (t + h);
    float top = now.speed + accel_ * t;
    // (A touch counts from the start of the step: a step further back.)
    float lo = now.front + slowest - decel * h * t - kRiderLength - 1.f - top * h;
    float hi = now.front + fastest + keepGap + std::max(headway, oncomingSeconds) * (top + 30.f);
    const Place* at = track_.data() + size_t(k) * n;
    const Place* was = at - n;
    const float margin = std::max(kTouchMargin, clearance_);
    for (size_t i = 0; i < n; ++i)
      if (at[i].zMax >= lo && at[i].zMin <= hi)
        near_.push_back({at[i].x, was[i].x, (at[i].halfWidth + kRiderHalfWidth) + margin, uint32_t(i)});
  }
  nearFrom_[size_t(steps) + 1] = near_.size();
}

namespace {
// Narrows [lo, hi] (parts of a step, 0 to 1) to where a0 + (a1 - a0) t < c.
void narrowBelow(float a0, float a1, float c, float& lo, float& hi) {
  float d = a1 - a0;
  if (std::fabs(d) < 1e-6f) {
    if (a0 >= c) lo = 1, hi = 0;
    return;
  }
  float t = (c - a0) / d;
  if (d > 0) hi = std::min(hi, t);
  else lo = std::max(lo, t);
}
}  // namespace

bool Autopilot::passedThrough(const Rider& r, const Rider& last, const Place& q, const Place& was, float width,
                              float behind) const {
  // Not past it at the start of the step, past it at the end: were the two closer than `width`
  // across while alongside in between? (Fast, the motorcycle covers more in a step than a
  // vehicle standing across the road is deep.)
  float lo = 0, hi = 1;
  narrowBelow(was.zMin - last.front, q.zMin - r.front, kTouchMargin, lo, hi);
  narrowBelow(last.front - kRiderLength - was.zMax - behind, r.front - kRiderLength - q.zMax - behind, 0, lo, hi);
  narrowBelow(was.x - last.x, q.x - r.x, width, lo, hi);
  narrowBelow(last.x - was.x, r.x - q.x, width, lo, hi);
  return lo < hi;
}

bool Autopilot::overlapsTurnedBox(const Rider& r, const Place& q, const Obstacle& o) const {
  // The motorcycle's box (with the touch margins) against the body's own box, on the four axes
  // that can separate them.
  float a = kRiderHalfWidth + kTouchMargin;
  float b = (kRiderLength + 1.f + kTouchMargin) * 0.5f;
  float rz = r.front - kRiderLength - 1.f + b;
  float dx = q.x - r.x, dz = (q.zMin + q.zMax) * 0.5f - rz;
  float c = std::cos(q.yaw), s = std::sin(q.yaw), ac = std::fabs(c), as = std::fabs(s);
  if (std::fabs(dx) >= a + ac * o.halfX + as * o.halfZ) return false;
  if (std::fabs(dz) >= b + as * o.halfX + ac * o.halfZ) return false;
  // Its own across (c, -s) and along (s, c) axes.
  if (std::fabs(dx * c - dz * s) >= o.halfX + a * ac + b * as) return false;
  if (std::fabs(dx * s + dz * c) >= o.halfZ + a * as + b * ac) return false;
  return true;
}

Autopilot::Touch Autopilot::touch(const Rider& r, const Rider& last, int k) const {
  const Place* at = track_.data() + size_t(k) * obstacles_.size();
  const Place* was = at - obstacles_.size();
  Touch worst;
  for (size_t j = nearFrom_[size_t(k)]; j < nearFrom_[size_t(k) + 1]; ++j) {
    const Near& near = near_[j];
    // Out to the same side beyond every margin at both ends of the step: neither a touch nor a
    // squeeze, whatever else (most of what is near is in another lane).
    {
      float across = near.x - r.x, acrossWas = near.wasX - last.x;
      if ((across >= near.reach && acrossWas >= near.reach) || (-across >= near.reach && -acrossWas >= near.reach))
        continue;
    }
    size_t i = near.index;
    const Place& q = at[i];
    float dx = std::fabs(q.x - r.x), ahead = q.zMin - r.front;
    float closing = std::max(r.speed - q.speed, 0.f);
    bool alongside = r.front - kRiderLength < q.zMax + 1.f;
    // Behind the motorcycle's tail, traffic or a wreck slower than it cannot close in: there the
    // touch margin is the same as beside and ahead. (The race opponent rides at full throttle.)
    const Obstacle& o = obstacles_[i];
    float behind = o.opponent || q.speed >= r.speed ? 1.f : kTouchMargin;
    bool beside = r.front - kRiderLength < q.zMax + behind;
    float bodies = q.halfWidth + kRiderHalfWidth;
    bool real;
    if (!beside) {
      // (Within the margins already, only closer than now counts, as below.)
      float width = bodies + kTouchMargin;
      if (o.close) width = std::min(width, o.closeDx - 0.05f);
      // (Past it at the start of the step too, there is nothing between to look at.)
      real = last.front - kRiderLength < was[i].zMax + behind && passedThrough(r, last, q, was[i], width, behind);
    } else if (o.close) {
      // Within the margins already: only getting closer than now is a touch, or every plan
      // (pulling away too) would look as bad.
      real = (dx < bodies + kTouchMargin && dx < o.closeDx - 0.05f) ||
             (dx < bodies && ahead < std::min(o.closeAhead - 0.1f, kTouchMargin));
    } else {
      real = dx < bodies + kTouchMargin && ahead < kTouchMargin;
      // A wreck standing at an angle fills only part of its outline: a gap beside it counts.
      if (real && q.boxed) real = overlapsTurnedBox(r, q, o);
    }
    if (real) {
      // The opponent pushes the two motorcycles apart; anything else throws the rider.
      if (!o.opponent) return {2, closing, 0, 0};
      worst.push = r.x < q.x ? -1 : 1;
      continue;
    }
    if (o.close || !alongside) continue;
    // Head on, the margin ahead is a fraction of a second of closing, and costs far more.
    bool headOn = q.speed < 0;
    float gap = keepGap + (headOn ? oncomingSeconds : headway) * closing;
    if (dx < bodies + clearance_ && ahead < gap) {
      worst.level = 1;
      worst.closing = closing;
      worst.cost = std::max(worst.cost, headOn ? headOnCost : squeezeCost);
    }
  }
  return worst;
}

void Autopilot::steerStep(Rider& r, float laneX, float handling) const {
  const float h = planStep;
  float input = steerInput(r.x, r.vx, laneX, lanes_);
  r.vx = drive::limitSideways(drive::steer(r.vx, r.x, input, handling, h), handling);
  if (r.pushLeft > 0) {
    // Pushed apart from the opponent: every frame of the push adds its unit of sideways speed
    // on top of the limit.
    float limit = drive::sideLimit(handling) + 1.f;
    r.vx = std::clamp(r.vx + float(r.push) * h / frameDt_, -limit, limit);
    r.pushLeft -= h;
  }
  r.x += r.vx * h;
}

void Autopilot::speedStep(Rider& r, float vertical, float decel) const {
  const float h = planStep;
  if (vertical > 0) r.speed = std::max(r.speed, std::min(r.speed + accel_ * h, topSpeed_));
  else if (vertical < 0) r.speed = std::max(r.speed - decel * h, 0.f);
  r.front += r.speed * h;
}

float Autopilot::progressOf(Rider r, int profileIndex, float decel) const {
  const float start = r.front;
  const float h = planStep;
  const Profile& profile = kProfiles[profileIndex];
  for (int k = 1, steps = planSteps(); k <= steps; ++k) {
    float t = float(k) * h;
    speedStep(r, t - h < profile.switchAt ? profile.first : profile.then, decel);
  }
  return r.front - start;
}

float Autopilot::steerPath(Rider r, int from, float firstX, float thenX, float switchAt, float handling,
                           float ownSide, Lateral* path, float oncoming, float* sums) const {
  const float h = planStep;
  float laneX = firstX;
  for (int k = from + 1, steps = planSteps(); k <= steps; ++k) {
    float t = float(k) * h;
    if (t - h >= switchAt) laneX = thenX;
    steerStep(r, laneX, handling);
    path[k - 1] = {r.x, r.vx};
    if (r.x < ownSide) oncoming += h;
    if (sums) sums[k - 1] = oncoming;
  }
  return oncoming;
}

Autopilot::Outcome Autopilot::play(const Rider& start, const Plan& plan, float handling, float decel, float ownSide,
                                   const Lateral* path, const Played* from, int fromStep, Played& rec) const {
  Outcome out;
  Rider r = start;
  const float h = planStep;
  const Profile& profile = kProfiles[plan.profile];
  int steps = planSteps();
  int first = 1;
  int mark = 0;
  if (from) {
    // The same as `from` up to fromStep: touched by then, it comes to the same.
    if (from->endStep <= fromStep) {
      rec = *from;
      return from->outcome;
    }
    while (mark < splitCount_ && splits_[mark] <= fromStep) {
      rec.marks[mark] = from->marks[mark];
      ++mark;
    }
    // (Carried on from the last of its marks within the shared steps.)
    if (mark > 0) {
      const Mark& m = from->marks[mark - 1];
      r = m.r;
      out.oncoming = m.oncoming;
      out.squeezed = m.squeezed;
      out.pushed = m.pushed;
      first = splits_[mark - 1] + 1;
    }
  }
  float laneX = plan.first;
  for (int k = first; k <= steps; ++k) {
    float t = float(k) * h;
    if (t - h >= plan.switchAt) laneX = plan.then;
    const Rider last = r;
    if (path) {
      r.x = path[k - 1].x;
      r.vx = path[k - 1].vx;
    } else {
      steerStep(r, laneX, handling);
    }
    speedStep(r, t - h < profile.switchAt ? profile.first : profile.then, decel);
    if (r.x < ownSide) out.oncoming += h;
    Touch touched = touch(r, last, k);
    if (touched.level == 2) {
      out.safe = false;
      out.hitAt = t;
      out.hitSpeed = touched.closing;
      out.progress = r.front - start.front;
      rec.endStep = k;
      rec.outcome = out;
      return out;
    }
    if (touched.level == 1) out.squeezed += h * touched.cost;
    if (touched.push != 0 && r.pushLeft <= 0) {
      out.pushed = true;
      r.push = touched.push;
      r.pushLeft = drive::cPushWindow;
    }
    if (mark < splitCount_ && splits_[mark] == k) rec.marks[mark++] = {r, out.oncoming, out.squeezed, out.pushed};
  }
  rec.endStep = steps + 1;
  out.progress = r.front - start.front;
  // Where the plan ends, the motorcycle must still be able to brake behind what is ahead in its
  // strip, or to pull out of an oncoming vehicle's way in time.
  float end = float(steps) * h;
  float halfW = kRiderHalfWidth + clearance_;
  for (size_t i = 0; i < obstacles_.size(); ++i) {
    const Place& q = placeAt(steps, i);
    if (std::fabs(q.x - r.x) >= q.halfWidth + halfW) continue;
    float free = q.zMin - r.front;
    if (free < 0) continue;
    float closing = r.speed - q.speed;
    if (closing <= 0) continue;
    float need = q.speed < 0 ? closing * escapeSeconds : closing * closing / (2.f * decel);
    if (free < need + keepGap) {
      out.safe = false;
      out.hitAt = end + std::min(free / closing, horizon);
      out.hitSpeed = closing;
      break;
    }
  }
  rec.outcome = out;
  return out;
}

void Autopilot::planShape() {
  const int steps = planSteps();
  if (steps == shapeSteps_ && planStep == shapeStep_) return;
  shapeSteps_ = steps;
  shapeStep_ = planStep;
  const float h = planStep;
  // (Step k is played with the inputs of time k * h - h, as play() has it.)
  auto lead = [&](float switchAt) {
    int k = 0;
    while (k < steps && float(k + 1) * h - h < switchAt) ++k;
    return k;
  };
  splitCount_ = 0;
  auto split = [&](int k) {
    if (k <= 0 || k >= steps || splitCount_ == kMaxSplits) return;
    if (std::find(splits_, splits_ + splitCount_, k) == splits_ + splitCount_) splits_[splitCount_++] = k;
  };
  for (const Profile& p : kProfiles) split(lead(p.switchAt));
  for (int i = 0; i < 2; ++i) split(laneSteps_[i] = lead(kSwitchTimes[i]));
  std::sort(splits_, splits_ + splitCount_);
  for (int a = 0; a < kProfileCount; ++a)
    for (int b = 0; b < kProfileCount; ++b) {
      const Profile &pa = kProfiles[a], &pb = kProfiles[b];
      int k = 0;
      for (; k < steps; ++k) {
        float t = float(k + 1) * h;
        float va = t - h < pa.switchAt ? pa.first : pa.then, vb = t - h < pb.switchAt ? pb.first : pb.then;
        if (va != vb) break;
      }
      sharedSteps_[a][b] = k;
    }
  for (int kind = 0; kind < 3; ++kind)
    for (int a = 0; a < kProfileCount; ++a) {
      Relative* list = relatives_[kind][a];
      int& count = relativeCount_[kind][a];
      count = 0;
      for (int b = 0; b < kProfileCount; ++b) {
        if (b != a && sharedSteps_[a][b] > 0) list[count++] = {true, b, sharedSteps_[a][b]};
        if (kind > 0 && std::min(sharedSteps_[a][b], laneSteps_[kind - 1]) > 0)
          list[count++] = {false, b, std::min(sharedSteps_[a][b], laneSteps_[kind - 1])};
      }
      std::stable_sort(list, list + count, [](const Relative& x, const Relative& y) { return x.steps > y.steps; });
    }
}

void Autopilot::drive(CarController& car) {
  drive::Inputer& in = car.inputer;
  in.vertical = 1;
  in.horizontal = 0;
  in.nitro = false;

  RunLink* game = car._game.get();
  lanes_ = LaneGeometry::of(car.world(), game);
  const int n = lanes_.laneCount;
  const float w = lanes_.roadWidth, laneW = lanes_.laneWidth();
  bool riding = true;
  if (game) {
    eGameState state = game->getGameState();
    // Not yet on: hold still.
    if (state == eGameState::begin) {
      in.vertical = -1;
      lastSpeed_ = -1;
      return;
    }
    // Once the run is over the motorcycle only lifts off, but it still steers clear: it rolls on
    // (the brake bites only in play).
    riding = state == eGameState::play;
  }
  Vec3 p = car.transform().position();
  Rigidbody* rb = car.body();
  Vec3 v = rb ? rb->velocity() : Vec3{};
  float speed = std::max(v.z, 0.f);
  float decel = riding ? std::max(brakeDecel(car) * brakeShare, 1.f) : 1.f;
  float dt = engine().time().deltaTime;

  // Learn what full throttle gives at this speed (it falls off towards the top speed).
  if (lastFull_ && lastSpeed_ >= 0 && dt > 0) {
    float a = (speed - lastSpeed_) / dt;
    accel_ = std::clamp(accel_ + (a - accel_) * std::min(dt * 2.f, 1.f), 0.f, 30.f);
  }

  // In a two-way run the lanes left of the middle come the other way.
  float ownSide = Configuration::Instance().getGameMode() == eGameMode::TwoWay ? w * 0.5f : 0.f;
  int here = std::clamp(int(p.x / laneW), 0, n - 1);
  if (target_ < 0 || target_ >= n) target_ = here;

  // Slow, it may squeeze through narrower gaps.
  clearance_ = std::clamp(clearance * speed / 70.f, std::min(minClearance, clearance), clearance);
  float range = std::max(minLook, speed * horizon + speed * speed / (2.f * decel) + 30.f);
  mode_ = Configuration::Instance().getGameMode();
  // (The controller knows the other motorcycle of a race.)
  const CarController* opponent = mode_ == eGameMode::Race || mode_ == eGameMode::RaceT ? car._oponentCar.get() : nullptr;
  range = std::min(range, 600.f);
  // Near the race opponent it rides no faster than opponentSpeed: which vehicle the opponent
  // runs into, and where the wreck then spins, shows only a moment before, and at that speed
  // there is still time to brake or steer clear.
  topSpeed_ = 1e9f;
  bool opponentClose = false;
  if (const Rigidbody* orb = opponent ? opponent->body() : nullptr) {
    float c = orb->position().z - p.z;
    if (c < opponentAhead && c > -opponentBehind) topSpeed_ = opponentSpeed, opponentClose = true;
  }
  // (A push under way carries on into every plan.)
  int push = car._choquePlayerIA;
  Rider now{p.x, v.x, p.z + 1.f, speed, push, push != 0 ? drive::cPushWindow - car.timerChoque : 0.f};
  frameDt_ = std::max(dt, 1.f / 240.f);
  float handlingForce = car.handling.handlingForce();
  auto centre = [&](int lane) { return lanes_.laneCenter(lane + 1); };
  planShape();

  // Between searches, the chosen plan played again from here against the world as it now is.
  // (Lifting or braking, it searches every frame, to open the throttle again as soon as it can;
  // with oncoming traffic, which closes twice as fast, always.)
  bool resurveyed = riding && ownSide <= 0 && chosen_.safe && kProfiles[chosen_.profile].first > 0 && chosen_.first < n &&
                    chosen_.then < n && sinceSearch_ + 1 < searchEvery && !opponentClose && now.pushLeft <= 0 &&
                    resurvey(p, speed, range, opponent);
  if (resurveyed && asForeseen(dt)) {
    predict(planSteps());
    shortlist(now, decel, planSteps());
    const Chosen& c = chosen_;
    Plan plan{centre(c.first), centre(c.then), c.first == c.then ? 1e9f : kSwitchTimes[c.switchIndex], c.profile};
    Played scratch;
    Outcome o = play(now, plan, handlingForce, decel, ownSide, nullptr, nullptr, 0, scratch);
    if (o.safe && !o.pushed && o.squeezed <= c.squeezed) {
      ++sinceSearch_;
      ride(car, c.first, kProfiles[c.profile].first, speed, dt, riding);
      return;
    }
  }
  ++searches_;
  sinceSearch_ = 0;
  chosen_ = {};
  // (The survey compares with the last frame's obstacles, not with this frame's second look.)
  if (resurveyed) obstacles_.swap(lastObstacles_);
  survey(p, range, opponent);
  predict(planSteps());
  foresee();
  shortlist(now, decel, planSteps());
  float bestScore = 0;
  int bestLane = target_;
  float bestInput = -1;
  bool found = false, bestSafe = false;
  bool openRoad = false;  // some lane takes full throttle all the way, with room to spare
  // With nothing to push the motorcycle (no race opponent, no push under way) a plan's way of
  // steering and its speed plan play out apart: a safe plan scores at most its speed plan's
  // road plus its steering's oncoming bonus, less its lane costs. A plan whose most cannot beat
  // the best safe plan so far is not played: the choice is the same, for less.
  bool bounded = now.pushLeft <= 0 &&
                 std::none_of(obstacles_.begin(), obstacles_.end(), [](const Obstacle& o) { return o.opponent; });
  float progress[kProfileCount];
  if (bounded)
    for (int i = 0; i < kProfileCount; ++i) progress[i] = progressOf(now, i, decel);
  // The oncoming time of the way of steering now being tried, worked out when first needed;
  // until then, at most the whole plan.
  float oncoming = 0;
  bool oncomingKnown = false;
  float allPlan = 0;  // (summed as play() sums it)
  for (int k = 0; k < planSteps(); ++k) allPlan += planStep;
  // A plan's record: by its lanes (one lane, or two and the switch time), then its speed plan.
  ++planning_;
  played_.resize(size_t(n * (1 + 2 * n) * kProfileCount));
  playedIn_.resize(played_.size());
  auto slot = [&](int first, int then, int switchIndex, int profile) {
    int lanes = first == then ? first : n + (first * n + then) * 2 + switchIndex;
    return size_t(lanes * kProfileCount + profile);
  };
  // The way of steering a plan's lanes take, unpushed, in path_ (or a lane's own) and its
  // oncoming seconds.
  const int steps = planSteps();
  const Lateral* steering = nullptr;
  lanePaths_.resize(size_t(n * steps));
  laneOncoming_.resize(size_t(n * steps));
  laneStamp_.resize(size_t(n));
  path_.resize(size_t(steps));
  auto steer = [&](int first, int then, int switchIndex) {
    Lateral* lane = lanePaths_.data() + first * steps;
    float* sums = laneOncoming_.data() + first * steps;
    if (laneStamp_[size_t(first)] != planning_) {
      steerPath(now, 0, centre(first), centre(first), 1e9f, handlingForce, ownSide, lane, 0.f, sums);
      laneStamp_[size_t(first)] = planning_;
    }
    if (first == then) {
      steering = lane;
      return sums[steps - 1];
    }
    // (Heading for the first lane until the switch, as the lane's own way.)
    int k = laneSteps_[switchIndex];
    std::copy(lane, lane + k, path_.begin());
    Rider r = now;
    if (k > 0) r.x = lane[k - 1].x, r.vx = lane[k - 1].vx;
    steering = path_.data();
    return steerPath(r, k, centre(first), centre(then), kSwitchTimes[switchIndex], handlingForce, ownSide,
                     path_.data(), k > 0 ? sums[k - 1] : 0.f, nullptr);
  };
  auto consider = [&](int first, int then, int switchIndex, int profile) {
    if (!riding && kProfiles[profile].first > -1) return;
    const float switchAt = first == then ? 1e9f : kSwitchTimes[switchIndex];
    // (Full throttle is played until some lane shows the road open.)
    if (bounded && bestSafe && (profile != 0 || openRoad)) {
      auto most = [&](float inOncoming) {
        float m = progress[profile] + oncomingBonus * inOncoming -
                  laneCost * float(std::abs(first - here) + std::abs(then - first));
        if (first == target_ && then == target_) m += keepLaneBonus;
        return m;
      };
      if (oncomingBonus >= 0 && most(allPlan) <= bestScore) return;
      if (!oncomingKnown) {
        oncoming = steer(first, then, switchIndex);
        oncomingKnown = true;
      }
      if (most(oncoming) <= bestScore) return;
    }
    // The played plan that starts the same way for the most steps: one with the same lanes and
    // another speed plan, or (heading for two lanes) the one that stays in the first lane.
    const Played* from = nullptr;
    int shared = 0;
    const int kind = first == then ? 0 : 1 + switchIndex;
    for (int i = 0; i < relativeCount_[kind][profile]; ++i) {
      const Relative& r = relatives_[kind][profile][i];
      size_t at = r.sameLanes ? slot(first, then, switchIndex, r.profile) : slot(first, first, 0, r.profile);
      if (playedIn_[at] == planning_) {
        from = &played_[at];
        shared = r.steps;
        break;
      }
    }
    // (Unpushed, every speed plan steers the same way: worked out once for them all, when a
    // plan first needs it.)
    if (bounded && !oncomingKnown && !(from && from->endStep <= shared)) {
      oncoming = steer(first, then, switchIndex);
      oncomingKnown = true;
    }
    const size_t at = slot(first, then, switchIndex, profile);
    Played& rec = played_[at];
    Plan plan{centre(first), centre(then), switchAt, profile};
    Outcome o = play(now, plan, handlingForce, decel, ownSide, bounded ? steering : nullptr, from, shared, rec);
    playedIn_[at] = planning_;
    if (o.safe && o.squeezed == 0 && profile == 0) openRoad = true;
    float s;
    if (o.safe) {
      s = o.progress - o.squeezed + oncomingBonus * o.oncoming -
          laneCost * float(std::abs(first - here) + std::abs(then - first));
      // (Touching the opponent throws no one off, but the push takes the steering away.)
      if (o.pushed) s -= pushCost;
      // (Not for putting a change off: the sooner the way round, the more room is left.)
      if (first == target_ && then == target_) s += keepLaneBonus;
    } else {
      // No safe plan: touch as late and as gently as possible.
      // (Swerving that does not help is no better than holding the line.)
      s = kUnsafe + 1000.f * o.hitAt - 10.f * o.hitSpeed + 0.1f * o.progress - 0.01f * o.squeezed -
          float(std::abs(first - target_) + std::abs(then - first));
    }
    if (!found || s > bestScore) {
      found = true;
      bestSafe = o.safe;
      bestScore = s;
      bestLane = first;
      bestInput = kProfiles[profile].first;
      chosen_ = {first, then, switchIndex, profile, o.safe, o.squeezed};
    }
  };
  // Head for one lane with every speed plan; or for one lane first and another after a while
  // (round a vehicle, then out of the way of the next) with the main ones.
  for (int lane = 0; lane < n; ++lane) {
    oncomingKnown = false;
    for (int profile = 0; profile < kProfileCount; ++profile) consider(lane, lane, 0, profile);
  }
  // (On an open road no way round can do better than full throttle in the clear lane.)
  for (int first = 0; first < n && !openRoad; ++first)
    for (int then = 0; then < n; ++then) {
      if (then == first) continue;
      for (int switchIndex = 0; switchIndex < 2; ++switchIndex) {
        oncomingKnown = false;
        for (int profile : kTwoLaneProfiles) consider(first, then, switchIndex, profile);
      }
    }
  ride(car, bestLane, bestInput, speed, dt, riding);
}

void Autopilot::ride(CarController& car, int lane, float input, float speed, float dt, bool riding) {
  drive::Inputer& in = car.inputer;
  Vec3 p = car.transform().position();
  Rigidbody* rb = car.body();
  Vec3 v = rb ? rb->velocity() : Vec3{};
  target_ = lane;
  // (Once the run is over only the braked plan was tried.)
  in.vertical = input;
  // At the speed limit full throttle means holding the speed; well over it, braking down to it.
  if (speed > topSpeed_ + overSpeed) in.vertical = -1;
  else if (in.vertical > 0 && speed >= topSpeed_) in.vertical = 0;
  in.horizontal = steerInput(p.x, v.x, lanes_.laneCenter(target_ + 1), lanes_);

  // Stopped behind a road closed by wrecks: nudge through at walking pace (a soft hit) rather
  // than wait for good.
  if (speed > stuckSpeed * 2.f) stuck_ = 0;
  else if (speed < stuckSpeed && in.vertical < 1) stuck_ += dt;
  // (Never into a standing road block: any touch with it throws the rider.)
  bool blockAhead = false;
  for (const Obstacle& o : obstacles_)
    if (o.hardOnly && o.zMin < p.z + 10.f && std::fabs(o.x - p.x) < o.halfWidth + 2.f) blockAhead = true;
  if (riding && !blockAhead && stuck_ > stuckSeconds) in.vertical = 1;
  lastFull_ = in.vertical > 0;
  lastSpeed_ = speed;
}

SK_REGISTER_COMPONENT(Autopilot)

}  // namespace sk
