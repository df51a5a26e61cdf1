// The object names, tags and messages the code looks up (core/Names.h) must exist where the
// code looks for them: a renamed object in a scene or template fails here, not as a silently
// skipped collaborator in a ride.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/PrefabsList.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"

namespace sk {
namespace {

// Checks the names, tags and messages in core/Names.h against the shipped content. The fixture
// loads one riding scene per parameter into an engine with a throwaway data folder and runs it for
// a single frame. The parameterised tests then walk tables of names and tags, look each one up in
// that live engine and ask the object found whether it answers the listed messages. The remaining
// tests need no running scene: they build templates as prototypes, or ask the content whether a
// scene or template exists.
class RidingSceneNames : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    device::resetServices();
    Configuration::Reset();
    // The process id keeps test processes running at the same time out of each other's folders.
    // Cases within one process share the path, so the folder is emptied here and deleted again in
    // TearDown.
    dir = std::filesystem::temp_directory_path() / ("sk_content_names_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine = std::make_unique<Engine>();
    engine->setDataDir(dir.string());
    // Written before the load, so code that reads this preference while the scene starts already
    // sees 1.
    engine->prefs().setInt(Configuration::kTutorialShow, 1);
    engine->loadSceneNow(GetParam());
    engine->frame(1.f / 60.f);  // the run is built
  }
  void TearDown() override {
    // The engine goes first, while the configuration, device services and data folder it was set
    // up with still exist. Left to the fixture's destructor, it would outlive all three.
    engine.reset();
    Configuration::Reset();
    device::resetServices();
    std::filesystem::remove_all(dir);
  }
  GameObject* named(const char* name) { return engine->find(name); }

