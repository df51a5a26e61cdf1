/*
 * Checks how the world's look follows the clock, the tunnels and the frame rate. Rules that are
 * plain functions are called directly with a few values; the others build objects in the WorldTest
 * engine and then either call one method or run whole frames. The tunnel tests turn on one piece
 * of shared state, the camera's in-tunnel flag, which both a mouth and the run's start change.
 * Objects whose start depends on their fields are created inactive, filled in and then activated.
 */
#include <cmath>

#include "WorldKit.h"
#include "motorcycle/CameraController.h"
#include "platform/render/Light.h"
#include "world/Daylight.h"
#include "world/DetectInTunnel.h"
#include "world/LODObject.h"
#include "world/LightPolice.h"
#include "world/LightTunnel.h"
#include "platform/Report.h"
#include "world/PerformanceScript.h"
#include "world/TunnelLightController.h"

namespace sk::test {
namespace {

// ---- day and night ----

TEST_F(WorldTest, TheClockWrapsPastMidnightAndCountsDays) {
  GameObject* o = engine.createObject("Daylight");
  auto* d = o->addComponent<Daylight>();
  // At speed 1 an hour lasts one real second, so sixty ticks add one hour: 23.5 + 1 wraps to 0.5.
  // The day count is time elapsed, 1/24, and not the number of midnights passed. SetUp turned
  // night mode off, so finding it on shows that the clock set it.
  d->m_speed = 1;
  d->m_hour = 23.5f;
  for (int i = 0; i < 60; ++i) d->tick(1.f / 60.f);
  EXPECT_NEAR(d->hour(), 0.5f, 1e-3);
  EXPECT_NEAR(d->days(), 1.f / 24.f, 1e-4);
  EXPECT_FLOAT_EQ(d->realSecondsPerHour(), 1.f);
  EXPECT_TRUE(Configuration::Instance().getNightMode());
}

TEST(DaylightRules, NightBoundsAndTheSkyNeverBelowSixTenths) {
  struct Night { float hour; bool night; };
  for (Night n : {Night{5.3f, true}, {22.4f, true}, {5.4f, false}, {22.3f, false}, {0.f, true}, {12.f, false}})
    EXPECT_EQ(Daylight::isNight(n.hour), n.night) << n.hour;
  struct Sky { float r, blend; };
  // The blend is 1 - r, held at 0.6 or more: 0.1 gives 0.9, while 0.8 would give 0.2 and is raised
  // to 0.6.
  for (Sky s : {Sky{0.8f, 0.6f}, {0.1f, 0.9f}, {0.f, 1.f}, {1.5f, 0.6f}}) EXPECT_NEAR(Daylight::skyBlend(s.r), s.blend, 1e-6);
}

TEST_F(WorldTest, ASunWithNoLightStillRunsTheClock) {
  GameObject* sun = engine.createObject("Sun");
  auto* light = sun->addComponent<Light>();
  light->intensity = 0;
  GameObject* o = engine.createObject("Daylight");
  o->setActive(false);
  auto* d = o->addComponent<Daylight>();
  d->m_sun = light;
  d->m_lightIntensity.keys = {{0, 0.1f}, {24, 1}};
  o->setActive(true);
  LogCapture logs;
  // Two ticks but one message: the problem is logged once, not on each tick. A ratio taken with
  // the zero intensity would show below as infinity or NaN.
  d->tick(0.1f);
  d->tick(0.1f);
  EXPECT_EQ(logs.count("intensity is 0"), 1);
  EXPECT_TRUE(std::isfinite(light->intensity));
}

// ---- tunnels ----

class Tunnel : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    GameObject* cam = engine.createObject("Main Camera");
    camera = cam->addComponent<CameraController>();
    GameObject* day = engine.createObject("Daylight");
    lights = day->addComponent<LightTunnel>();
    for (int i = 0; i < 2; ++i)
      lights->_TunnelLight.emplace_back(engine.createObject("TunnelLight", &day->transform())->addComponent<Light>());
    mouth = engine.createObject("Mouth")->addComponent<DetectInTunnel>();
  }
  // The layers being lit, one bit per layer, read from the first of the two tunnel lights.
  int mask() { return lights->_TunnelLight[0]->cullingMask; }
  CameraController* camera = nullptr;
  LightTunnel* lights = nullptr;
  DetectInTunnel* mouth = nullptr;
};

