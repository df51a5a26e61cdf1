// Every scene and template the game ships must load: a designer's typo fails here, naming the
// file, object, component and field, instead of at run time. The catalogue must name templates
// that exist and cover every road kind, motorcycle and rider, and the riding scenes must start
// a ride.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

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

// ---- hostile content ----

// A value of another type than the one written there: text becomes a number, anything else text.
nlohmann::json otherType(const nlohmann::json& v) {
  if (v.is_string() || v.is_null()) return 5;
  return "x";
}

struct Site {
  nlohmann::json::json_pointer at;
  std::string field;  // what the load error must name
};

// Every node key and component field of an object tree, each (component, field) once per file,
// and the first item of each list.
void collect(const nlohmann::json& node, const nlohmann::json::json_pointer& at, std::set<std::string>& seen,
             std::vector<Site>& out) {
  if (!node.is_object()) return;
  auto add = [&](const std::string& kind, const std::string& key, const nlohmann::json& v,
                 const nlohmann::json::json_pointer& p) {
    if (!seen.insert(kind + "." + key).second) return;
    out.push_back({p, key});
    if (v.is_array() && !v.empty() && key != "children" && key != "components") out.push_back({p / 0, key});
  };
  for (auto& [key, v] : node.items()) add("node", key, v, at / key);
  if (auto c = node.find("components"); c != node.end() && c->is_array())
    for (size_t i = 0; i < c->size(); ++i)
      if ((*c)[i].is_object())
        for (auto& [key, v] : (*c)[i].items())
          add((*c)[i].value("type", std::string("?")), key, v, at / "components" / i / key);
  if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
    for (size_t i = 0; i < ch->size(); ++i) collect((*ch)[i], at / "children" / i, seen, out);
}

// Every shipped scene and template, with each field in turn given a value of the wrong type,
// is a load error naming the file and the field: never an abort, never a value quietly ignored.
TEST(HostileContent, AWrongTypeAnywhereIsALoadErrorNamingFileAndField) {
  namespace fs = std::filesystem;
  log::setQuiet(true);
  const fs::path shipped = SK_CONTENT_DIR;
  const fs::path root = fs::temp_directory_path() / ("sk_hostile_content_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  for (auto& e : fs::directory_iterator(shipped)) {
    if (e.path().filename() == "scenes" || e.path().filename() == "templates") fs::copy(e.path(), root / e.path().filename(), fs::copy_options::recursive);
    else fs::create_symlink(e.path(), root / e.path().filename());
  }
  int checked = 0;
  for (const char* folder : {"templates", "scenes"}) {
    Engine lister(root.string());
    auto names = std::string(folder) == "scenes" ? lister.content().listScenes() : lister.content().listTemplates();
    for (const std::string& name : names) {
      const std::string rel = std::string(folder) + "/" + name + ".json";
      const fs::path file = root / rel;
      std::ifstream in(file);
      std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const nlohmann::json doc = nlohmann::json::parse(original, nullptr, true, true);
      std::vector<Site> sites;
      std::set<std::string> seen;
      if (doc.contains("objects"))
        for (size_t i = 0; i < doc["objects"].size(); ++i)
          collect(doc["objects"][i], nlohmann::json::json_pointer("/objects") / i, seen, sites);
      else
        collect(doc.contains("object") ? doc["object"] : doc,
                doc.contains("object") ? nlohmann::json::json_pointer("/object") : nlohmann::json::json_pointer(), seen,
                sites);
      for (const Site& site : sites) {
        nlohmann::json bad = doc;
        bad[site.at] = otherType(doc[site.at]);
        std::ofstream(file, std::ios::trunc) << bad.dump();
        SCOPED_TRACE(rel + " " + site.at.to_string());
        Engine engine(root.string());
        try {
          if (std::string(folder) == "scenes") {
            for (GameObject* r : engine.content().buildScene(engine, name)) engine.discard(r);
          } else {
            engine.content().buildTemplate(engine, name, nullptr, /*prototype=*/true);
          }
          ADD_FAILURE() << "loaded as if nothing were wrong";
        } catch (const ContentError& e) {
          const std::string what = e.what();
          EXPECT_NE(what.find(rel), std::string::npos) << what;
          EXPECT_NE(what.find(site.field), std::string::npos) << what;
        } catch (const std::exception& e) {
          ADD_FAILURE() << "not a load error: " << e.what();
        }
        ++checked;
      }
      std::ofstream(file, std::ios::trunc) << original;
    }
  }
  log::setQuiet(false);
  RecordProperty("fields", checked);
  EXPECT_GT(checked, 1000);
  fs::remove_all(root);
}

}  // namespace
}  // namespace sk
