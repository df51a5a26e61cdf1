// The settings: fresh-install defaults, the stored keys and their 1/0 booleans, the garage and
// ride scene choices and the two offer pop-up policies.
#include <gtest/gtest.h>

#include "RunWorld.h"
#include "platform/Log.h"
#include "core/Common.h"

namespace sk::test {
namespace {

// RunWorld resets the configuration when it is built and when it is destroyed, so the instance is
// asked for again at each use and not kept from one world to the next.
Configuration& cfg() { return Configuration::Instance(); }

TEST(ConfigurationDefaults, FreshInstall) {
  // RunWorld stores the tutorial as seen before it runs this callback; deleteAll() removes that
  // too, leaving truly empty preferences. The empty scene name means no scene is loaded.
  RunWorld w("", [](Engine& e) { e.prefs().deleteAll(); });
  Configuration& c = cfg();
  // sInputMode lists the throttle first and the steering second.
  EXPECT_EQ(c.getInputMode(), (sInputMode{eInputMode::accelerateTouchButton, eInputMode::turnTouchButton}));
  EXPECT_EQ(c.getPlayerCarType(), ePlayerCarType::MotoDucati900);
  EXPECT_EQ(c.getPlayerConductorType(), ePlayerConductorType::BikerMale);
  EXPECT_EQ(c.getGameMode(), eGameMode::OneWay);
  EXPECT_EQ(c.getRaceModeDifficult(), eIALevel::Basic);
  EXPECT_TRUE(c.getSound());
  EXPECT_FALSE(c.getMusicInGame());  // the first start writes 1; until then no music
  EXPECT_EQ(c.getMusic(), c.getMusicInGame());
  EXPECT_FALSE(c.getNightMode());
  EXPECT_EQ(c.getLevelTournament(), 1);
  EXPECT_EQ(c.getCamara(), eCamara::Camara1);
  // Runs the other way round from the flags below: it starts true, and setCameraHandShowed()
  // stores 0.
  EXPECT_TRUE(c.getCameraHandShowed());
  EXPECT_FALSE(c.getInputSelectionShowed());
  EXPECT_FALSE(c.getTutorialShowed());
  EXPECT_FALSE(c.getLoginLeaderboardShowed());
  EXPECT_EQ(c.getHighScore(), 0);
  EXPECT_EQ(c.getIndexCarSelect(), 0);
  EXPECT_EQ(c.getIndexConductorSelect(), 0);
  EXPECT_EQ(c.getIndexPlayerSelect(), 0);
  EXPECT_EQ(c.getPlayerCarColor(ePlayerCarType::MotoLotus), 0);
  EXPECT_EQ(c.getPlayerConductorColor(ePlayerConductorType::Grimbald), 0);
  EXPECT_EQ(c.GetSceneWorkShopString(), "SceneWorkShop");
}

TEST(ConfigurationDefaults, StoredValuesAreLoaded) {
  RunWorld w("", [](Engine& e) {
    // Steering and throttle share one enum: 0 to 2 are steering modes and 3 to 5 throttle modes.
    // So 1 is turnAccelerometer and the 5 below is accelerateTouchArea.
    e.prefs().setInt("TurnMode", 1);
    e.prefs().setInt("AccelerationMode", 5);
    e.prefs().setInt("PlayerCar", 5);
    e.prefs().setInt("PlayerConductor", 2);  // written, never read back
    e.prefs().setInt("Sound", 0);
    e.prefs().setInt("MusicInGame", 1);
    e.prefs().setFloat("Score", 12.5f);
  });
  Configuration& c = cfg();
  EXPECT_EQ(c.getInputMode(), (sInputMode{eInputMode::accelerateTouchArea, eInputMode::turnAccelerometer}));
  EXPECT_EQ(c.getPlayerCarType(), ePlayerCarType::MotoLotus);
  EXPECT_EQ(c.getPlayerConductorType(), ePlayerConductorType::BikerMale);
  EXPECT_FALSE(c.getSound());
  EXPECT_TRUE(c.getMusicInGame());
  EXPECT_TRUE(c.getMusic());
  EXPECT_FLOAT_EQ(c.getScore(), 12.5f);
}

// Stored values that are no value of their kind must not reach the tables they index.
TEST(ConfigurationDefaults, OutOfRangeStoredChoicesReadAsDefaults) {
  // The capture starts before the world is built, so a warning is caught whenever the stored
  // values are first read.
  LogCapture logs;
  RunWorld w("", [](Engine& e) {
    e.prefs().setInt("TurnMode", 4);          // a throttle mode where a steering mode belongs
    e.prefs().setInt("AccelerationMode", 9);
    e.prefs().setInt("PlayerCar", 7);         // MaxCars is a count, not a motorcycle
    e.prefs().setInt("Camara", -3);
  });
  Configuration& c = cfg();
  EXPECT_EQ(c.getInputMode(), sInputMode{});
  EXPECT_EQ(c.getPlayerCarType(), ePlayerCarType::MotoDucati900);
  EXPECT_EQ(c.getCamara(), eCamara::Camara1);
  // The warning must name both the key and the value it refused, so that a damaged preference can
  // be found from the log.
  EXPECT_TRUE(logs.contains("\"PlayerCar\" holds 7")) << logs.text();
  EXPECT_TRUE(logs.contains("\"TurnMode\" holds 4")) << logs.text();
}

// The stored selections the screens and the run index with: a damaged one reads as the default
// and says so in the log; a good one reads as stored.
TEST(ConfigurationDefaults, StoredSelectionIndexesAreCheckedBeforeUse) {
  // `bad` is stored first and must read as `def` with a warning; `good` is stored next and must
  // read back unchanged.
  struct Case {
    const char* key;
    int bad, good, def;
    std::function<int(Configuration&)> read;
  };
  // Several rows sit on the edge of a range: motorcycle index 7 is refused and 6 kept, -1 refused
  // and 0 kept, level 29 refused and 28 kept. Levels start at 1, so 0 is refused there. The number
  // ending a colour key is the type's enum value: 4 is MotoDucati900.
  const std::vector<Case> cases = {
      {"IndexCarSelection", 7, 6, 0, [](Configuration& c) { return c.getIndexCarSelect(); }},
      {"IndexCarSelection", -1, 0, 0, [](Configuration& c) { return c.getIndexCarSelect(); }},
      {"IndexConductorSelection", 4, 3, 0, [](Configuration& c) { return c.getIndexConductorSelect(); }},
      {"IndexPlayerSelection", 99, 2, 0, [](Configuration& c) { return c.getIndexPlayerSelect(); }},
      {"PlayerCarColor_4", -2, 3, 0, [](Configuration& c) { return c.getPlayerCarColor(ePlayerCarType::MotoDucati900); }},
      {"PlayerCarColor_1", 100000, 4, 0, [](Configuration& c) { return c.getPlayerCarColor(ePlayerCarType::MotoDucati1199); }},
      {"PlayerConductorColor_2", -5, 1, 0,
       [](Configuration& c) { return c.getPlayerConductorColor(ePlayerConductorType::Grimbald); }},
      {"LevelTournament", 0, 17, 1, [](Configuration& c) { return c.getLevelTournament(); }},
      {"LevelTournament", 29, 28, 1, [](Configuration& c) { return c.getLevelTournament(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.key) + " = " + std::to_string(k.bad));
    {
      // The block ends this world before the next one is built. Both take the same data folder,
      // named after the test, and the constructor empties it, so two living worlds would disturb
      // each other.
      LogCapture logs;
      RunWorld w("", [&](Engine& e) { e.prefs().setInt(k.key, k.bad); });
      EXPECT_EQ(k.read(cfg()), k.def);
      EXPECT_TRUE(logs.contains(std::string("\"") + k.key + "\" holds " + std::to_string(k.bad))) << logs.text();
    }
    RunWorld w("", [&](Engine& e) { e.prefs().setInt(k.key, k.good); });
    EXPECT_EQ(k.read(cfg()), k.good);
  }
}

// Each stored steering mode and throttle mode may be valid alone and still make no scheme the
// screens offer: that pair reads as the on-screen buttons.
TEST(ConfigurationDefaults, AStoredPairThatIsNoSchemeReadsAsTheButtons) {
  struct Case {
    int turn, accelerate;
    bool scheme;
  };
  // Only 0 with 3, 1 with 5 and 2 with 4 form a scheme. The last three rows use modes that are
  // each in range but don't belong together.
  for (Case k : std::vector<Case>{{0, 3, true}, {1, 5, true}, {2, 4, true}, {0, 5, false}, {1, 3, false}, {2, 3, false}}) {
    SCOPED_TRACE(std::to_string(k.turn) + "," + std::to_string(k.accelerate));
    LogCapture logs;
    RunWorld w("", [&](Engine& e) {
      e.prefs().setInt("TurnMode", k.turn);
      e.prefs().setInt("AccelerationMode", k.accelerate);
    });
    sInputMode m = cfg().getInputMode();
    if (k.scheme) {
      EXPECT_EQ(int(m.turnMode), k.turn);
      EXPECT_EQ(int(m.accelerateMode), k.accelerate);
    } else {
      // The whole pair falls back, not just the half that doesn't fit: a stored 1,3 doesn't keep
      // its steering mode 1.
      EXPECT_EQ(m, sInputMode{});
      EXPECT_TRUE(logs.contains("none of the three")) << logs.text();
    }
  }
}

// Booleans are stored as 1 and 0; anything but exactly 1 reads as false.
TEST(ConfigurationBooleans, TrueOnlyWhenExactlyOne) {
  struct Case {
    const char* key;
    std::function<bool(Configuration&)> read;
  };
  // MusicInGame is listed twice because getMusic() answers from that key as well as
  // getMusicInGame().
  const std::vector<Case> cases = {
      {"Sound", [](Configuration& c) { return c.getSound(); }},
      {"MusicInGame", [](Configuration& c) { return c.getMusicInGame(); }},
      {"MusicInGame", [](Configuration& c) { return c.getMusic(); }},
      {"TutorialShow", [](Configuration& c) { return c.getTutorialShowed(); }},
      {"InputSelection", [](Configuration& c) { return c.getInputSelectionShowed(); }},
      {"CameraHand", [](Configuration& c) { return c.getCameraHandShowed(); }},
      {"LoginLeaderboardShowed", [](Configuration& c) { return c.getLoginLeaderboardShowed(); }},
  };
  for (const Case& k : cases) {
    // 2 and -1 would both count as true in a plain int-to-bool conversion; here they must read as
    // false.
    for (int stored : {1, 0, 2, -1}) {
      SCOPED_TRACE(std::string(k.key) + " = " + std::to_string(stored));
      RunWorld w("", [&](Engine& e) { e.prefs().setInt(k.key, stored); });
      EXPECT_EQ(k.read(cfg()), stored == 1);
    }
  }
}

TEST(ConfigurationKeys, SettersWriteTheirKeys) {
  RunWorld w("");
  Prefs& p = w.engine->prefs();
  Configuration& c = cfg();
  c.setTurnMode(eInputMode::turnTouchArea);
  c.setAccelerationMode(eInputMode::accelerateAutomatic);
  c.setPlayerCarType(ePlayerCarType::MotoHarley);
  c.setPlayerConductorType(ePlayerConductorType::GhostPumpkin);
  c.setIndexCarSelected(3);
  c.setIndexConductorSelected(2);
  c.setPlayerCarColor(ePlayerCarType::MotoDucati900, 2);
  c.setPlayerConductorColor(ePlayerConductorType::SexyGirl, 1);
  c.setCamara(eCamara::Camara2);
  c.setHighScore(4321.5f);
  c.setCameraHandShowed();
  c.setInputSelectionShowed();
  c.setTutorialShowed();
  c.setLoginLeaderboardShowed();
  // -9 is the fallback for a missing key and a value no setter here writes, so a key that was
  // never stored, or stored under another name, fails the check instead of passing by luck.
  EXPECT_EQ(p.getInt("TurnMode", -9), 2);
  EXPECT_EQ(p.getInt("AccelerationMode", -9), 4);
  EXPECT_EQ(p.getInt("PlayerCar", -9), 6);
  EXPECT_EQ(p.getInt("PlayerConductor", -9), 3);
  EXPECT_EQ(p.getInt("IndexCarSelection", -9), 3);
  EXPECT_EQ(p.getInt("IndexConductorSelection", -9), 2);
  // The key ends in the motorcycle's enum value, 4, not in the index selected above, 3. The
  // rider's colour key is built the same way, with 1 for SexyGirl.
  EXPECT_EQ(p.getInt("PlayerCarColor_4", -9), 2);
  EXPECT_EQ(p.getInt("PlayerConductorColor_1", -9), 1);
  EXPECT_EQ(p.getInt("Camara", -9), 1);
  EXPECT_FLOAT_EQ(p.getFloat("HighScore", -9), 4321.5f);
  EXPECT_EQ(p.getInt("CameraHand", -9), 0);  // "shown" clears the hint
  EXPECT_EQ(p.getInt("InputSelection", -9), 1);
  EXPECT_EQ(p.getInt("TutorialShow", -9), 1);
  EXPECT_EQ(p.getInt("LoginLeaderboardShowed", -9), 1);
  // The in-memory values follow.
  EXPECT_EQ(c.getInputMode(), (sInputMode{eInputMode::accelerateAutomatic, eInputMode::turnTouchArea}));
  EXPECT_EQ(c.getPlayerCarType(), ePlayerCarType::MotoHarley);
  EXPECT_EQ(c.getPlayerConductorType(), ePlayerConductorType::GhostPumpkin);
  EXPECT_EQ(c.getPlayerCarColor(ePlayerCarType::MotoDucati900), 2);
  EXPECT_FALSE(c.getCameraHandShowed());
  EXPECT_FLOAT_EQ(c.getHighScore(), 4321.5f);
}

TEST(ConfigurationKeys, TogglesFlipAndStoreOneOrZero) {
  RunWorld w("", [](Engine& e) {
    e.prefs().setInt("Sound", 1);
    // Music has a key and a toggle of its own, although getMusic() follows MusicInGame. That is
    // why all three keys are set and checked one by one.
    e.prefs().setInt("Music", 1);
    e.prefs().setInt("MusicInGame", 1);
  });
  Prefs& p = w.engine->prefs();
  Configuration& c = cfg();
  c.changeSound();
  c.changeMusic();
  c.changeMusicInGame();
  EXPECT_FALSE(c.getSound());
  EXPECT_EQ(p.getInt("Sound", -9), 0);
  EXPECT_EQ(p.getInt("Music", -9), 0);
  EXPECT_EQ(p.getInt("MusicInGame", -9), 0);
  EXPECT_FALSE(c.getMusic());
  // The second round shows that a toggle works from the current value and goes back to a stored 1,
  // not merely to some nonzero number.
  c.changeSound();
  c.changeMusic();
  c.changeMusicInGame();
  EXPECT_TRUE(c.getSound());
  EXPECT_EQ(p.getInt("Sound", -9), 1);
  EXPECT_EQ(p.getInt("Music", -9), 1);
  EXPECT_EQ(p.getInt("MusicInGame", -9), 1);
  EXPECT_TRUE(c.getMusic());
}

TEST(ConfigurationKeys, TournamentLevelStopsAt28) {
  struct Case {
    int stored, storedAfter, readAfter;
  };
  // A stored level past the top is left as it is and reads as level 1.
  for (Case c : std::vector<Case>{{1, 2, 2}, {27, 28, 28}, {28, 28, 28}, {40, 40, 1}}) {
    SCOPED_TRACE(c.stored);
    RunWorld w("", [c](Engine& e) { e.prefs().setInt("LevelTournament", c.stored); });
    cfg().setNextLevelTournament();
    // The stored and the read level are checked apart because they can differ. 27 steps to 28 and
    // 28 stays, but 40 remains stored while reading as 1; stepping from the level as read would
    // have stored 2.
    EXPECT_EQ(w.engine->prefs().getInt("LevelTournament"), c.storedAfter);
    EXPECT_EQ(cfg().getLevelTournament(), c.readAfter);
  }
}

TEST(ConfigurationKeys, ResetGameErasesEveryKey) {
  RunWorld w("Empty");
  Prefs& p = w.engine->prefs();
  p.setInt("Sound", 0);
  // A key that none of the settings tests use, to show that the reset clears the whole preference
  // store and not a list of known settings.
  p.setString("returning", "returning");
  w.setCoins(500);
  Market::Store::Instance()->Give("unlockall", 1);
  // Capturing starts after the setup, so only what resetGame() itself logs is searched.
  LogCapture logs;
  cfg().resetGame();
  EXPECT_EQ(w.coins(), 0);  // the inventory goes back to a fresh one too
  EXPECT_EQ(Market::Store::Instance()->FindTicket("unlockall")->Quantity(), 0);
  EXPECT_FALSE(p.hasKey("Sound"));
  EXPECT_FALSE(p.hasKey("returning"));
  EXPECT_TRUE(logs.contains("RESET GAME"));
}

TEST(ConfigurationTables, UpgradeCoefficientPerMotorcycle) {
  RunWorld w("");
  // 0 to 6 are motorcycles. 7 is the count, and -1 and 99 are no type at all; these three get the
  // general 0.05, the same figure as Common's constant below.
  const std::vector<std::pair<int, float>> table = {{0, 0.08f},  {1, 0.07f},  {2, 0.066f}, {3, 0.062f}, {4, 0.05f},
                                                     {5, 0.07f},  {6, 0.04f},  {7, 0.05f},  {-1, 0.05f}, {99, 0.05f}};
  for (auto [car, coef] : table) EXPECT_FLOAT_EQ(cfg().getCoeficienteUpgrade(ePlayerCarType(car)), coef) << car;
  EXPECT_FLOAT_EQ(Common().cCoeficienteUpgrade, 0.05f);
}

TEST(ConfigurationTables, ScaleFactorFollowsTheAspectRatio) {
  RunWorld w("");
  struct Case {
    float width, height, factor;
  };
  // The factor is 0.6 / (height / width), kept between 0.5 and 2. For 1280x720 that is 0.6 /
  // 0.5625, about 1.067; 720x1280 gives 0.3375 and is raised to 0.5; 2000x400 gives 3 and is cut
  // to 2; 1000x600 gives exactly 1.
  for (Case k : {Case{1280, 720, 0.6f / (720.f / 1280.f)}, Case{720, 1280, 0.5f}, Case{2000, 400, 2.0f},
                 Case{1000, 600, 1.0f}}) {
    w.engine->input().setScreenSize(k.width, k.height);
    EXPECT_NEAR(cfg().getScaleXFactor(), k.factor, 1e-5) << k.width << "x" << k.height;
    EXPECT_EQ(cfg().getScaleYFactor(), 1.0f);
  }
}

TEST(ConfigurationScenes, RideAndGarageScenes) {
  {
    RunWorld w("Empty");
    cfg().loadIngame();  // the input scheme is chosen before the very first run
    // One frame is run so that the requested scene change has taken place before the name is read.
    w.frames(1);
    EXPECT_EQ(w.engine->sceneName(), "SceneInputSelection");
  }
  for (bool night : {false, true}) {
    // With the input scheme marked as chosen, loadIngame() goes straight to a ride, and night mode
    // picks which of the two scenes.
    RunWorld w("Empty", [](Engine& e) { e.prefs().setInt("InputSelection", 1); });
    cfg().setNightMode(night);
    cfg().loadIngame();
    w.frames(1);
    EXPECT_EQ(w.engine->sceneName(), night ? "SceneInGameNight" : "SceneInGame");
  }
  RunWorld w("Empty");
  RunWorld::plugin().setProperty("HalloweenEnabled", 1);
  EXPECT_EQ(cfg().GetSceneWorkShopString(), "SceneWorkShopHalloween");
  // Only 1 switches the Halloween garage on; another nonzero value counts as off, like the stored
  // booleans.
  RunWorld::plugin().setProperty("HalloweenEnabled", 2);
  EXPECT_EQ(cfg().GetSceneWorkShopString(), "SceneWorkShop");
}

// The offers appear only to players who removed ads and do not own everything already.
TEST(ConfigurationOffers, UnlockAllOnSecondCallThenEveryFifth) {
  RunWorld w("Empty", [](Engine& e) { e.prefs().setInt("removeads", 1); });
  std::string got;
  // One letter per call, T where the offer is due. The first comes on call 2, then every fifth
  // call after it: 7 and 12.
  for (int i = 0; i < 12; ++i) got += cfg().getShowUnlockGui() ? 'T' : 'f';
  EXPECT_EQ(got, "fTffffTffffT");
  EXPECT_EQ(w.engine->prefs().getInt("UnlockGuiInitialShowed", -9), 1);
  // The count starts again at 1 on the call that shows the offer, not at 0.
  EXPECT_EQ(w.engine->prefs().getInt("UnlockGuiCount", -9), 1);  // the 12th call showed it
}

TEST(ConfigurationOffers, FullVersionOnFirstCallThenEveryEighth) {
  RunWorld w("Empty", [](Engine& e) { e.prefs().setInt("removeads", 1); });
  std::string got;
  for (int i = 0; i < 10; ++i) got += cfg().getShowFullVersion() ? 'T' : 'f';
  EXPECT_EQ(got, "TfffffffTf");  // the 9th call is eight after the first
  // The two offers count apart.
  EXPECT_FALSE(w.engine->prefs().hasKey("UnlockGuiCount"));
}

// While no offer is due the calls must not count either. The missing keys prove it: a player who
// removes the ads later starts from the first call, not from a count built up before.
TEST(ConfigurationOffers, NothingDueWithAdsOrWithEverythingOwned) {
  {
    RunWorld w("Empty");  // ads still shown
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(cfg().getShowFullVersion());
    EXPECT_FALSE(w.engine->prefs().hasKey("FullVersionGuiCount"));
  }
  RunWorld w("Empty", [](Engine& e) { e.prefs().setInt("removeads", 1); });
  // Owning unlockall is what counts as having everything, so both offers stay away even with the
  // ads removed.
  Market::Store::Instance()->Give("unlockall", 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(cfg().getShowFullVersion());
    EXPECT_FALSE(cfg().getShowUnlockGui());
  }
  EXPECT_FALSE(w.engine->prefs().hasKey("FullVersionGuiCount"));
  EXPECT_FALSE(w.engine->prefs().hasKey("FullVersionGuiInitialShowed"));
  EXPECT_FALSE(w.engine->prefs().hasKey("UnlockGuiCount"));
}

TEST(ConfigurationOffers, ServedPropertiesDecide) {
  RunWorld w("Empty", [](Engine& e) { e.prefs().setInt("removeads", 1); });
  // Set once the world exists, because its constructor resets the device services. The value moves
  // the first showing from the second call to the first.
  RunWorld::plugin().setProperty("unlock_all_initial_show", 1);
  RunWorld::plugin().setProperty("unlock_all_repeat_show", 0);  // "never again", not a division by zero
  std::string got;
  for (int i = 0; i < 6; ++i) got += cfg().getShowUnlockGui() ? 'T' : 'f';
  EXPECT_EQ(got, "Tfffff");
}

TEST(ConfigurationTime, PlayedTimeCountsFromInitGameTime) {
  RunWorld w("");
  auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  // Rounding down puts the start up to a second earlier than 90 seconds ago. The tolerance of 2
  // covers that and the time the test itself takes.
  cfg().setInitGameTime(now - std::chrono::seconds(90));
  EXPECT_NEAR(double(cfg().PlayedTime().count()), 90.0, 2.0);
}

}  // namespace
}  // namespace sk::test
