// A small world for the road and traffic tests: the fixture catalogue (one 200-unit segment for
// every road kind, a bike, two traffic vehicles, two blocks) and helpers to build what the
// run manager would.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/Rigidbody.h"
#include "core/Configuration.h"
#include "world/IACarController.h"
#include "world/IACarSpawner.h"
#include "world/IACarsPool.h"
#include "world/WorldReport.h"

namespace sk::test {

constexpr float kFrame = 1.f / 60.f;

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Configuration::Instance().setGameMode(eGameMode::OneWay);
    Configuration::Instance().setNightMode(false);
  }
  void TearDown() override { log::setQuiet(false); }

  // Ray casts need the physics world; most rules here do not.
  void withPhysics() { installPhysics(engine).setSleepingAllowed(false); }
  // Queries see bodies as the last physics step left them: one step (and nothing else of the
  // frame) after moving things by hand.
  void settle() {
    if (BulletPhysics::of(engine)) engine.physics().step(engine, 0.02f);
  }

  GameObject* make(const std::string& t, Vec3 at = {}) {
    GameObject* o = engine.instantiate(TemplateRef(t), at, Quat{});
    EXPECT_NE(o, nullptr) << t;
    return o;
  }
  // A traffic vehicle driving in `lane` at z (not pooled).
  IACarController* car(int lane, float z, const std::string& t = "fixture/Car") {
    GameObject* o = make(t);
    auto* c = o->getComponent<IACarController>();
    c->setNumeroCarril(lane);
    o->transform().setPosition({c->lanes().laneCenter(lane), 0.1f, z});
    c->_isActive = true;
    c->setVelocity();
    c->velocity = c->_targetVelocity;
    settle();
    return c;
  }
  // A spawner set up as the scene has it, in the mode set before.
  IACarSpawner* spawner(float z, std::vector<Vec2> curve = {{0, 3}, {1, 3}}) {
    GameObject* o = engine.createObject("IACarSpawner");
    o->setActive(false);
    auto* s = o->addComponent<IACarSpawner>();
    s->_CurveSpawner.keys = std::move(curve);
    s->TimeModeOptions = {3, 150, 600, 1400};
    s->RaceModeOptions = {2, 180, 1e5f, 1e5f};
    o->transform().setPosition({10, 0, z});
    o->setActive(true);
    return s;
  }
  int objectCount() {
    int n = 0;
    engine.visit([&](GameObject&) { ++n; return true; });
    return n;
  }

  Engine engine{SK_TEST_DIR "/content"};
};

}  // namespace sk::test
