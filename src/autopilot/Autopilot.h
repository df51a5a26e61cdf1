// A driver for the player's motorcycle, so headless runs, demos and benchmarks ride themselves.
// Each frame it surveys the road ahead once (traffic, road blocks, cows, crossing cars, knocked
// vehicles, and in a race the opponent, from behind too) and plays it forward a few seconds by
// the rules each drives by: traffic by its own rule functions (lane speeds, braking behind a
// vehicle, stopping for cows and crossing cars, timed lane swaps, lane changes called off; it
// does not see the race opponent), knocked vehicles by their drag as they slide and turn, the
// opponent by its routine (full throttle, steering round the vehicle right ahead of it, on
// average as its level chooses) and running into whatever it meets, which then spins where it
// stood. Then it tries plans: head for a lane, or for one lane and then another, with the
// throttle held, lifted later, lifted now or braked. Each plan is played with the drive model's
// own steering and the motorcycle's brake, and a touch with the opponent pushes it aside as the
// drive model does; a plan is safe when it touches nothing and ends where the motorcycle could
// still brake behind whatever is ahead (or, in an oncoming lane, get out of its way). Margins
// and the push cost score rather than forbid a plan. It takes the safe plan that gets furthest,
// so it keeps the throttle open while a safe way of braking later exists; with no safe plan,
// the latest and gentlest touch. Near the race opponent it rides at a speed that leaves time
// to see what the opponent knocks across the road. In two-way runs the oncoming lanes, which
// score, earn a small bonus. It searches all its plans every few frames; in between it plays
// the chosen plan again against the world as it now is, and searches at once when that plan
// no longer holds or something changed that the search did not foresee. It writes the same
// input holder the HUD writes and leaves the rpm cap alone.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "motorcycle/CarController.h"
#include "platform/Fields.h"
#include "platform/physics/Physics.h"
#include "core/Enums.h"
#include "core/LaneGeometry.h"

namespace sk {

struct Bounds;

class Autopilot : public Component, public CarDriver {
  SK_COMPONENT(Autopilot)
 public:
  // Seconds each plan looks ahead, and the step it is played forward in.
  float horizon = 3.f;
  float planStep = 0.1f;
  float minLook = 60.f;
  // Share of the motorcycle's brake figure the plans count on (drag and the frame step eat
  // the rest).
  float brakeShare = 0.8f;
  // Road kept free in front of the motorcycle: a fixed gap plus this many seconds of closing.
  float keepGap = 2.5f;
  float headway = 0.12f;
  // Room kept free beside the motorcycle at riding speed (70 units per second and up), shrinking
  // with speed down to minClearance.
  float clearance = 0.85f;
  float minClearance = 0.4f;
  // Seconds an oncoming vehicle must stay away at the end of a plan (time to pull back in).
  float escapeSeconds = 1.8f;
  // Seconds of closing kept free ahead of an oncoming vehicle.
  float oncomingSeconds = 0.5f;
  // Plan scores are units of road: the lane already chosen earns this much (so close calls do
  // not swap lanes every frame), each lane of sideways travel costs this much, and a second in
  // an oncoming lane earns this much.
  float keepLaneBonus = 4.f;
  float laneCost = 1.f;
  float oncomingBonus = 6.f;
  // A second spent closer to something than the margins costs this much, and closer to an
  // oncoming vehicle than oncomingSeconds of closing this much.
  float squeezeCost = 180.f;
  float headOnCost = 1000.f;
  // A plan that touches the race opponent costs this much: the push apart takes the steering
  // away for a moment (more than any safe plan can lose).
  float pushCost = 400.f;
  // How far off its forecast line the opponent may turn up: as if steered this hard (units per
  // second squared) from now on.
  float opponentSway = 1.f;
  // With the race opponent less than opponentAhead ahead or opponentBehind behind, it rides no
  // faster than opponentSpeed (units per second), braking down to it when more than overSpeed
  // over.
  float opponentSpeed = 50.f;
  float opponentAhead = 200.f;
  float opponentBehind = 60.f;
  float overSpeed = 5.f;
  // Held below this speed by the way ahead for this long, it rides on through.
  float stuckSpeed = 3.f;
  float stuckSeconds = 2.f;
  // It searches all its plans at most every searchEvery frames. In between it looks again at
  // what the last search saw, where that now is, and plays the plan it chose once more: while
  // that plan stays safe and no tighter, it keeps it. It searches at once when the plan no
  // longer holds, the last search found no safe plan or chose to lift or brake, something it
  // knew is gone, something new is within nearSeconds of riding (plus a margin), or the race
  // opponent is close; with oncoming lanes (two-way runs) it searches every frame.
  int searchEvery = 3;
  float nearSeconds = 1.f;
  // It also searches at once when anything it saw is further than this from where the last
  // search foresaw it (across and along the road), or has taken a lane change it did not foresee.
  float foreseenAcross = 0.15f;
  float foreseenAlong = 0.5f;

