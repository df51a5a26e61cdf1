// Steady riding allocates nothing: the shipped scene ridden by the autopilot, the traffic pool on
// the road and the sound mixed, counted over the frames that build or clear no object. Those
// frames include pooled vehicles put back on the road, checkpoints passed and their notice
// fading, and sounds starting. A program of its own, as it counts every operator new of the
// process; the engine's clock alone decides what happens in each frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CountedAllocations.h"
#include "autopilot/AutopilotInstaller.h"
#include "core/Configuration.h"
#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "run/Game.h"
#include "world/IACarController.h"
#include "world/IACarsPool.h"

namespace sk::test {
namespace {

constexpr float kFrame = 0.02f;

TEST(SteadyRiding, FramesThatBuildOrClearNothingAllocateNothing) {
  device::resetServices();
  Configuration::Reset();
  log::setQuiet(true);
  std::string dir = (std::filesystem::temp_directory_path() / ("sk_steady_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  {
    Engine engine(SK_CONTENT_DIR);
    engine.setDataDir(dir);
    installPhysics(engine);
    auto mixer = OpenAlAudio::create({true, 22050});
    ASSERT_TRUE(mixer) << "OpenAL loopback device";
    OpenAlAudio* heard = mixer.get();
    engine.setAudio(std::move(mixer));
    engine.random().seed(7);
    Configuration& cfg = Configuration::Instance();
    cfg.setGameMode(eGameMode::OneWay);
    cfg.setTutorialShowed();
    AutopilotInstaller::install(engine);
    engine.loadSceneNow("SceneInGame");
    // The countdown, then riding until the pool is out on the road.
    for (int i = 0; i < int(10 / kFrame); ++i) engine.frame(kFrame);
    Game* game = Game::instance();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getGameState(), eGameState::play);
    GameObject* poolObject = engine.find(names::kIACarPool);
    IACarsPool* pool = poolObject ? poolObject->getComponent<IACarsPool>() : nullptr;
    ASSERT_NE(pool, nullptr);
    std::vector<char> out(size_t(pool->size()));
    auto takenFromPool = [&] {
      bool taken = false;
      for (int i = 0; i < pool->size(); ++i) {
        IACarController* c = pool->controller(i);
        bool now = c && c->getIsActive();
        taken |= now && !out[size_t(i)];
        out[size_t(i)] = now;
      }
      return taken;
    };
    takenFromPool();

    int steady = 0, allocating = 0, reactivating = 0;
    long allocations = 0;
    int checkpoints = game->getCheckPointCount();
    for (int f = 0; f < int(30 / kFrame); ++f) {
      if (game->getTimer() < 30) game->addTime();  // the ride goes on; a crash would end the test
      heard->clearCaptured();
      uint64_t churn = engine.objectChurn();
      long before = allocationCount();
      engine.frame(kFrame);
      long made = allocationCount() - before;
      bool taken = takenFromPool();
      if (engine.objectChurn() != churn) continue;
      ++steady;
      reactivating += taken;
      allocations += made;
      allocating += made > 0;
    }
    ASSERT_EQ(game->getGameState(), eGameState::play) << "the ride went on through the window";
    EXPECT_GT(steady, 1000);
    EXPECT_GT(reactivating, 5) << "frames putting pooled vehicles back on the road";
    EXPECT_GT(game->getCheckPointCount(), checkpoints) << "a checkpoint passed";
    EXPECT_EQ(allocations, 0) << allocating << " of " << steady << " steady frames allocate";
  }
  audio::clearClipCache();
  Configuration::Reset();
  device::resetServices();
  log::setQuiet(false);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sk::test
