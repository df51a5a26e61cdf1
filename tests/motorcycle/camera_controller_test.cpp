// The chase camera: the pull-back and field of view under throttle and their return, the fixed
// preset, roll, the jitter, the crash view in and out of tunnels, switching presets, the
// speed-lines object of each run, and the tunnel flag across runs and revives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "motorcycle/CameraController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/Camera.h"
#include "core/Configuration.h"
#include "run/Game.h"
#include "core/PrefabsList.h"

namespace sk::test {
namespace {

constexpr float kCamFrame = 1.f / 60.f;

// A camera following a marker that stands in for the motorcycle, with the game's speed-lines
// template in the catalogue.
class ChaseCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    Configuration::Reset();
    log::setQuiet(true);
    GameObject* list = engine.createObject("PrefabsList");
    list->tag = "PrefabsList";
    list->addComponent<PrefabsList>()->VelEffect = TemplateRef{"cameras/VelEffect"};
    bike = engine.createObject("Bike");
    bike->tag = "PlayerCar";
    bike->transform().setPosition({3, 0, 100});
    GameObject* o = engine.createObject("Main Camera");
    o->tag = "MainCamera";
    cam = o->addComponent<Camera>();
    cam->fieldOfView = 20;
    cc = o->addComponent<CameraController>();
    CameraController::Camara chase;  // the constructor's figures
    chase.PlayerPos = true;
    chase.Altura = 3;
    chase.Inclinacion = 10;
    chase.DesplazamientoZ = 6;
    CameraController::Camara fixed;
    fixed.PlayerPos = false;
    fixed.Altura = 7;
    fixed.Inclinacion = 20;
    fixed.DesplazamientoZ = 11;
    cc->Camaras = {chase, fixed};
    cc->_tiempoLerp = 50;  // a whole step per frame: the camera sits where the rules put it
    cc->_TiempoInclinacion = 25;
    cc->_tiempoLerpChoque = 10;
    engine.frame(kCamFrame);  // start
    cc->_posX = 5;
    cc->setPlayerCar(bike);
  }
  void TearDown() override {
    Configuration::Reset();
    log::setQuiet(false);
  }
  void run(float seconds, int accelerate) {
    for (int i = 0; i < int(seconds / kCamFrame + 0.5f); ++i) {
      cc->setAcelerate(accelerate);
      engine.frame(kCamFrame);
    }
  }
  int speedLines() {
    int n = 0;
    engine.visit([&](GameObject& g) {
      n += g.name == "VelEffect";
      return true;
    });
    return n;
  }

  Engine engine{SK_CONTENT_DIR};
  GameObject* bike = nullptr;
  Camera* cam = nullptr;
  CameraController* cc = nullptr;
};

TEST_F(ChaseCamera, AFullPullBackTakesASecondThenEasesBackOverFive) {
  run(1.05f, 1);
  EXPECT_NEAR(cc->maxPosZ, 3, 0.1f);
  EXPECT_NEAR(cam->fieldOfView, 45, 1);
  EXPECT_TRUE(cc->_TiempoIdaOk);
  Vec3 p = cc->transform().position();
  EXPECT_NEAR(p.z, 100 - 6 - cc->maxPosZ, 0.05f) << "further behind by the pull-back";
  EXPECT_NEAR(p.x, 3, 0.05f);
  // The speed lines ride 10 units ahead of the camera while the throttle is open.
  ASSERT_NE(cc->velocityEffect(), nullptr);
  EXPECT_NEAR(cc->velocityEffect()->transform().position().z, p.z + 10, 0.05f);

  float back = cc->maxPosZ;
  run(1, 0);  // coasting: maxPosZ / 5 per second, the view narrows by 25 / 5 degrees a second
  EXPECT_NEAR(cc->maxPosZ, back - back / 5, 0.05f);
  EXPECT_NEAR(cam->fieldOfView, 40, 0.5f);
  run(4, 0);
  EXPECT_NEAR(cam->fieldOfView, 20, 0.01f);
  EXPECT_NEAR(cc->maxPosZ, 0, 0.1f);
}