TEST_F(Tunnel, EachMouthFlipsTheLightingAndTheCameraFlag) {
  // cullingMask holds bits, so a layer's number has to be shifted into place before comparing.
  // Outside, the walls are the whole mask; inside, the car's bit joins them.
  const int car = 1 << LayerMask::nameToLayer("Car");
  const int walls = 1 << LayerMask::nameToLayer("ParedTunnel");
  lights->setInTunnelLight(false);
  EXPECT_EQ(mask(), walls);
  mouth->toggle();  // the entry
  EXPECT_TRUE(camera->getCamInTunnel());
  EXPECT_TRUE(mask() & car);
  EXPECT_TRUE(mask() & walls);
  mouth->toggle();  // the exit
  EXPECT_FALSE(camera->getCamInTunnel());
  EXPECT_EQ(mask(), walls);
}

TEST_F(Tunnel, ARunStartingOutsideClearsAFlagLeftByACrashInside) {
  mouth->toggle();  // crashed inside the tunnel, then the run starts again
  ASSERT_TRUE(camera->getCamInTunnel());
  // A mouth just flips the flag and cannot tell an entry from an exit. Left set, the flag would be
  // turned off at the next entry, and inside and outside would stay swapped from there on.
  lights->setInTunnelLight(false);  // what the run manager asks at every run start
  EXPECT_FALSE(camera->getCamInTunnel());
  mouth->toggle();  // the next tunnel's entry lights the inside, not the outside
  EXPECT_TRUE(camera->getCamInTunnel());
  EXPECT_TRUE(mask() & (1 << LayerMask::nameToLayer("Car")));
}

TEST_F(WorldTest, TunnelLampsAheadUnderFiftyAreLitAndThoseBehindGo) {
  GameObject* tube = engine.createObject("TunnelLights");
  auto* ctrl = tube->addComponent<TunnelLightController>();
  auto lamp = [&](float z) {
    GameObject* o = engine.createObject("Lamp", &tube->transform());
    o->transform().setPosition({5, 6, z});
    return o->addComponent<Light>();
  };
  Light* near = lamp(149);
  Light* far = lamp(151);
  // Held by a handle because this lamp is destroyed: the handle turns false, where a raw pointer
  // would dangle. With the bike at 100, the lamps lie 49 ahead, 51 ahead and 1 behind.
  Handle<Light> behind(lamp(99));
  ctrl->updateLamps(100);
  EXPECT_TRUE(near->enabled());
  EXPECT_FALSE(far->enabled());
  engine.frame(kFrame);
  EXPECT_FALSE(behind);
}

TEST(PoliceLights, RedGoesDarkExactlyWhileBlueIsBrightest) {
  // One cycle of sin(5t) takes about 1.26 s, so this covers nearly two. At t = 0.10 the sine is
  // 0.479 and red is still lit; at 0.11 it is 0.523, blue is capped at 0.5 and red is dark.
  for (float t = 0; t < 2.5f; t += 0.01f) {
    float s = std::sin(5 * t);
    EXPECT_FLOAT_EQ(LightPolice::blueAt(t), std::clamp(s, 0.f, 0.5f));
    EXPECT_EQ(LightPolice::redAt(t) == 0.f, s >= 0.5f) << t;
  }
}

// ---- the frame-rate monitor ----