  static void describe(Fields<Autopilot>& f);
  void awake() override;
  // Asked by the motorcycle's controller just before its drive step.
  void drive(CarController& car) override;

  // Deceleration (units per second squared) the motorcycle's brake gives at full input.
  static float brakeDecel(const CarController& car);
  // How often (percent) the opponent's routine at `level` turns a freshly chosen side round.
  static int reversePercent(eIALevel level);

  // The lane (0-based) the chosen plan heads for.
  int targetLane() const { return target_; }
  // Full searches of the plans so far.
  int searches() const { return searches_; }

  // Something on the road as the last survey saw it.
  struct Obstacle {
    const Collider* collider = nullptr;
    float x = 0, halfWidth = 0;  // centre across the road and half its width
    float zMin = 0, zMax = 0;
    float speed = 0;             // along +z
    float sideSpeed = 0;         // across, as last seen (cows, crossing cars)
    // A driving traffic vehicle: keeps to its lane speed, brakes behind vehicles, changes lanes.
    bool traffic = false;
    float targetSpeed = 0;
    int lane = 0;                // lane number it is in or heading for
    float switchIn = -1;         // seconds to its next lane switch (-1: none due)
    int switchLane = 0;          // lane it then heads for
    bool crossing = false;       // a cow or a crossing car: traffic stops for it
    bool hardOnly = false;       // part of a standing road block: every touch is a hard one
    // The race opponent: rides on at full throttle, steering only round what is right ahead of
    // it, and rams whatever it meets (traffic does not see it).
    bool opponent = false;
    float handling = 0;          // the opponent's, for how it steers
    int reversePercent = 0;      // how often its level turns a chosen side round
    bool car = false;            // tagged traffic: what the opponent looks out for
    // A loose body (a knocked vehicle): slides and turns on, slowed by its drag.
    bool loose = false;
    float keep = 1, spinKeep = 1;  // share of its speed and of its turn rate kept per plan step
    // Half its box across and along its own heading (0: not known, the bounds are used), its
    // heading and turn rate about the vertical, in radians.
    float halfX = 0, halfZ = 0, yaw = 0, spin = 0;
    bool close = false;          // already within the margins kept around the motorcycle
    float closeDx = 0, closeAhead = 0;  // how far across and ahead it then was
  };
  const std::vector<Obstacle>& obstacles() const { return obstacles_; }
  // Where an obstacle is `step` plan steps from now, and how wide it then is.
  struct Place {
    float x, zMin, zMax, speed, halfWidth;
    float yaw;   // heading, for a loose body's own box
    bool boxed;  // a loose body whose own (turned) box is known: the bounds are only its outline
  };
  const Place& placeAt(int step, size_t obstacle) const { return track_[size_t(step) * obstacles_.size() + obstacle]; }