TEST_F(ChaseCamera, TheCameraRollsWithPartOfTheLean) {
  bike->transform().setEulerAngles({0, 0, 20});
  run(0.1f, 0);
  float roll = cc->transform().eulerAngles().z;
  EXPECT_NEAR(roll, 20 * 0.02f * 25, 0.05f);
  EXPECT_NEAR(cc->transform().eulerAngles().x, 10, 0.05f) << "the preset's pitch";
}

TEST_F(ChaseCamera, TheFixedPresetIgnoresThrottleAndLean) {
  cc->changeCamera();
  bike->transform().setEulerAngles({0, 0, 20});
  run(1, 1);
  Vec3 p = cc->transform().position();
  // Only the jitter (at most 0.01) moves it off the centre line.
  EXPECT_NEAR(p.x, 5, 0.011f);
  EXPECT_NEAR(p.y, 7, 0.011f);
  EXPECT_NEAR(p.z, 100 - 11, 1e-3f);
  EXPECT_NEAR(cc->transform().eulerAngles().z, 0, 1e-3f);
  EXPECT_EQ(cc->maxPosZ, 0);
  EXPECT_EQ(cam->fieldOfView, 20);
}

// A 50-millisecond square around the rule's position, twice as wide under throttle.
TEST_F(ChaseCamera, TheJitterTracesASquare) {
  cc->Camaras[1].Inclinacion = 0;  // camera axes = world axes
  cc->changeCamera();
  for (int accelerate : {0, 1}) {
    float a = accelerate == 1 ? 0.01f : 0.005f;
    cc->timercamera = 0;
    const Vec2 expected[] = {{a, 0}, {0, a}, {-a, 0}, {0, -a}, {0, 0}, {0, 0}};
    for (const Vec2& e : expected) {
      cc->setAcelerate(accelerate);
      engine.frame(0.01f);
      Vec3 p = cc->transform().position();
      EXPECT_NEAR(p.x - 5, e.x, 1e-4f) << "throttle " << accelerate;
      EXPECT_NEAR(p.y - 7, e.y, 1e-4f) << "throttle " << accelerate;
    }
  }
}

TEST_F(ChaseCamera, ThePresetButtonGoesRoundAndIsRemembered) {
  EXPECT_EQ(Configuration::Instance().getCamara(), eCamara::Camara1);
  cc->changeCamera();
  EXPECT_EQ(cc->_camaraActual, 1);
  EXPECT_EQ(Configuration::Instance().getCamara(), eCamara::Camara2);
  cc->changeCamera();
  EXPECT_EQ(cc->_camaraActual, 0);
  EXPECT_EQ(Configuration::Instance().getCamara(), eCamara::Camara1);
  // The next run starts with the stored preset.
  cc->changeCamera();
  cc->_camaraActual = 0;
  cc->init();
  EXPECT_EQ(cc->_camaraActual, 1);
}