class Monitor : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    GameObject* o = engine.createObject("FPS");
    o->setActive(false);
    fps = o->addComponent<PerformanceScript>();
    // The level is the highest index whose threshold the frame rate reaches: 25 passes 20 but not
    // 40 and gives 1, while 19 gives 0. Objects whose own level is equal or higher are hidden.
    fps->m_lodFPS = {0, 20, 40};
    fps->m_refreshRate = 2;
    o->setActive(true);
    for (int level = 0; level < 3; ++level) {
      GameObject* d = engine.createObject("Detail" + std::to_string(level));
      d->setActive(false);
      d->addComponent<LODObject>()->m_LOD = level;
      d->setActive(true);
      detail.push_back(d);
    }
  }
  // Reads through the stored pointers, so it must not be called once one of the detail objects has
  // been destroyed.
  std::vector<LODObject*> objects() {
    std::vector<LODObject*> v;
    for (GameObject* d : detail) v.push_back(d->getComponent<LODObject>());
    return v;
  }
  PerformanceScript* fps = nullptr;
  std::vector<GameObject*> detail;
};

TEST_F(Monitor, ChoosesTheLevelFromThresholdsAndHidesWhatIsAtOrAbove) {
  EXPECT_EQ(fps->CalculateLOD(25), 1);
  EXPECT_EQ(fps->CalculateLOD(60), 2);
  EXPECT_EQ(fps->CalculateLOD(19), 0);
  fps->Filter(1, objects());
  EXPECT_TRUE(detail[0]->activeSelf());
  EXPECT_FALSE(detail[1]->activeSelf());
  EXPECT_FALSE(detail[2]->activeSelf());
  fps->Filter(2, objects());  // a higher level shows level 1 again
  EXPECT_TRUE(detail[1]->activeSelf());
  EXPECT_FALSE(detail[2]->activeSelf());
  engine.destroy(detail[2]);
  engine.frame(kFrame);
  // The hidden object was on this list; destroying it has to take it off, or a later pass would
  // touch a dead object.
  EXPECT_TRUE(fps->m_filtered.empty());
}

TEST_F(Monitor, AFastDeviceKeepsItsDetail) {
  for (int i = 0; i < 60 * 3; ++i) engine.frame(1.f / 60.f);  // 60 fps, judged after 2 s
  EXPECT_EQ(fps->m_lod, 2);
  EXPECT_TRUE(detail[0]->activeSelf());
  EXPECT_TRUE(detail[1]->activeSelf());
  EXPECT_FALSE(detail[2]->activeSelf());
}

TEST_F(Monitor, ASlowDeviceLosesAllDetailAndLaterObjectsFollow) {
  for (int i = 0; i < 15 * 3; ++i) engine.frame(1.f / 15.f);
  EXPECT_EQ(fps->m_lod, 0);
  for (GameObject* d : detail) EXPECT_FALSE(d->activeSelf());
  // A segment made since brings new detail: the next evaluation hides it too.
  GameObject* late = engine.createObject("Late");
  late->setActive(false);
  late->addComponent<LODObject>()->m_LOD = 1;
  late->setActive(true);
  // Two seconds, one full interval, so the monitor judges once more with the late object present.
  for (int i = 0; i < 15 * 2; ++i) engine.frame(1.f / 15.f);
  EXPECT_FALSE(late->activeSelf());
}

TEST_F(Monitor, TheLevelItPicksIsInTheRunReport) {
  // What a slow machine gave up shows next to any figure measured on it.
  report::clear(engine);
  report::enable(engine, true);
  for (int i = 0; i < 25 * 3; ++i) engine.frame(1.f / 25.f);
  nlohmann::json r = report::build(engine);
  // Switched off and cleared before the assertions, since a failing ASSERT leaves the test at once
  // and would skip the clean-up.
  report::enable(engine, false);
  report::clear(engine);
  ASSERT_TRUE(r.contains("detail_level"));
  EXPECT_EQ(r["detail_level"], nlohmann::json::array({1}));
}

TEST_F(Monitor, AZeroIntervalIsReportedAndChangesNothing) {
  fps->m_refreshRate = 0;
  LogCapture logs;
  for (int i = 0; i < 120; ++i) engine.frame(kFrame);
  EXPECT_EQ(logs.count("m_refreshRate"), 1);
  // Still -1, the value before any level has been chosen, though two seconds have passed.
  EXPECT_EQ(fps->m_lod, -1);
  for (GameObject* d : detail) EXPECT_TRUE(d->activeSelf());
}

}  // namespace
}  // namespace sk::test
