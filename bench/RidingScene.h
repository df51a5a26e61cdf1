// The shipped riding scene the simulation benchmarks time: one-way, seeded, sleeping off (it
// would make the step cheaper by chance), ridden until the run is in play with traffic about.
// Also the one way they time riding: real riding frames with the autopilot at the controls, its
// planning timed inside them, then Bullet stepping the same bodies alone, moved as they moved in
// those frames (and, for comparison, with every moving body left where it stands).
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "autopilot/Autopilot.h"
#include "autopilot/AutopilotInstaller.h"
#include "core/Configuration.h"
#include "motorcycle/CarController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/BulletWorld.h"
#include "run/Game.h"

namespace sk {

// Hands the frame's driving to the motorcycle's Autopilot and keeps the time it took. It comes
// before the Autopilot on the motorcycle, so it is the driver the motorcycle asks.
class TimedAutopilot : public Component, public CarDriver {
  SK_COMPONENT(TimedAutopilot)
 public:
  double seconds = 0;
  void drive(CarController& car) override {
    Autopilot* a = gameObject().getComponent<Autopilot>();
    if (!a) return;
    auto t0 = std::chrono::steady_clock::now();
    a->drive(car);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};
SK_REGISTER_COMPONENT(TimedAutopilot)

}  // namespace sk

namespace bench {

constexpr float kFrame = 0.02f;  // one physics step per frame

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seats the timed autopilot on the run's motorcycle when it has none (a new run builds a new one).
inline sk::TimedAutopilot* seatTimedAutopilot() {
  sk::Game* g = sk::Game::instance();
  sk::GameObject* bike = g ? g->getPlayerCar() : nullptr;
  if (!bike || !bike->getComponent<sk::CarController>()) return nullptr;
  auto* d = bike->getComponent<sk::TimedAutopilot>();
  if (!d) {
    d = bike->addComponent<sk::TimedAutopilot>();
    bike->addComponent<sk::Autopilot>();
  }
  return d;
}

// One stretch of riding, per frame: the whole frame, the autopilot's planning within it, and
// Bullet stepping the same bodies alone right after: moved as in the ride (`bullet`), and with
// everything that moves left standing (`bulletStill`, the older and kinder figure).
struct RidingTimes {
  double frame = 0, planning = 0, bullet = 0, bulletStill = 0;  // seconds
  int frames = 0;           // frames timed (with a motorcycle to plan for)
  double movedPerStep = 0;  // objects the replay moved per step
  double withoutPlanning() const { return bullet > 0 ? (frame - planning) / bullet : 0; }
  double planningShare() const { return frame > 0 ? planning / frame : 0; }
};

// What Bullet was handed for each step of the timed frames: the pose and motion of every object
// that is not static (kinematic traffic, triggers riding on bodies, the motorcycle and anything
// else dynamic), read just before Bullet steps, after the game and our physics layer have set
// them. Objects are known by their physics serial, so a replay finds them again, or finds them
// gone.
struct MotionRecording {
  struct Entry {
    uint64_t serial = 0;
    btTransform pose;
    int motion = -1;  // index in `motions` for a dynamic body
  };
  struct Motion {
    btTransform interpolation;
    btVector3 linear, angular, force, torque;
  };
  std::vector<Entry> entries;
  std::vector<Motion> motions;
  std::vector<size_t> stepStart;  // first entry of each recorded step
  bool on = false;
  double seconds = 0;  // spent recording, which the timed frames give back

  // Forgets the last recording, keeping room for `steps` steps of the world as it is now, so
  // that recording allocates nothing in the frames it rides along.
  void clear(const btCollisionWorld& world, size_t steps) {
    entries.clear();
    motions.clear();
    stepStart.clear();
    size_t moving = 0, dynamic = 0;
    const btCollisionObjectArray& all = world.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
      moving += !all[i]->isStaticObject();
      dynamic += !all[i]->isStaticOrKinematicObject();
    }
    // Touched now, so that no page is first met while a frame is timed.
    entries.resize(steps * (moving + moving / 2 + 8));
    motions.resize(steps * (dynamic + dynamic / 2 + 8));
    stepStart.resize(steps);
    entries.clear();
    motions.clear();
    stepStart.clear();
  }
  size_t steps() const { return stepStart.size(); }

  static uint64_t serialOf(const btCollisionObject& o) {
    if (o.getUserIndex() == sk::kTagBody) return static_cast<const sk::BodyRec*>(o.getUserPointer())->serial;
    if (o.getUserIndex() == sk::kTagCollider) return static_cast<const sk::ColliderRec*>(o.getUserPointer())->serial;
    return 0;
  }

