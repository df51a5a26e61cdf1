// Every scene and template the game ships must load: a designer's typo fails here, naming the
// file, object, component and field, instead of at run time. The catalogue must name templates
// that exist and cover every road kind, motorcycle and rider, and the riding scenes must start
// a ride.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "core/Configuration.h"
#include "run/Game.h"
#include "core/PrefabsList.h"

namespace sk {
namespace {

TEST(ShippedContent, EveryTemplateLoads) {
  Engine engine;
  auto names = engine.content().listTemplates();
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    try {
      GameObject* o = engine.content().buildTemplate(engine, name, nullptr, /*prototype=*/true);
      EXPECT_NE(o, nullptr);
    } catch (const ContentError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(ShippedContent, EverySceneLoads) {
  Engine engine;
  auto names = engine.content().listScenes();
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    try {
      auto roots = engine.content().buildScene(engine, name);
      EXPECT_FALSE(roots.empty());
      for (GameObject* r : roots) engine.discard(r);  // never woken: built only to check the data
    } catch (const ContentError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(ShippedContent, CatalogueCoversEveryKindWithTemplatesThatExist) {
  Engine engine;
  GameObject* o = engine.content().buildTemplate(engine, "PrefabsList", nullptr, /*prototype=*/true);
  ASSERT_NE(o, nullptr);
  PrefabsList* p = o->getComponent<PrefabsList>();
  ASSERT_NE(p, nullptr);
  auto exists = [&](const TemplateRef& t) {
    if (!t.empty()) {
      EXPECT_TRUE(engine.content().hasTemplate(t.name)) << t.name;
    }
  };
  for (int k = 0; k < kRoadTypeCount; ++k) {
    SCOPED_TRACE("road kind " + std::to_string(k));
    const PrefabsList::List* roads = p->roadList(eRoadType(k));
    ASSERT_NE(roads, nullptr);
    EXPECT_FALSE(roads->empty());
    for (const TemplateRef& t : *roads) {
      exists(t);
      GameObject* segment = t.prototype();
      ASSERT_NE(segment, nullptr) << t.name;
      EXPECT_NE(segment->transform().find("FrontLimit"), nullptr) << t.name << " has no \"FrontLimit\" child";
    }
  }
  for (const auto* list : {&p->PlayerCars, &p->PlayerConductors, &p->IACars, &p->BlocksIACars})
    for (const TemplateRef& t : *list) exists(t);
  for (const TemplateRef& t : {p->SkidMark, p->Spark, p->CarFlames, p->CarNitroFlames, p->VelEffect}) exists(t);
  for (int car = 0; car < int(ePlayerCarType::MaxCars); ++car) {
    TemplateRef t = p->getPlayerCar(ePlayerCarType(car));
    EXPECT_EQ(PrefabsList::carTypeOf(t), car) << "no motorcycle of type " << car;
  }
  for (int rider = 0; rider <= int(ePlayerConductorType::GhostPumpkin); ++rider)
    EXPECT_FALSE(p->getPlayerConductor(ePlayerConductorType(rider)).empty()) << "no rider of type " << rider;
}

// The run manager's code leans on a few of its designer values.
TEST(ShippedContent, RidingScenesTuneTheRunSoundly) {
  for (const char* scene : {"SceneInGame", "SceneInGameNight"}) {
    SCOPED_TRACE(scene);
    Engine engine;
    auto roots = engine.content().buildScene(engine, scene);
    Game* g = nullptr;
    for (GameObject* r : roots)
      if (r->name == "Game") g = r->getComponent<Game>();
    ASSERT_NE(g, nullptr) << "no \"Game\" object with a Game component";
    EXPECT_FLOAT_EQ(g->MaxHealth, 100);  // the health bar divides by 100
    EXPECT_GT(g->InitialTime, 0);        // a clock at 0 ends a run at once
    EXPECT_GE(g->lanes().laneCount, 3);  // the race riders start at 1.5 and 2.5 lane widths
    EXPECT_FLOAT_EQ(g->CheckpointInitialMultiplicator, 1);  // the end screen shows the bonus from 1
    EXPECT_GT(g->CheckpointStepMultiplicator, 0);
    EXPECT_GT(g->lanes().roadWidth, 0);
    EXPECT_GT(g->MaxIACarPool, 0);
    EXPECT_GT(g->CoeficienteMoneyDay, 0);
    EXPECT_GT(g->CheckpointTime, 0);
    EXPECT_FALSE(g->_modoDebug);
    std::vector<std::string> clips = {g->_hornSound, g->_skidSound, g->_backfireSound, g->checkpointSound};
    clips.insert(clips.end(), g->_crashSounds.begin(), g->_crashSounds.end());
    EXPECT_FALSE(g->_crashSounds.empty());
    for (const std::string& clip : clips) {
      EXPECT_FALSE(clip.empty());
      EXPECT_TRUE(std::filesystem::exists(engine.content().path("sounds/" + clip))) << clip;
    }
    for (GameObject* r : roots) engine.discard(r);
  }
}

TEST(ShippedContent, RidingScenesStartARide) {
  for (const char* scene : {"SceneInGame", "SceneInGameNight"}) {
    SCOPED_TRACE(scene);
    device::resetServices();
    Configuration::Reset();
    auto dir = std::filesystem::temp_directory_path() / ("sk_content_ride_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
      Engine engine;
      engine.setDataDir(dir.string());
      engine.prefs().setInt(Configuration::kTutorialShow, 1);
      engine.loadSceneNow(scene);
      GameObject* o = engine.find("Game");
      ASSERT_NE(o, nullptr);
      Game* g = o->getComponent<Game>();
      ASSERT_NE(g, nullptr);
      for (int i = 0; i < 240 && g->getGameState() != eGameState::play; ++i) engine.frame(1.f / 60.f);
      EXPECT_EQ(g->getGameState(), eGameState::play);
      ASSERT_NE(g->getPlayerCar(), nullptr);
      EXPECT_EQ(g->getPlayerCar()->tag, "PlayerCar");
      EXPECT_NE(engine.find("Roads"), nullptr);
      for (int i = 0; i < 120; ++i) engine.frame(1.f / 60.f);
      EXPECT_LT(g->getTimer(), g->InitialTime);  // the clock runs
    }
    Configuration::Reset();
    device::resetServices();
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace sk