  std::unique_ptr<Engine> engine;
  std::filesystem::path dir;
};

TEST_P(RidingSceneNames, EveryObjectTheRunTalksToIsThereAndAnswersItsMessages) {
  struct Receiver {
    const char* object;
    // An empty list means the object only has to exist.
    std::vector<const char*> messages;
  };
  const std::vector<Receiver> table = {
      {names::kGame, {messages::kOnGameInitialized}},
      {names::kCountDown, {messages::kSetCount}},
      {names::kLabels, {messages::kEnableCheckPointNotice, messages::kShowTimeup}},
      {names::kGuiCamera, {messages::kChangeGui}},
      {names::kIACarSpawner, {messages::kResetDistanceBlock, messages::kResetDifficultyLevel}},
      {names::kDaylight, {messages::kSetInTunnelLight}},
      {names::kMainCamera, {messages::kInit}},
      {names::kSoundController,
       {messages::kIsPlaying, messages::kStopAllSound, messages::kPlayAllSound, messages::kPlayAmbientSound}},
      {names::kMusicSource, {messages::kSetInGameMusic, messages::kSetMenuMusic}},
      {names::kIACarPool, {messages::kInit, messages::kGetIACar, messages::kCantIACarActive}},
      {names::kRoads, {}},
      {names::kWeather, {}},
      {names::kFps, {}},
      {names::kDistanceToCheckBar, {}},
  };
  for (const Receiver& r : table) {
    SCOPED_TRACE(r.object);
    GameObject* o = named(r.object);
    // A missing object ends the test here, because the next line dereferences it; an unanswered
    // message is only recorded, so one run lists every message this object lacks.
    ASSERT_NE(o, nullptr);
    for (const char* m : r.messages) EXPECT_TRUE(o->answers(m)) << m;
  }
}

TEST_P(RidingSceneNames, EveryTagTheRunLooksForIsCarried) {
  struct Tagged {
    const char* tag;
    std::vector<const char*> messages;
  };
  const std::vector<Tagged> table = {
      {tags::kPrefabsList, {}},
      {tags::kHud, {messages::kSetCrashGlass}},
      {tags::kMainCamera, {messages::kSetPlayerCar, messages::kSetPlayerWinner}},
      {tags::kPlayerCar, {}},
      {tags::kConductor, {messages::kSetSitDown}},
      {tags::kFrontLimit, {}},
      {tags::kRoad, {}},
  };
  for (const Tagged& t : table) {
    SCOPED_TRACE(t.tag);
    // The lookup yields a single object, so if several carry the tag, only that one is asked about
    // the messages.
    GameObject* o = engine->findWithTag(t.tag);
    ASSERT_NE(o, nullptr);
    for (const char* m : t.messages) EXPECT_TRUE(o->answers(m)) << m;
  }
  // The road's parts the spawner and destroyer find below each segment root.
  GameObject* roads = named(names::kRoads);
  ASSERT_NE(roads, nullptr);
  // Guards child(0) below. Only the first segment is inspected.
  ASSERT_GT(roads->transform().childCount(), 0);
  Transform& segment = *roads->transform().child(0);
  EXPECT_NE(segment.find(names::kRoadBody), nullptr);
  EXPECT_NE(segment.find(names::kFrontLimit), nullptr);
  // The thrown rider's hip the camera follows.
  GameObject* rider = engine->findWithTag(tags::kConductor);
  ASSERT_NE(rider, nullptr);
  EXPECT_NE(rider->transform().findInTree(names::kHip), nullptr);
}

// Two scenes and two parameterised tests give four cases, each with a fresh fixture and engine.
INSTANTIATE_TEST_SUITE_P(Shipped, RidingSceneNames, ::testing::Values("SceneInGame", "SceneInGameNight"));

TEST(TemplateNames, TrafficAndCrossingCarsCarryWhatTheMotorcycleChecks) {
  Engine engine;
  GameObject* p = engine.content().buildTemplate(engine, "PrefabsList", nullptr, /*prototype=*/true);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->getComponent<PrefabsList>(), nullptr);
  GameObject* crossing = engine.content().buildTemplate(engine, "props/TransversalCar", nullptr, true);
  ASSERT_NE(crossing, nullptr);
  EXPECT_EQ(crossing->name, names::kTransversalCar);
  int traffic = 0, blocks = 0;
  for (const std::string& name : engine.content().listTemplates()) {
    // rfind with position 0 can match only at the start, so this is a prefix test. The longer
    // prefix must come first: "traffic/blocks/x" also starts with "traffic/" and would otherwise
    // be expected to carry the traffic car's tag.
    if (name.rfind("traffic/blocks/", 0) == 0) {
      GameObject* b = engine.content().buildTemplate(engine, name, nullptr, true);
      ASSERT_NE(b, nullptr) << name;
      EXPECT_EQ(b->tag, tags::kIACarBlock) << name;
      ++blocks;
    } else if (name.rfind("traffic/", 0) == 0) {
      GameObject* c = engine.content().buildTemplate(engine, name, nullptr, true);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->tag, tags::kIACar) << name;
      ++traffic;
    }
  }
  // Without these counts, the loop would pass having checked nothing if the templates moved to
  // another folder.
  EXPECT_GT(traffic, 0);
  EXPECT_GT(blocks, 0);
}

// Every scene the screens load by name is shipped (a missing one would leave a button that does
// nothing but log), except the garage's own selection and shop scenes, which come with it.
TEST(SceneNames, EveryScreenSceneIsShipped) {
  Engine engine;
  for (const char* scene : {sceneNames::kFirst, sceneNames::kLoading, sceneNames::kWorkShop,
                            sceneNames::kWorkShopHalloween, sceneNames::kModeSelection, sceneNames::kDifficultySelection,
                            sceneNames::kInputSelection, sceneNames::kInGame, sceneNames::kInGameNight, sceneNames::kOptions,
                            sceneNames::kControls, sceneNames::kTimeSelection, sceneNames::kMode1Vs1})
    EXPECT_TRUE(engine.content().hasScene(scene)) << scene;
  // The templates the loading screen brings in by name.
  for (const char* t : {"PrefabsObjects", "MusicSource", "PrefabsPlayerCars", "PrefabsIAcars", "PrefabsRoads", "PrefabsList"})
    EXPECT_TRUE(engine.content().hasTemplate(t)) << t;
}

}  // namespace
}  // namespace sk