  // Bullet's pre-tick hook: runs inside stepSimulation, after the kinematic bodies' velocities
  // are worked out from their moves and before anything is tested or solved.
  static void preTick(btDynamicsWorld* world, btScalar) {
    auto* self = static_cast<MotionRecording*>(world->getWorldUserInfo());
    if (!self || !self->on) return;
    auto t0 = std::chrono::steady_clock::now();
    self->stepStart.push_back(self->entries.size());
    const btCollisionObjectArray& all = world->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
      const btCollisionObject& o = *all[i];
      if (o.isStaticObject()) continue;
      uint64_t serial = serialOf(o);
      if (!serial) continue;
      Entry& e = self->entries.emplace_back();
      e.serial = serial;
      e.pose = o.getWorldTransform();
      if (o.isKinematicObject()) continue;
      if (const btRigidBody* b = btRigidBody::upcast(&o)) {
        e.motion = int(self->motions.size());
        self->motions.push_back({o.getInterpolationWorldTransform(), b->getLinearVelocity(), b->getAngularVelocity(),
                                 b->getTotalForce(), b->getTotalTorque()});
      }
    }
    self->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};

struct RidingScene {
  sk::Engine engine;
  sk::BulletPhysics* physics = nullptr;
  std::function<void()> beforeFrame;  // run before each frame these helpers ride
  MotionRecording motion;

  // `dataFolder` under the temporary folder; with `autopilot`, the installer seats it on the
  // motorcycle, else the timed autopilot is seated before each frame.
  RidingScene(const std::string& dataFolder, bool autopilot) {
    sk::log::setQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / dataFolder;
    std::filesystem::create_directories(dir);
    engine.setDataDir(dir.string());
    physics = &sk::installPhysics(engine);
    physics->setSleepingAllowed(false);
    engine.random().seed(7);
    sk::Configuration& cfg = sk::Configuration::Instance();
    cfg.setGameMode(sk::eGameMode::OneWay);
    cfg.setTutorialShowed();
    if (autopilot) sk::AutopilotInstaller::install(engine);
    else beforeFrame = [] { seatTimedAutopilot(); };
    engine.loadSceneNow("SceneInGame");
    physics->world().dynamics().setInternalTickCallback(&MotionRecording::preTick, &motion, true);
    // Countdown, then a few seconds of riding so the pool is out on the road.
    frames(int(10 / kFrame));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      if (beforeFrame) beforeFrame();
      engine.frame(kFrame);
    }
  }

  // Keeps the run going: tops up the clock and, after a crash or the end, starts a new run and
  // rides through its countdown. Called with any timer paused.
  void keepRiding() {
    sk::Game* g = sk::Game::instance();
    if (!g) return;
    if (g->getGameState() != sk::eGameState::play) {
      g->init();
      frames(int(6 / kFrame));
    }
    if (g->getTimer() < 30) g->addTime();
  }

  bool riding() const {
    sk::Game* g = sk::Game::instance();
    return g && g->getGameState() == sk::eGameState::play;
  }

  // Seconds per step of Bullet stepping the world alone through the recorded steps, every object
  // still in the world set before each step as it was handed to Bullet in the ride: kinematic
  // ones to their pose (Bullet works out their speed from the move, as in the ride), dynamic ones
  // to their pose, speed and the forces on them, so Bullet meets the same pairs and contacts. The
  // recording is looked up before the clock starts; what is timed is setting transforms and
  // stepping.
  double bareBulletReplay(double& movedPerStep) {
    btDiscreteDynamicsWorld& w = physics->world().dynamics();
    const size_t steps = motion.steps();
    movedPerStep = 0;
    if (steps == 0) return 0;
    std::unordered_map<uint64_t, btCollisionObject*> now;
    const btCollisionObjectArray& all = w.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
      if (uint64_t serial = MotionRecording::serialOf(*all[i])) now[serial] = all[i];
    struct Move {
      btCollisionObject* object;
      btRigidBody* dynamic;
      bool isBody;
      const MotionRecording::Entry* entry;
    };
    std::vector<Move> moves;
    std::vector<size_t> start;
    moves.reserve(motion.entries.size());
    start.reserve(steps + 1);
    for (size_t s = 0; s < steps; ++s) {
      start.push_back(moves.size());
      size_t end = s + 1 < steps ? motion.stepStart[s + 1] : motion.entries.size();
      for (size_t i = motion.stepStart[s]; i < end; ++i) {
        const MotionRecording::Entry& e = motion.entries[i];
        auto it = now.find(e.serial);
        if (it == now.end()) continue;  // gone since
        btRigidBody* b = btRigidBody::upcast(it->second);
        bool dynamic = b && !b->isStaticOrKinematicObject() && e.motion >= 0;
        moves.push_back({it->second, dynamic ? b : nullptr, b != nullptr, &e});
      }
    }
    start.push_back(moves.size());
    auto t0 = Clock::now();
    for (size_t s = 0; s < steps; ++s) {
      for (size_t i = start[s]; i < start[s + 1]; ++i) {
        const Move& m = moves[i];
        m.object->setWorldTransform(m.entry->pose);
        if (btRigidBody* b = m.dynamic) {
          const MotionRecording::Motion& v = motion.motions[size_t(m.entry->motion)];
          b->setInterpolationWorldTransform(v.interpolation);
          b->setLinearVelocity(v.linear);
          b->setAngularVelocity(v.angular);
          b->applyCentralForce(v.force);
          b->applyTorque(v.torque);
        } else if (!m.isBody) {
          m.object->setInterpolationWorldTransform(m.entry->pose);
        }
      }
      w.stepSimulation(kFrame, 0, kFrame);
    }
    movedPerStep = double(moves.size()) / double(steps);
    return since(t0) / double(steps);
  }

