// A ride through the shipped world: the riding scene, its road templates and traffic, with the
// bike carried along the road at a steady speed (through traffic, so the ride
// never ends in a crash). What the road, the pool and the tunnels do is read back from the run.
#include <algorithm>
#include <set>
#include <vector>

#include "WorldKit.h"
#include "motorcycle/CameraController.h"
#include "platform/Report.h"
#include "run/Game.h"
#include "world/IACarsPool.h"
#include "world/RoadSequence.h"

namespace sk::test {
namespace {

TEST(ShippedRide, TheRoadFollowsTheCycleAndTrafficComesOnlyFromThePool) {
  log::setQuiet(true);
  Engine engine;
  report::enable(engine, true);
  installPhysics(engine);
  engine.random().seed(5);
  Configuration& cfg = Configuration::Instance();
  cfg.setGameMode(eGameMode::OneWay);
  cfg.setTutorialShowed();
  engine.loadSceneNow("SceneInGame");
  Game* game = Game::instance();
  ASSERT_NE(game, nullptr);

  const float dt = 1.f / 50.f;
  float z = 0;
  // The tunnel mouths met on the way, and the camera's in-tunnel flag at each bike position.
  std::set<float> mouths;
  std::vector<std::pair<float, bool>> samples;
  for (int i = 0; i < 50 * 135; ++i) {
    engine.frame(dt);
    GameObject* bike = game->getPlayerCar();
    ASSERT_NE(bike, nullptr);
    if (game->getGameState() != eGameState::play) continue;
    auto* body = bike->getComponent<Rigidbody>();
    body->isKinematic = true;
    if (z == 0) z = bike->transform().position().z;
    z += 80.f * dt;
    body->movePosition({5, 0.05f, z});  // one physics step a frame: the body moves at 80
    for (GameObject* d : engine.findGameObjectsWithTag("TunnelIn")) mouths.insert(d->transform().position().z);
    float at = bike->transform().position().z;
    samples.emplace_back(at, engine.find("Main Camera")->getComponent<CameraController>()->getCamInTunnel());
  }
  ASSERT_GT(z, 10000.f);
  ASSERT_NEAR(game->getPlayerCar()->transform().position().z, z, 5.f);
  nlohmann::json r = report::build(engine);
  log::setQuiet(false);

  std::vector<std::string> kinds = r["road_kinds"].get<std::vector<std::string>>();
  // 14 field segments, then one lap, then the field stretch of 4 and the city again.
  ASSERT_GE(kinds.size(), 14u + 36u);
  std::vector<std::string> lap = {"RoadsCityIn", "RoadsCity", "RoadsCity", "RoadsCity", "RoadsCity", "RoadsBridgeIn",
                                  "RoadsBridge", "RoadsBridge", "RoadsBridge", "RoadsBridgeOut", "RoadDesertIn",
                                  "RoadDesert", "RoadDesert", "RoadDesert", "RoadDesert", "RoadDesertOut",
                                  "RoadsDesertBridgeIn", "RoadsDesertBridge", "RoadsDesertBridge", "RoadsDesertBridge",
                                  "RoadsDesertBridge", "RoadsDesertBridgeOut", "RoadsMontainIn", "RoadsMontain",
                                  "RoadsMontainOut", "RoadsTunnelIn", "RoadsTunnel", "RoadsTunnel", "RoadsTunnel",
                                  "RoadsTunnel", "RoadsTunnelOut", "RoadNewField", "RoadNewField", "RoadNewField",
                                  "RoadNewField", "RoadsCityIn"};
  std::vector<std::string> head(14, "RoadNewField");
  head.insert(head.end(), lap.begin(), lap.end());
  kinds.resize(std::min(kinds.size(), head.size()));
  EXPECT_EQ(kinds, head);

  std::vector<std::string> envs = r["environments"].get<std::vector<std::string>>();
  std::vector<std::string> envOrder = {"Field", "City", "Bridge", "Desert", "DesertBridge", "Montain", "Tunnel", "Field", "City"};
  envs.resize(std::min(envs.size(), envOrder.size()));
  EXPECT_EQ(envs, envOrder);

  EXPECT_GT(r["segments_removed"].get<int>(), 30);
  EXPECT_EQ(r["traffic_created_during_run"].get<int>(), 0);
  EXPECT_GT(r["vehicles_placed"].get<int>(), 50);
  EXPECT_GE(r["blocks_placed"].get<int>(), 3);
  EXPECT_GE(r["crossing_cars"].get<int>(), 2);
  // Through the tunnel and out again: the flag says inside all the way between an entry mouth and
  // the exit after it (mouths come in that order along the road), and outside everywhere else.
  std::vector<float> m(mouths.begin(), mouths.end());
  ASSERT_GE(m.size(), 2u);
  ASSERT_EQ(m.size() % 2, 0u);
  const float margin = 3;  // the mouth trigger's depth and the bike's length
  int inside = 0;
  for (const auto& sample : samples) {
    const float at = sample.first;
    const bool flag = sample.second;
    bool nearMouth = std::any_of(m.begin(), m.end(), [&](float mz) { return std::fabs(at - mz) < margin; });
    if (nearMouth) continue;
    bool expected = false;
    for (size_t k = 0; k + 1 < m.size(); k += 2) expected |= m[k] < at && at < m[k + 1];
    inside += expected;
    ASSERT_EQ(flag, expected) << "at z " << at;
  }
  EXPECT_GT(inside, 100);
  EXPECT_FALSE(engine.find("Main Camera")->getComponent<CameraController>()->getCamInTunnel());
}

TEST(ShippedRide, TwoWayTrafficComesTowardsTheRiderInLanesOneAndTwo) {
  log::setQuiet(true);
  Engine engine;
  installPhysics(engine);
  engine.random().seed(5);
  Configuration::Instance().setGameMode(eGameMode::TwoWay);
  Configuration::Instance().setTutorialShowed();
  engine.loadSceneNow("SceneInGame");
  Game* game = Game::instance();
  ASSERT_NE(game, nullptr);
  auto* pool = engine.find("IACarPool")->getComponent<IACarsPool>();
  const float dt = 1.f / 50.f;
  float z = 0;
  int oncoming = 0, withRider = 0;
  for (int i = 0; i < 50 * 25; ++i) {
    engine.frame(dt);
    GameObject* bike = game->getPlayerCar();
    if (game->getGameState() != eGameState::play) continue;
    auto* body = bike->getComponent<Rigidbody>();
    body->isKinematic = true;
    if (z == 0) z = bike->transform().position().z;
    z += 40.f * dt;
    body->movePosition({7.5f, 0.05f, z});
    if (i % 50) continue;
    for (int k = 0; k < pool->size(); ++k) {
      IACarController* c = pool->controller(k);
      if (!c->getIsActive() || c->getCollision()) continue;
      int lane = c->getNumeroCarril();
      if (lane <= 2) {
        ++oncoming;
        EXPECT_FALSE(c->getForward());
        EXPECT_LE(c->getVelocity(), 0.f);
      } else {
        ++withRider;
        EXPECT_TRUE(c->getForward());
      }
    }
  }
  log::setQuiet(false);
  Configuration::Instance().setGameMode(eGameMode::OneWay);
  EXPECT_GT(oncoming, 10);
  EXPECT_GT(withRider, 10);
  EXPECT_EQ(engine.findGameObjectsWithTag("IACarBlock").size(), 0u);
}

}  // namespace
}  // namespace sk::test
