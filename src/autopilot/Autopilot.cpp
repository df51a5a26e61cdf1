#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "core/Names.h"
#include "motorcycle/ConfigCar.h"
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
  IACarController* traffic = nullptr;    // a driving traffic vehicle
  IaCarBlockController* block = nullptr;  // the road block it is part of
  bool crossing = false;                  // a cow or a crossing car, which traffic stops for
  bool obstacle = false;                  // anything the motorcycle must not ride into
};

Sighting sight(Collider& c) {
  Sighting s;
  if (c.isTrigger) return s;
  GameObject& owner = bodyObject(c);
  GameObject& root = c.transform().root()->gameObject();
  if (root.compareTag(tags::kIACarBlock)) s.block = root.getComponent<IaCarBlockController>();
  if (auto* traffic = owner.getComponent<IACarController>(); traffic && traffic->getIsActive() && !traffic->getCollision())
    s.traffic = traffic;
  s.crossing = owner.compareTag(tags::kCow) || owner.name == names::kTransversalCar;
  s.obstacle = owner.compareTag(tags::kIACar) || s.crossing || root.compareTag(tags::kIACarBlock);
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
      .field("stuckSpeed", &Autopilot::stuckSpeed)
      .field("stuckSeconds", &Autopilot::stuckSeconds);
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
  goals_.reserve(kObstacles);
  hits_.reserve(2 * kObstacles);
  track_.reserve((steps + 1) * kObstacles);
  near_.reserve((steps + 1) * kObstacles);
  nearFrom_.reserve(steps + 2);
}

void Autopilot::survey(Vec3 p, float range) {
  obstacles_.swap(lastObstacles_);
  obstacles_.clear();
  float dt = engine().time().deltaTime;
  float roadW = lanes_.roadWidth;
  // One sphere as wide as the road swept from just behind the motorcycle.
  float r = roadW * 0.5f + 1.f;
  Physics::sphereCastAll(Ray{{roadW * 0.5f, 0.5f, p.z - 6.f - r}, Vec3::forward()}, r, hits_, range + 6.f + r);
  for (const RaycastHit& h : hits_) {
    if (!h.collider) continue;
    Sighting seen = sight(*h.collider);
    if (!seen.obstacle) continue;
    Bounds b = h.collider->bounds();
    if (b.max.z < p.z - kRiderLength - 3.f) continue;
    Obstacle o;
    o.collider = h.collider;
    o.x = (b.min.x + b.max.x) * 0.5f;
    o.halfWidth = (b.max.x - b.min.x) * 0.5f;
    o.zMin = b.min.z;
    o.zMax = b.max.z;
    o.speed = forwardSpeed(*h.collider, seen);
    o.hardOnly = seen.block && seen.block->IsStaticBlock();
    o.crossing = seen.crossing;
    // Traffic in a lane of its own (not riding in a block) changes lanes by its rules; anything
    // else keeps moving across as it was seen to.
    if (int lane = seen.traffic ? seen.traffic->getNumeroCarril() : 0; lane >= 1) {
      o.traffic = true;
      o.targetSpeed = alongRoad(*seen.traffic, seen.traffic->getTargetVelocity());
      o.targetX = seen.traffic->_targetPosX;
      o.switchIn = seen.traffic->secondsToLaneChange();
      o.switchX = lanes_.laneCenter(IACarController::pairedLane(lane));
    } else if (dt > 0) {
      for (const Obstacle& was : lastObstacles_)
        if (was.collider == h.collider) o.sideSpeed = std::clamp((o.x - was.x) / dt, -10.f, 10.f);
    }
    float zNow = p.z + 1.f;
    o.close = !o.hardOnly && std::fabs(o.x - p.x) < o.halfWidth + kRiderHalfWidth + clearance_ &&
              zNow > o.zMin - keepGap && zNow - kRiderLength < o.zMax + 1.f;
    o.closeDx = std::fabs(o.x - p.x);
    o.closeAhead = o.zMin - zNow;
    obstacles_.push_back(o);
  }
}

