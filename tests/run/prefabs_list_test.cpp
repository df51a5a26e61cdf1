// The template catalogue: which list each road kind draws from and how motorcycles and riders
// are picked by the type their template names.
#include <gtest/gtest.h>

#include <set>

#include "RunWorld.h"
#include "core/PrefabsList.h"

namespace sk::test {
namespace {

PrefabsList& freshCatalogue(RunWorld& w) {
  GameObject* o = w.engine->createObject("Catalogue");
  return *o->addComponent<PrefabsList>();
}

TEST(PrefabsListRoads, EachKindDrawsFromItsOwnList) {
  RunWorld w("");
  PrefabsList& p = freshCatalogue(w);
  // Give every kind's list one entry of its own number.
  for (int k = 0; k < kRoadTypeCount; ++k) {
    auto* list = const_cast<PrefabsList::List*>(p.roadList(eRoadType(k)));
    ASSERT_NE(list, nullptr) << k;
    *list = {TemplateRef("road" + std::to_string(k))};
  }
  EXPECT_EQ(p.RoadsNewFields.front().name, "road0");
  EXPECT_EQ(p.RoadsNewTunnelIn.front().name, "road15");
  EXPECT_EQ(p.RoadsNewTunnel.front().name, "road16");
  EXPECT_EQ(p.RoadsNewTunnelOut.front().name, "road17");
  EXPECT_EQ(p.RoadsNewDesertBridgeOUT.front().name, "road5");
  EXPECT_EQ(p.RoadsNewCityIn.front().name, "road13");
  for (int k = 0; k < kRoadTypeCount; ++k)
    for (int draw = 0; draw < 5; ++draw)  // a list of one always yields that entry
      EXPECT_EQ(p.getRandomRoad(eRoadType(k)).name, "road" + std::to_string(k));
  EXPECT_TRUE(p.getRandomRoad(eRoadType(18)).empty());
  EXPECT_TRUE(p.getRandomRoad(eRoadType(-1)).empty());
}

TEST(PrefabsListRoads, RandomPickCoversTheListAndEmptyListsGiveNone) {
  RunWorld w("");
  w.engine->random().seed(7);
  PrefabsList& p = freshCatalogue(w);
  p.RoadsNewCity = {"a", "b", "c"};
  std::map<std::string, int> seen;
  for (int i = 0; i < 300; ++i) ++seen[p.getRandomRoad(eRoadType::RoadsCity).name];
  ASSERT_EQ(seen.size(), 3u);
  for (auto& [name, n] : seen) EXPECT_GT(n, 60) << name;  // about 100 each
  EXPECT_TRUE(p.getRandomRoad(eRoadType::RoadsBridge).empty());
}

TEST(PrefabsListMotorcycles, LastMatchWinsElseTheFirstEntry) {
  RunWorld w("");
  PrefabsList& p = freshCatalogue(w);
  // Types come from the template data (also through a copied template) or, when the data
  // does not say, from the dormant copy's own answer.
  p.PlayerCars = {"fixture/Plain", "fixture/CarData1", "fixture/CarAnswer2", "fixture/CarData1b"};
  EXPECT_EQ(p.getPlayerCar(ePlayerCarType::MotoDucati1199).name, "fixture/CarData1b");
  EXPECT_EQ(p.getPlayerCar(ePlayerCarType::MotoChopper).name, "fixture/CarAnswer2");
  EXPECT_EQ(p.getPlayerCar(ePlayerCarType::MotoLotus).name, "fixture/Plain");
  p.PlayerCars.clear();
  EXPECT_TRUE(p.getPlayerCar(ePlayerCarType::MotoLotus).empty());
}

TEST(PrefabsListRiders, LastMatchWinsElseNone) {
  RunWorld w("");
  PrefabsList& p = freshCatalogue(w);
  p.PlayerConductors = {"fixture/Rider1", "fixture/Plain", "fixture/RiderData3", "fixture/Rider0"};
  EXPECT_EQ(p.getPlayerConductor(ePlayerConductorType::SexyGirl).name, "fixture/Rider1");
  EXPECT_EQ(p.getPlayerConductor(ePlayerConductorType::GhostPumpkin).name, "fixture/RiderData3");
  EXPECT_EQ(p.getPlayerConductor(ePlayerConductorType::BikerMale).name, "fixture/Rider0");
  EXPECT_TRUE(p.getPlayerConductor(ePlayerConductorType::Grimbald).empty());
  p.PlayerConductors.push_back("fixture/Rider1");
  EXPECT_EQ(p.getPlayerConductor(ePlayerConductorType::SexyGirl).name, "fixture/Rider1");
}

TEST(PrefabsListService, FirstCatalogueSurvivesAndLaterCopiesGo) {
  RunWorld w("RunFixture");
  PrefabsList* first = PrefabsList::Instance();
  ASSERT_NE(first, nullptr);
  w.engine->loadScene("RunFixture");  // brings its own copy, which must give way
  w.frames(2);
  EXPECT_EQ(PrefabsList::Instance(), first);
  EXPECT_EQ(w.engine->findGameObjectsWithTag("PrefabsList").size(), 1u);
  EXPECT_EQ(first->getIACarsList().size(), 0u);
  EXPECT_EQ(first->getPlayerCar(ePlayerCarType::MotoDucati900).name, "fixture/Moto4");
}

}  // namespace
}  // namespace sk::test