 private:
  // A speed plan: `first` input until `switchAt` seconds, then `then`.
  struct Profile {
    float first, switchAt, then;
  };
  static constexpr int kProfileCount = 8;
  static const Profile kProfiles[kProfileCount];
  static const int kTwoLaneProfiles[5];
  // When a two-lane plan heads for its second lane.
  static constexpr float kSwitchTimes[2] = {0.7f, 1.5f};
  // Where to steer: the centre `first` until `switchAt` seconds, then `then`; and how fast.
  struct Plan {
    float first, then, switchAt;
    int profile;
  };
  struct Outcome {
    bool safe = true;
    float hitAt = 0;      // seconds to the first touch (unsafe plans)
    float hitSpeed = 0;   // closing speed at that touch
    float progress = 0;   // road covered
    float squeezed = 0;   // cost of the time spent closer to things than the margins
    float oncoming = 0;   // seconds spent in oncoming lanes
    bool pushed = false;  // touched the race opponent (and was pushed apart)
  };
  struct Rider {
    float x, vx, front, speed;
    int push = 0;          // pushed apart from the opponent: -1 or +1 along x
    float pushLeft = 0;    // seconds of the push still to come
  };
  struct Touch {
    int level = 0;  // 0 clear, 1 inside the margins, 2 touching something that throws the rider
    float closing = 0;
    float cost = 0;  // per second, inside the margins
    int push = 0;    // touching the race opponent: the way it pushes the motorcycle
  };
  // What lies on the road from a little behind `p` to `range` ahead, and the race opponent.
  void survey(Vec3 p, float range, const CarController* opponent);
  // What the last survey saw, as it now is, and the race opponent; false when something it
  // saw is gone or something it did not see is near.
  bool resurvey(Vec3 p, float speed, float range, const CarController* opponent);
  // Adds the collider to the obstacles if it is one and not yet behind the motorcycle.
  bool see(Collider& c, Vec3 p);
  void addOpponent(const CarController& opponent, Vec3 p, float range);
  // Rides for the plan chosen: heading for `lane` with `input`, within the speed limit, and
  // nudging on when stuck.
  void ride(CarController& car, int lane, float input, float speed, float dt, bool riding);
  // The obstacle's figures common to everything seen: place, size, how close it already is.
  void place(Obstacle& o, const Bounds& b, Vec3 p) const;
  // Where the motorcycle is across the road at each plan step, steered as a plan steers it.
  struct Lateral {
    float x, vx;
  };
  // A played plan's state after one of the steps in splits_.
  struct Mark {
    Rider r;
    float oncoming, squeezed;
    bool pushed;
  };
  static constexpr int kMaxSplits = 8;
  // What a plan went through, for the plans that start the same way (the same lanes and
  // inputs for their first steps): they carry on from its state where the two part instead
  // of playing those steps again, or share its outcome when it touched before that.
  struct Played {
    int endStep = 0;  // the step it touched something at, or planSteps() + 1
    Outcome outcome;
    Mark marks[kMaxSplits];  // after each step of splits_ before endStep
  };
  // Plays `plan` from `start`, carrying on from `from` after step `fromStep` when given, and
  // keeps what it went through in `rec`. `path`, when given, is the plan's steering worked out
  // beforehand (nothing can push the motorcycle off it).
  Outcome play(const Rider& start, const Plan& plan, float handling, float decel, float ownSide,
               const Lateral* path, const Played* from, int fromStep, Played& rec) const;
  // The steps after which some plan changes its lane or its input, and for each two speed
  // plans how many first steps they share (worked out again when the step or horizon change).
  void planShape();
  // One plan step of the motorcycle at time t (seconds, at the step's end): its steering
  // towards `laneX`, and its speed under `vertical`. play() and the plan bounds share them.
  void steerStep(Rider& r, float laneX, float handling) const;
  void speedStep(Rider& r, float vertical, float decel) const;
  // What a plan cannot beat when nothing can push the motorcycle: the road a speed plan
  // covers (the same whatever the steering) and the oncoming time of a way of steering.
  float progressOf(Rider r, int profile, float decel) const;
  // Fills `path` from step `from` on with a way of steering, unpushed, `r` being where it is
  // after that step; returns its seconds in oncoming lanes, `oncoming` being those before.
  // `sums`, when given, gets them after each step.
  float steerPath(Rider r, int from, float firstX, float thenX, float switchAt, float handling, float ownSide,
                  Lateral* path, float oncoming, float* sums) const;
  int planSteps() const { return std::max(1, int(std::ceil(horizon / planStep))); }
  // Plays the obstacles forward by the rules traffic drives by.
  void predict(int steps);
  // The steering input the opponent gives at `at` (its place in the step before), on average.
  float opponentSteer(size_t self, const Place& at) const;
  // For each plan step, the obstacles any plan could reach by then.
  void shortlist(const Rider& now, float decel, int steps);
  // How close the motorcycle is to anything at plan step k.
  Touch touch(const Rider& r, const Rider& last, int k) const;
  // Whether the motorcycle at `r` touches the loose body `o`, at `q`, by its own turned box.
  bool overlapsTurnedBox(const Rider& r, const Place& q, const Obstacle& o) const;
  // Whether the motorcycle, from `last` to `r` in one step, came within `width` across of what
  // moved from `was` to `q` while alongside it.
  // `behind`: how far past its front the motorcycle's tail must be to be clear of it.
  bool passedThrough(const Rider& r, const Rider& last, const Place& q, const Place& was, float width,
                     float behind) const;