void Autopilot::predict(int steps) {
  size_t n = obstacles_.size();
  track_.resize(size_t(steps + 1) * n);
  for (size_t i = 0; i < n; ++i) {
    const Obstacle& o = obstacles_[i];
    track_[i] = {o.x, o.zMin, o.zMax, o.speed};
  }
  const float h = planStep;
  const float lateral = IACarController::cLaneChangeSpeed * h;
  // Where each vehicle is heading across, and where it heads after its next switch.
  goals_.resize(n);
  for (size_t i = 0; i < n; ++i) goals_[i] = {obstacles_[i].targetX, obstacles_[i].switchX, obstacles_[i].switchIn};
  for (int k = 1; k <= steps; ++k) {
    const Place* was = track_.data() + size_t(k - 1) * n;
    Place* now = track_.data() + size_t(k) * n;
    float t = float(k) * h;
    for (size_t i = 0; i < n; ++i) {
      const Obstacle& o = obstacles_[i];
      Place p = was[i];
      if (o.traffic) {
        // Brakes hard while another vehicle is within its look ahead, else eases back to its
        // lane speed.
        bool forward = o.targetSpeed >= 0;
        float reach = forward ? 30.f : 60.f;
        bool blocked = false, stops = false;
        for (size_t j = 0; j < n && !stops; ++j) {
          if (j == i) continue;
          const Place& q = was[j];
          float gap = forward ? q.zMin - p.zMax : p.zMin - q.zMax;
          if (gap <= -0.5f || gap >= reach) continue;
          float dx = std::fabs(q.x - p.x);
          // A cow or crossing car near its path stops it short; a vehicle ahead slows it.
          if (obstacles_[j].crossing && dx < obstacles_[j].halfWidth + o.halfWidth + kCrossingReach) stops = true;
          else if (dx < obstacles_[j].halfWidth) blocked = true;
        }
        if (stops) p.speed *= std::max(0.f, 1.f - 20.f * h);
        else if (blocked) p.speed *= std::max(0.f, 1.f - 2.f * h);
        else p.speed += (o.targetSpeed - p.speed) * h;
        Goal& g = goals_[i];
        if (g.switchIn >= 0 && t > g.switchIn) {
          std::swap(g.now, g.next);
          g.switchIn = -1;
        }
        // A lane change into a lane taken beside it is called off.
        if (std::fabs(p.x - g.now) > 0.1f) {
          float len = p.zMax - p.zMin, zc = (p.zMin + p.zMax) * 0.5f;
          for (size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const Place& q = was[j];
            if (std::fabs(q.x - g.now) < obstacles_[j].halfWidth && q.zMax > zc - 0.6f * len && q.zMin < zc + 0.9f * len) {
              std::swap(g.now, g.next);
              break;
            }
          }
        }
        p.x = moveTowards(p.x, g.now, lateral);
      } else {
        p.x += o.sideSpeed * h;
      }
      p.zMin += p.speed * h;
      p.zMax += p.speed * h;
      now[i] = p;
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
    float lo = now.front + slowest - decel * h * t - kRiderLength - 1.f;
    float hi = now.front + fastest + keepGap + std::max(headway, oncomingSeconds) * (top + 30.f);
    const Place* at = track_.data() + size_t(k) * n;
    for (size_t i = 0; i < n; ++i)
      if (at[i].zMax >= lo && at[i].zMin <= hi) near_.push_back(uint16_t(i));
  }
  nearFrom_[size_t(steps) + 1] = near_.size();
}

Autopilot::Touch Autopilot::touch(const Rider& r, int k) const {
  const Place* at = track_.data() + size_t(k) * obstacles_.size();
  Touch worst;
  for (size_t j = nearFrom_[size_t(k)]; j < nearFrom_[size_t(k) + 1]; ++j) {
    size_t i = near_[j];
    const Obstacle& o = obstacles_[i];
    const Place& q = at[i];
    float dx = std::fabs(q.x - r.x), ahead = q.zMin - r.front;
    float closing = std::max(r.speed - q.speed, 0.f);
    bool alongside = r.front - kRiderLength < q.zMax + 1.f;
    if (!alongside) continue;
    float bodies = o.halfWidth + kRiderHalfWidth;
    bool real;
    if (o.close) {
      // Within the margins already: only getting closer than now is a touch, or every plan
      // (pulling away too) would look as bad.
      real = (dx < bodies + kTouchMargin && dx < o.closeDx - 0.05f) ||
             (dx < bodies && ahead < std::min(o.closeAhead - 0.1f, kTouchMargin));
    } else {
      real = dx < bodies + kTouchMargin && ahead < kTouchMargin;
    }
    if (real) return {2, closing, 0};
    if (o.close) continue;
    // Head on, the margin ahead is a fraction of a second of closing, and costs far more.
    bool headOn = q.speed < 0;
    float gap = keepGap + (headOn ? oncomingSeconds : headway) * closing;
    if (dx < bodies + clearance_ && ahead < gap) worst = {1, closing, std::max(worst.cost, headOn ? headOnCost : squeezeCost)};
  }
  return worst;
}

Autopilot::Outcome Autopilot::play(Rider r, const Plan& plan, float handling, float decel, float ownSide) const {
  Outcome out;
  const float start = r.front;
  const float h = planStep;
  const Profile& profile = kProfiles[plan.profile];
  int steps = planSteps();
  float laneX = plan.first;
  for (int k = 1; k <= steps; ++k) {
    float t = float(k) * h;
    if (t - h >= plan.switchAt) laneX = plan.then;
    float input = steerInput(r.x, r.vx, laneX, lanes_);
    r.vx = drive::limitSideways(drive::steer(r.vx, r.x, input, handling, h), handling);
    r.x += r.vx * h;
    float vertical = t - h < profile.switchAt ? profile.first : profile.then;
    if (vertical > 0) r.speed += accel_ * h;
    else if (vertical < 0) r.speed = std::max(r.speed - decel * h, 0.f);
    r.front += r.speed * h;
    if (r.x < ownSide) out.oncoming += h;
    Touch touched = touch(r, k);
    if (touched.level == 2) {
      out.safe = false;
      out.hitAt = t;
      out.hitSpeed = touched.closing;
      out.progress = r.front - start;
      return out;
    }
    if (touched.level == 1) out.squeezed += h * touched.cost;
  }
  out.progress = r.front - start;
  // Where the plan ends, the motorcycle must still be able to brake behind what is ahead in its
  // strip, or to pull out of an oncoming vehicle's way in time.
  float end = float(steps) * h;
  float halfW = kRiderHalfWidth + clearance_;
  for (size_t i = 0; i < obstacles_.size(); ++i) {
    const Place& q = placeAt(steps, i);
    if (std::fabs(q.x - r.x) >= obstacles_[i].halfWidth + halfW) continue;
    float free = q.zMin - r.front;
    if (free < 0) continue;
    float closing = r.speed - q.speed;
    if (closing <= 0) continue;
    float need = q.speed < 0 ? closing * escapeSeconds : closing * closing / (2.f * decel);
    if (free < need + keepGap) {
      out.safe = false;
      out.hitAt = end + std::min(free / closing, horizon);
      out.hitSpeed = closing;
      return out;
    }
  }
  return out;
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
  auto centre = [&](int lane) { return lanes_.laneCenter(lane + 1); };
  int here = std::clamp(int(p.x / laneW), 0, n - 1);
  if (target_ < 0 || target_ >= n) target_ = here;

  // Slow, it may squeeze through narrower gaps.
  clearance_ = std::clamp(clearance * speed / 70.f, std::min(minClearance, clearance), clearance);
  float range = std::max(minLook, speed * horizon + speed * speed / (2.f * decel) + 30.f);
  survey(p, std::min(range, 600.f));
  predict(planSteps());

  Rider now{p.x, v.x, p.z + 1.f, speed};
  shortlist(now, decel, planSteps());
  float handlingForce = car.handling.handlingForce();
  float bestScore = 0;
  int bestLane = target_;
  float bestInput = -1;
  bool found = false;
  bool openRoad = false;  // some lane takes full throttle all the way, with room to spare
  auto consider = [&](int first, int then, float switchAt, int profile) {
    if (!riding && kProfiles[profile].first > -1) return;
    Plan plan{centre(first), centre(then), switchAt, profile};
    Outcome o = play(now, plan, handlingForce, decel, ownSide);
    if (o.safe && o.squeezed == 0 && profile == 0) openRoad = true;
    float s;
    if (o.safe) {
      s = o.progress - o.squeezed + oncomingBonus * o.oncoming -
          laneCost * float(std::abs(first - here) + std::abs(then - first));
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
      bestScore = s;
      bestLane = first;
      bestInput = kProfiles[profile].first;
    }
  };
  // Head for one lane with every speed plan; or for one lane first and another after a while
  // (round a vehicle, then out of the way of the next) with the main ones.
  for (int lane = 0; lane < n; ++lane)
    for (int profile = 0; profile < kProfileCount; ++profile) consider(lane, lane, 1e9f, profile);
  // (On an open road no way round can do better than full throttle in the clear lane.)
  for (int first = 0; first < n && !openRoad; ++first)
    for (int then = 0; then < n; ++then) {
      if (then == first) continue;
      for (float switchAt : {0.7f, 1.5f})
        for (int profile : kTwoLaneProfiles) consider(first, then, switchAt, profile);
    }
  target_ = bestLane;
  // (Once the run is over only the braked plan was tried.)
  in.vertical = bestInput;
  in.horizontal = steerInput(p.x, v.x, centre(target_), lanes_);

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