TEST_F(ChaseCamera, AfterACrashTheCameraFollowsTheRiderAndStaysUnderATunnelRoof) {
  struct Case {
    const char* what;
    bool tunnel;
    Vec3 camera;
    float hipY;
    bool movesUp;   // towards hip + 5
    bool movesAtAll;
  } cases[] = {
      {"open road", false, {3, 3, 80}, 0, true, true},
      {"tunnel, hip on the road", true, {3, 3, 80}, 0, false, true},
      {"tunnel, hip low enough to rise", true, {3, 3, 80}, -1.5f, true, true},
      {"tunnel, camera beyond the wall", true, {10.5f, 3, 80}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* hip = engine.createObject("Hip");
    hip->tag = "Conductor";
    hip->transform().setPosition({3, c.hipY, 100});
    cc->transform().setPosition(c.camera);
    cc->CamInTunnel(c.tunnel);
    cc->setCameraInCollision(true);
    cc->_playerCar = hip;
    engine.frame(kCamFrame);
    Vec3 p = cc->transform().position();
    if (!c.movesAtAll) {
      EXPECT_EQ(p, c.camera);
    } else {
      float step = 0.02f * 10;
      EXPECT_NEAR(distance(p, c.camera), step, 1e-3f) << "a move-towards step per frame";
      EXPECT_GT(p.z, c.camera.z);
      if (c.movesUp) EXPECT_GT(p.y, c.camera.y);
      else EXPECT_FLOAT_EQ(p.y, c.camera.y);
    }
    EXPECT_EQ(cc->velocityEffect(), nullptr) << "the speed lines go in a crash";
    engine.destroy(hip);
    engine.frame(kCamFrame);
  }
}

// A rider thrown at speed slides off across the field: the crash view keeps it in sight the
// whole way instead of drifting behind until it is gone.
TEST_F(ChaseCamera, AfterACrashARiderSlidingAwayFastStaysInView) {
  GameObject* hip = engine.createObject("Hip");
  hip->tag = "Conductor";
  Vec3 at{3, 0.1f, 100};
  hip->transform().setPosition(at);
  cc->transform().setPosition({3, 3, 90});
  cc->setCameraInCollision(true);
  cc->setPlayerCar(hip);
  const Vec3 slide{-20, 0, 55};  // units per second, off the road to the left
  for (int i = 0; i < 60 * 8; ++i) {
    at = at + slide * kCamFrame;
    hip->transform().setPosition(at);
    engine.frame(kCamFrame);
    SCOPED_TRACE(i);
    Vec3 toRider = at - cc->transform().position();
    ASSERT_LT(toRider.length(), 20.f);
    // In front of the camera and within its view cone.
    Vec3 dir = toRider * (1.f / toRider.length());
    ASSERT_GT(dot(dir, cc->transform().forward()), std::cos(cam->fieldOfView * 3.1415926f / 180.f));
  }
}

// Every run start and revive comes through init(): one speed-lines object at a time.
TEST_F(ChaseCamera, EachInitReplacesTheSpeedLines) {
  ASSERT_EQ(speedLines(), 1);
  for (int i = 0; i < 3; ++i) {
    cc->init();
    engine.frame(kCamFrame);
  }
  EXPECT_EQ(speedLines(), 1);
  cc->DestroyEffect();
  engine.frame(kCamFrame);
  EXPECT_EQ(speedLines(), 0);
}

// On the shipped scene: a flag left from the last run would turn the next tunnel's entry into
// an exit; a revive in a tunnel keeps it.
TEST(CameraTunnelFlag, ClearedByANewRunKeptByARevive) {
  device::resetServices();
  Configuration::Reset();
  log::setQuiet(true);
  Engine engine(SK_CONTENT_DIR);
  std::string dir = (std::filesystem::temp_directory_path() / ("sk_camflag_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  engine.setDataDir(dir);
  engine.prefs().setInt(Configuration::kTutorialShow, 1);
  installPhysics(engine);
  engine.loadSceneNow("SceneInGame");
  Game* game = engine.find("Game")->getComponent<Game>();
  auto* cc = engine.find("Main Camera")->getComponent<CameraController>();
  ASSERT_NE(cc, nullptr);
  for (int i = 0; i < 10; ++i) engine.frame(kCamFrame);

  cc->CamInTunnel(true);
  game->init();  // a restart
  EXPECT_FALSE(cc->getCamInTunnel());

  cc->CamInTunnel(true);
  game->setSimpleGameState(eGameState::revive);
  game->setRevive();
  EXPECT_TRUE(cc->getCamInTunnel());
  engine.frame(kCamFrame);
  std::filesystem::remove_all(dir);
  Configuration::Reset();
  device::resetServices();
  log::setQuiet(false);
}

}  // namespace
}  // namespace sk::test