  // Seconds per step of Bullet stepping the world alone `steps` times with nothing set between
  // steps: kinematic traffic stands still.
  double bareBulletSteps(int steps) {
    btDiscreteDynamicsWorld& w = physics->world().dynamics();
    auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) w.stepSimulation(kFrame, 0, kFrame);
    return since(t0) / steps;
  }

  // Where everything that is not static stands and how it moves, so that the bare steps leave
  // the ride as they found it.
  struct WorldSnapshot {
    struct Saved {
      btCollisionObject* object;
      btTransform pose, interpolation;
      btVector3 linear, angular;
    };
    std::vector<Saved> saved;
    void take(btCollisionWorld& w) {
      saved.clear();
      btCollisionObjectArray& all = w.getCollisionObjectArray();
      for (int i = 0; i < all.size(); ++i) {
        btCollisionObject* o = all[i];
        if (o->isStaticObject()) continue;
        Saved s{o, o->getWorldTransform(), o->getInterpolationWorldTransform(), {0, 0, 0}, {0, 0, 0}};
        if (btRigidBody* b = btRigidBody::upcast(o)) {
          s.linear = b->getLinearVelocity();
          s.angular = b->getAngularVelocity();
        }
        saved.push_back(s);
      }
    }
    void restore(btCollisionWorld& w) {
      for (const Saved& s : saved) {
        s.object->setWorldTransform(s.pose);
        s.object->setInterpolationWorldTransform(s.interpolation);
        if (btRigidBody* b = btRigidBody::upcast(s.object)) {
          b->setLinearVelocity(s.linear);
          b->setAngularVelocity(s.angular);
          b->clearForces();
        }
        w.updateSingleAabb(s.object);
      }
    }
  };

  // `n` riding frames timed with the timed autopilot (a scene made without the installer), then
  // Bullet alone replaying what it was handed in those frames, then a fifth as many bare steps
  // with the traffic standing.
  RidingTimes timeRiding(int n) {
    RidingTimes t;
    keepRiding();
    motion.clear(physics->world().dynamics(), size_t(n));
    for (int i = 0; i < n; ++i) {
      if ((i & 127) == 127) keepRiding();
      sk::TimedAutopilot* d = seatTimedAutopilot();
      double before = d ? d->seconds : 0;
      motion.on = d != nullptr;
      double recorded = motion.seconds;
      auto t0 = Clock::now();
      engine.frame(kFrame);
      double took = since(t0) - (motion.seconds - recorded);
      motion.on = false;
      // (A frame that built the motorcycle anew has no planning time to take off.)
      if (!d) continue;
      t.frame += took;
      t.planning += d->seconds - before;
      ++t.frames;
    }
    if (t.frames > 0) {
      t.frame /= t.frames;
      t.planning /= t.frames;
    }
    // Bullet alone from where the last frame left it, put back there after each measure.
    btDiscreteDynamicsWorld& w = physics->world().dynamics();
    WorldSnapshot snapshot;
    snapshot.take(w);
    t.bullet = bareBulletReplay(t.movedPerStep);
    snapshot.restore(w);
    t.bulletStill = bareBulletSteps(std::max(10, n / 5));
    snapshot.restore(w);
    return t;
  }
};

}  // namespace bench
