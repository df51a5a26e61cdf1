// What a contact does to the player's motorcycle: hard and soft hits, health, the throw, the
// wreck, and the knock-aside of traffic. Contacts are handed to the rules as the physics
// delivers them, so each case controls speed, contact point and the other vehicle exactly.
#include <gtest/gtest.h>

#include "motorcycle/AnimatorToRagdoll.h"
#include "motorcycle/CameraController.h"
#include "motorcycle/CarController.h"
#include "motorcycle/ChoqueController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "core/Configuration.h"
#include "run/Game.h"
#include "world/IACarController.h"
#include "world/IaCarBlockController.h"

namespace sk {
namespace {

constexpr float kFrame = 1.f / 60.f;

class CrashContact : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    Configuration::Instance().setGameMode(eGameMode::OneWay);
  }
  void TearDown() override { log::setQuiet(false); }

  Game* makeGame() {
    game = engine.createObject("Game")->addComponent<Game>();
    game->setGameState(eGameState::play);
    return game;
  }
  // A motorcycle riding along +z at `kph` as shown, its controller standing still so the
  // test's speed and position hold.
  CarController* bike(float kph, const char* tag = "PlayerCar") {
    GameObject* o = engine.createObject(tag);
    o->setActive(false);  // built as a template is: the wreck switched off before it wakes
    o->tag = tag;
    o->transform().setPosition({5, 0, 100});
    auto* rb = o->addComponent<Rigidbody>();
    rb->setVelocity({0, 0, kph / 2});
    auto* wreck = o->addComponent<ChoqueController>();
    wreck->setEnabled(false);
    GameObject* overtake = engine.createObject("Overtake", &o->transform());
    wreck->_Overtake = overtake;
    auto* c = o->addComponent<CarController>();
    c->setEnabled(false);
    c->_game = game;
    c->EsMoto = true;
    o->setActive(true);
    c->speedometer.KPH = kph;
    return c;
  }
  // A traffic vehicle, optionally in a road block.
  IACarController* traffic(bool forward, Vec3 at = {5, 0.1f, 102}, IaCarBlockController** blockOut = nullptr,
                           float blockSpeed = 0) {
    Transform* parent = nullptr;
    if (blockOut) {
      GameObject* b = engine.createObject("Block");
      b->tag = "IACarBlock";
      *blockOut = b->addComponent<IaCarBlockController>();
      (*blockOut)->velocity = blockSpeed;
      parent = &b->transform();
    }
    GameObject* o = engine.createObject("Car", parent);
    o->tag = "IACar";
    o->transform().setPosition(at);
    o->addComponent<BoxCollider>();
    auto* rb = o->addComponent<Rigidbody>();
    rb->isKinematic = false;
    auto* c = o->addComponent<IACarController>();
    c->setEnabled(false);
    c->_forward = forward;
    return c;
  }
  // A contact at (lx, lz) in the motorcycle's own coordinates.
  static Collision touch(CarController& car, GameObject& other, float lx, float lz) {
    Collision c;
    c.gameObject = &other;
    c.collider = other.getComponent<Collider>();
    c.rigidbody = other.getComponent<Rigidbody>();
    ContactPoint p;
    p.point = car.transform().position() + Vec3{lx, 0.5f, lz};
    p.normal = {0, 0, -1};
    c.contacts.push_back(p);
    return c;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }

  Engine engine{SK_CONTENT_DIR};
  Game* game = nullptr;
};