  std::vector<Obstacle> obstacles_;
  // The last survey's obstacles, and everything it met.
  std::vector<Handle<Collider>> seen_;
  std::vector<const GameObject*> known_;
  // The plan the last search chose, for the frames in between.
  struct Chosen {
    int first = -1, then = -1, switchIndex = 0, profile = 0;
    bool safe = false;
    float squeezed = 0;
  };
  Chosen chosen_;
  // What the last search foresaw of each obstacle for its first plan step.
  struct Foreseen {
    const Collider* collider;
    Place now, next;
    int lane;
    bool switching, traffic, loose;
  };
  std::vector<Foreseen> foreseen_;
  float elapsed_ = 0;  // seconds since the last search
  void foresee();
  // Whether what it now sees is where the last search foresaw it.
  bool asForeseen(float dt);
  int sinceSearch_ = 0;
  int searches_ = 0;
  std::vector<Lateral> path_;
  std::vector<Played> played_;  // by lanes and switch time, then speed plan
  std::vector<unsigned> playedIn_;  // the planning (drive's count) each was played in
  // For a plan (one lane, or two by switch time; then its speed plan), the plans it may start
  // as, most shared steps first: the same lanes with another speed plan, or its first lane's own.
  struct Relative {
    bool sameLanes;
    int profile, steps;
  };
  Relative relatives_[3][kProfileCount][2 * kProfileCount] = {};
  int relativeCount_[3][kProfileCount] = {};
  // Each lane's way of steering straight for it this planning, and its oncoming seconds after
  // each step: the two-lane ways start the same.
  std::vector<Lateral> lanePaths_;
  std::vector<float> laneOncoming_;
  std::vector<unsigned> laneStamp_;
  unsigned planning_ = 0;
  int splits_[kMaxSplits] = {};
  int splitCount_ = 0;
  int sharedSteps_[kProfileCount][kProfileCount] = {};
  int laneSteps_[2] = {};  // steps a two-lane plan heads for its first lane, by switch time
  int shapeSteps_ = 0;
  float shapeStep_ = 0;
  std::vector<RaycastHit> hits_;
  std::vector<Place> track_;
  // What each obstacle is doing in the forecast: the lane a vehicle heads for, the one after
  // its next switch and its cruising speed; a body's sideways speed, heading and turn rate; whether the opponent has
  // run into it (or, for the opponent, into something).
  struct Motion {
    int lane, nextLane;
    float switchIn, target;
    float vx, yaw, spin;
    bool rammed;
  };
  std::vector<Motion> motion_;
  eGameMode mode_ = eGameMode::OneWay;
  Handle<CarController> opponent_;
  // What touch() looks at first, side by side: most of what is near is in another lane.
  struct Near {
    float x, wasX;  // across, at the step and the one before
    float reach;    // beyond this across, at both, neither a touch nor a squeeze
    uint32_t index;
  };
  std::vector<Near> near_;
  std::vector<size_t> nearFrom_;
  std::vector<Obstacle> lastObstacles_;  // the previous survey's, for how fast things move across
  LaneGeometry lanes_;
  float clearance_ = 0.85f;
  float frameDt_ = 1.f / 60.f;
  float topSpeed_ = 1e9f;

  int target_ = -1;
  float stuck_ = 0;
  // Acceleration at full throttle, learnt from the ride.
  float accel_ = 10.f;
  float lastSpeed_ = -1.f;
  bool lastFull_ = false;
};

}  // namespace sk