TEST_F(CrashContact, HardOrSoftBySpeedPointAndTheOtherVehicle) {
  struct Case {
    const char* what;
    float kph;
    bool forward;
    float lx, lz;
    int block;  // 0 none, 1 static block, 2 moving block
    bool hard;
  };
  const Case cases[] = {
      {"standing, a car going our way runs into us", 0, true, 0.3f, 1.5f, 0, false},
      {"standing, an oncoming car touches the side", 0, false, 0.3f, 0.5f, 0, false},
      {"standing, an oncoming car hits the front", 0, false, 0.3f, 1.2f, 0, true},
      {"rear-end touch at 80", 80, true, 0.3f, -0.5f, 0, false},
      {"rear-end touch at 80.5", 80.5f, true, 0.3f, -0.5f, 0, true},
      {"frontal at 10, one unit ahead", 10, true, 0.3f, 1.f, 0, true},
      {"at 10, just short of a unit ahead", 10, true, 0.3f, 0.99f, 0, false},
      {"dead centre across", 50, true, 0.f, 0.2f, 0, true},
      {"reversing into a car", -30, true, 0.3f, -0.5f, 0, false},
      {"a static block from the side at walking pace", 5, true, 0.4f, -0.3f, 1, true},
      {"a moving block from the side", 5, true, 0.4f, -0.3f, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeGame();
    float health = game->getHealth();
    CarController* car = bike(c.kph);
    IaCarBlockController* block = nullptr;
    IACarController* other = traffic(c.forward, {5, 0.1f, 102}, c.block ? &block : nullptr, c.block == 2 ? 10.f : 0.f);
    Rigidbody* rb = car->body();
    float vz = rb->velocity().z;
    car->applyContactRules(touch(*car, other->gameObject(), c.lx, c.lz));
    EXPECT_TRUE(other->getCollision());
    EXPECT_TRUE(other->getPlayerCarCollision());
    EXPECT_EQ(car->ChocoLaMoto, c.hard);
    EXPECT_EQ(car->gameObject().getComponent<ChoqueController>()->enabled(), c.hard);
    EXPECT_FLOAT_EQ(game->getHealth(), c.hard ? 0.f : health);
    if (!c.hard) {
      EXPECT_FLOAT_EQ(rb->velocity().z, vz * 0.5f);
    }
    engine.destroy(&game->gameObject());
    engine.destroy(&car->gameObject());
    engine.destroy(&other->gameObject());
    if (block) engine.destroy(&block->gameObject());
    step();
  }
}

TEST_F(CrashContact, ACowCostsATenthOfTheSpeedOnlyOnThePlayersMotorcycle) {
  makeGame();
  GameObject* cow = engine.createObject("Cow");
  cow->tag = "cow";
  cow->addComponent<BoxCollider>();
  CarController* car = bike(120);
  car->applyContactRules(touch(*car, *cow, 0.2f, 1.f));
  EXPECT_FLOAT_EQ(game->getHealth(), 88.f);
  EXPECT_FLOAT_EQ(car->body()->velocity().z, 30.f);
  EXPECT_FALSE(car->ChocoLaMoto);

  // The race opponent meeting a cow slows down but costs the player nothing.
  CarController* opponent = bike(120, "IACarRace");
  opponent->applyContactRules(touch(*opponent, *cow, 0.2f, 1.f));
  EXPECT_FLOAT_EQ(game->getHealth(), 88.f);
  EXPECT_FLOAT_EQ(opponent->body()->velocity().z, 30.f);

  // With 12 or less left the cow ends it.
  game->reduceHealth(760);  // 88 - 76 = 12
  ASSERT_FLOAT_EQ(game->getHealth(), 12.f);
  car->applyContactRules(touch(*car, *cow, 0.2f, 1.f));
  EXPECT_EQ(game->getHealth(), 0.f);
}

TEST_F(CrashContact, EachVehicleHurtsOnceWhileTheKnockAsideRepeats) {
  makeGame();
  CarController* car = bike(60);
  IACarController* other = traffic(true, {6, 0.1f, 100.5f});
  Rigidbody* orb = other->gameObject().getComponent<Rigidbody>();
  car->applyContactRules(touch(*car, other->gameObject(), 0.5f, 0.2f));  // soft, from the side
  EXPECT_FLOAT_EQ(car->body()->velocity().z, 15.f);
  // Knocked aside: spun away from the motorcycle (it is to the right) and slowed to a tenth.
  EXPECT_FLOAT_EQ(orb->angularVelocity().y, 60 * 10 * 0.01f);
  EXPECT_FLOAT_EQ(orb->velocity().z, 1.5f);

  orb->setAngularVelocity({});
  car->speedometer.KPH = 90;  // a second touch, now fast enough for a hard hit
  car->applyContactRules(touch(*car, other->gameObject(), 0.5f, 0.2f));
  EXPECT_FALSE(car->ChocoLaMoto);
  EXPECT_FLOAT_EQ(game->getHealth(), 100.f);
  EXPECT_FLOAT_EQ(car->body()->velocity().z, 15.f);  // not halved again
  EXPECT_FLOAT_EQ(orb->angularVelocity().y, 90 * 10 * 0.01f);

  // The race opponent only knocks traffic aside; it never takes the vehicle's one hit.
  IACarController* next = traffic(true, {4, 0.1f, 100.5f});
  CarController* opponent = bike(60, "IACarRace");
  opponent->applyContactRules(touch(*opponent, next->gameObject(), -0.5f, 1.5f));
  EXPECT_FALSE(next->getPlayerCarCollision());
  EXPECT_FALSE(opponent->ChocoLaMoto);
  EXPECT_FLOAT_EQ(next->gameObject().getComponent<Rigidbody>()->angularVelocity().y, -60 * 10 * 0.01f);
}

TEST_F(CrashContact, AHardHitThrowsTheRiderTheCameraFollowsTheHipAndTheWreckTumbles) {
  makeGame();
  GameObject* camObject = engine.createObject("Main Camera");
  auto* cam = camObject->addComponent<CameraController>();
  CarController* car = bike(100);
  car->_camara = cam;
  GameObject* rider = engine.instantiate(TemplateRef("riders/RiderBikerMale"), car->transform().position(), Quat{});
  ASSERT_NE(rider, nullptr);
  rider->transform().setParent(&car->transform());
  car->_Conductor = rider;
  step();
  Handle<CarController> handle(car);
  GameObject* bikeObject = &car->gameObject();
  GameObject* overtake = car->gameObject().getComponent<ChoqueController>()->_Overtake.get();
  IACarController* other = traffic(true);

  car->applyContactRules(touch(*car, other->gameObject(), 0.1f, 1.5f));
  EXPECT_TRUE(car->ChocoLaMoto);
  EXPECT_EQ(game->getHealth(), 0.f);
  EXPECT_EQ(game->getRevivePosition().z, 100.f);
  // The rider is off the motorcycle, physical, moving on at the motorcycle's speed.
  auto* rag = rider->getComponent<AnimatorToRagdoll>();
  EXPECT_TRUE(rag->isRagdoll());
  EXPECT_EQ(rider->transform().parent(), nullptr);
  GameObject* hip = rag->_hip.get();
  ASSERT_NE(hip, nullptr);
  EXPECT_EQ(hip->transform().parent(), nullptr);
  EXPECT_EQ(cam->_playerCar.get(), hip);
  EXPECT_TRUE(cam->getCameraInCollision());
  EXPECT_FALSE(hip->getComponent<Rigidbody>()->isKinematic);
  EXPECT_FLOAT_EQ(hip->getComponent<Rigidbody>()->velocity().z, 50.f);
  // The motorcycle stops and tumbles; passing vehicles no longer count as overtakes.
  EXPECT_EQ(bikeObject->getComponent<Rigidbody>()->velocity().z, 0.f);
  EXPECT_FALSE(overtake->activeSelf());
  auto* rb = bikeObject->getComponent<Rigidbody>();
  EXPECT_EQ(rb->mass, ChoqueController::cWreckMass);
  EXPECT_TRUE(rb->useGravity);

  // The controller removes itself; whoever kept a handle sees it gone.
  step();
  EXPECT_FALSE(handle);
  EXPECT_EQ(bikeObject->getComponent<CarController>(), nullptr);
}

TEST_F(CrashContact, AWreckComponentWaitsOffOnAFreshMotorcycleAndWrecksOnceTheRiderHasLeft) {
  makeGame();
  GameObject* o = engine.createObject("Fresh");
  o->addComponent<Rigidbody>();
  auto* car = o->addComponent<CarController>();
  auto* wreck = o->addComponent<ChoqueController>();  // as a template lists it: switched on
  EXPECT_FALSE(wreck->enabled());
  EXPECT_TRUE(car->enabled());
  EXPECT_NE(o->getComponent<Rigidbody>()->mass, ChoqueController::cWreckMass);
  wreck->setEnabled(true);
  EXPECT_FALSE(car->enabled());
  EXPECT_EQ(o->getComponent<Rigidbody>()->mass, ChoqueController::cWreckMass);

  GameObject* crashed = engine.createObject("Crashed");
  crashed->addComponent<Rigidbody>();
  auto* crashedCar = crashed->addComponent<CarController>();
  crashedCar->ChocoLaMoto = true;
  auto* late = crashed->addComponent<ChoqueController>();
  EXPECT_TRUE(late->enabled());
  EXPECT_TRUE(late->wrecked());
  EXPECT_FALSE(crashedCar->enabled());
}

TEST_F(CrashContact, InTheGarageContactsDoNothing) {
  CarController* car = bike(100);
  car->_game.reset();
  IACarController* other = traffic(false);
  car->applyContactRules(touch(*car, other->gameObject(), 0.f, 2.f));
  EXPECT_FALSE(car->ChocoLaMoto);
  EXPECT_FALSE(other->getCollision());
  EXPECT_FLOAT_EQ(car->body()->velocity().z, 50.f);
}

}  // namespace
}  // namespace sk
