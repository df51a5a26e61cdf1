// The shipped riders and their switch from a seated, animated figure to a ragdoll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motorcycle/AnimatorToRagdoll.h"
#include "motorcycle/IKCtrl.h"
#include "motorcycle/RiderAnimator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "core/PrefabsList.h"

namespace sk {
namespace {

// Loads the four rider templates and checks what each one contains, then how it behaves seated,
// thrown and looking about. AnimatorToRagdoll is at the centre: setSitDown picks the pose the
// RiderAnimator plays, and SetChildRigidBodiesKinimatic(false) turns the seated figure into a
// ragdoll. Frames are stepped by hand, so a test decides exactly how much time passes between an
// action and its check. The rider's surroundings matter too: an object named Game selects the run
// poses, and the motorcycle it is parented to decides whether leaving counts as the player's
// throw.
constexpr float kFrame = 1.f / 60.f;

struct RiderCase {
  const char* templateName;
  ePlayerConductorType type;
};
const RiderCase kRiders[] = {
    {"riders/RiderBikerMale", ePlayerConductorType::BikerMale},
    {"riders/RiderSexyGirl", ePlayerConductorType::SexyGirl},
    {"riders/RiderGrimbald", ePlayerConductorType::Grimbald},
    {"riders/RiderGhostPumpkin", ePlayerConductorType::GhostPumpkin},
};
// These 11 names do double duty: each must be found in every rider, and their number is the exact
// count of rigid bodies expected. The hip comes first as the root of the body, the one part not
// required to have a joint.
const char* kBodyParts[] = {"hip",       "spine",     "head",    "upperArm.R", "forearm.R", "upperArm.L",
                            "forearm.L", "thigh.R",   "shin.R",  "thigh.L",    "shin.L"};

// Depth-first search that includes the root itself and returns the first match, or null when no
// object has the name. If two objects share a name, the one met first in child order wins.
GameObject* findDeep(GameObject& root, const std::string& name) {
  if (root.name == name) return &root;
  for (Transform* c : root.transform().children())
    if (GameObject* o = findDeep(c->gameObject(), name)) return o;
  return nullptr;
}

class CrashRagdoll : public ::testing::Test {
 protected:
  void SetUp() override { log::setQuiet(true); }
  // The quiet flag is set through a free function, not on the fixture's engine, so it has to be
  // put back for the tests that follow.
  void TearDown() override { log::setQuiet(false); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }
  // The log is captured so that a template that fails to load prints its reasons with the failure.
  // The check does not stop the test and null is still returned, so a caller that wants to stop
  // cleanly needs its own ASSERT.
  GameObject* rider(const std::string& t) {
    LogCapture log;
    GameObject* o = engine.instantiate(TemplateRef(t), {}, Quat{});
    EXPECT_NE(o, nullptr) << t << "\n" << log.text();
    return o;
  }
  Engine engine{SK_CONTENT_DIR};
};

TEST_F(CrashRagdoll, EveryShippedRiderHasItsTypeABodyOfJointedPartsHandTargetsAndEverySeatedPose) {
  for (const RiderCase& rc : kRiders) {
    SCOPED_TRACE(rc.templateName);
    GameObject* r = rider(rc.templateName);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tag, "Conductor");
    auto* rag = r->getComponent<AnimatorToRagdoll>();
    ASSERT_NE(rag, nullptr);
    EXPECT_EQ(rag->getConductorType(), rc.type);
    // The type is known in two places, on the rider's component and in PrefabsList by template.
    // Both must agree when a rider is added or renamed.
    EXPECT_EQ(PrefabsList::conductorTypeOf(TemplateRef(rc.templateName)), int(rc.type));
    ASSERT_TRUE(rag->_Spine);
    EXPECT_EQ(rag->_Spine->name, "spine");
    EXPECT_TRUE(rag->_POV);
    for (const char* part : kBodyParts) {
      SCOPED_TRACE(part);
      GameObject* o = findDeep(*r, part);
      ASSERT_NE(o, nullptr);
      EXPECT_NE(o->getComponent<Rigidbody>(), nullptr);
      EXPECT_NE(o->getComponent<Collider>(), nullptr);
      if (std::string(part) != "hip") {
        auto* joint = o->getComponent<CharacterJoint>();
        ASSERT_NE(joint, nullptr);
        EXPECT_TRUE(joint->connectedBody) << "joint not tied to its parent part";
      }
    }
    // Every collider of the rider belongs to one of its own parts, never to the motorcycle
    // it will be seated on.
    std::vector<Collider*> colliders;
    r->getComponentsInChildren<Collider>(colliders, true);
    for (Collider* c : colliders) EXPECT_NE(c->gameObject().getComponent<Rigidbody>(), nullptr) << c->gameObject().name;
    // The loop above has found a body on each of the 11 listed parts, so a body on a twelfth part
    // would show up here as a wrong count.
    EXPECT_EQ(rag->childRigidBodies.size(), std::size(kBodyParts));

    EXPECT_NE(findDeep(*r, "posManoDer"), nullptr);
    auto* ik = r->getComponent<IKCtrl>();
    ASSERT_NE(ik, nullptr);
    EXPECT_TRUE(ik->leftHandObj);

    auto* anim = r->getComponent<RiderAnimator>();
    ASSERT_NE(anim, nullptr);
    // Car 7 has no seat pose of its own and resolves to the idle state, which the animator must
    // therefore have as well.
    for (int car = 0; car <= 7; ++car)
      for (bool inRun : {false, true}) {
        const char* state = AnimatorToRagdoll::sitDownState(ePlayerCarType(car), inRun);
        EXPECT_TRUE(anim->hasState(state)) << state;
      }
  }
}

TEST_F(CrashRagdoll, SeatedPoseFollowsTheMotorcycleAndWhetherARunIsOn) {
  struct Case {
    int car;
    const char* garage;
    const char* run;
  };
  // For cars 0 to 6 the run state is the garage state with "InGame " in front. Car 7 and the
  // out-of-range 42 both fall back to idle_001, with no prefix in a run.
  const Case cases[] = {
      {0, "Ducati 1200", "InGame Ducati 1200"}, {1, "Ducati 1199", "InGame Ducati 1199"},
      {2, "Chopper", "InGame Chopper"},         {3, "Brough", "InGame Brough"},
      {4, "Ducati 900", "InGame Ducati 900"},   {5, "Lotus", "InGame Lotus"},
      {6, "Vespa", "InGame Vespa"},             {7, "idle_001", "idle_001"},
      {42, "idle_001", "idle_001"},
  };
  GameObject* r = rider("riders/RiderBikerMale");
  auto* rag = r->getComponent<AnimatorToRagdoll>();
  auto* anim = r->getComponent<RiderAnimator>();
  step();
  for (bool inRun : {false, true}) {
    // The object carries no Game component; its presence under this name is enough to switch the
    // poses. The first pass creates none and so expects the garage names.
    GameObject* game = inRun ? engine.createObject("Game") : nullptr;
    for (const Case& c : cases) {
      rag->setSitDown(ePlayerCarType(c.car));
      const char* want = inRun ? c.run : c.garage;
      EXPECT_EQ(rag->_nameAnimation, want) << c.car;
      EXPECT_TRUE(anim->IsInState(0, want)) << c.car;
      EXPECT_TRUE(rag->IsAnimationFinsh());
    }
    if (game) engine.destroy(game);
    step();
  }
}

TEST_F(CrashRagdoll, SeatedRiderIsKinematicAndTouchesNothingThenLeavesAtTheMotorcyclesSpeed) {
  // Sleeping is turned off so that the physics cannot put a body to rest while the test is still
  // measuring its motion.
  installPhysics(engine).setSleepingAllowed(false);
  GameObject* bike = engine.createObject("Bike");
  bike->tag = "PlayerCar";
  GameObject* r = rider("riders/RiderSexyGirl");
  r->transform().setParent(&bike->transform());
  auto* rag = r->getComponent<AnimatorToRagdoll>();
  step(2);

  std::vector<Rigidbody*> bodies;
  r->getComponentsInChildren<Rigidbody>(bodies, true);
  // Bodies and colliders are gathered while the rider is still seated and the same pointers are
  // checked after the throw. A hard hit detaches the hip from the rider, so a search from the
  // rider afterwards could miss them.
  ASSERT_EQ(bodies.size(), std::size(kBodyParts));
  for (Rigidbody* b : bodies) EXPECT_TRUE(b->isKinematic) << b->gameObject().name;
  std::vector<Collider*> colliders;
  r->getComponentsInChildren<Collider>(colliders, true);
  for (Collider* c : colliders) EXPECT_FALSE(c->enabled()) << c->gameObject().name;

  // Riding: the seated body goes where the motorcycle goes.
  GameObject* hip = findDeep(*r, "hip");
  Vec3 hipAtStart = hip->transform().position();
  for (int i = 0; i < 30; ++i) {
    // Each frame moves the motorcycle 30 / 60 = 0.5 units, so 30 frames give the 15 units expected
    // of the hip below.
    bike->transform().setPosition(bike->transform().position() + Vec3{0, 0, 30 * kFrame});
    step();
  }
  EXPECT_NEAR(hip->transform().position().z - hipAtStart.z, 15.f, 0.05f);

  int thrownBefore = AnimatorToRagdoll::playerThrowCount(engine);
  const Vec3 bikeVelocity{0, 0, 30};
  // The bodies are released before they are given the velocity, and the colliders come on last. No
  // frame runs between these calls and the checks, so the speeds read below are what the calls
  // set, before gravity or the joints can alter them.
  rag->SetChildRigidBodiesKinimatic(false);
  rag->FuerzaALaEspina(bikeVelocity);
  rag->SetChildCollider(true);
  EXPECT_EQ(AnimatorToRagdoll::playerThrowCount(engine), thrownBefore + 1);
  EXPECT_EQ(r->transform().parent(), nullptr);
  EXPECT_TRUE(rag->isRagdoll());
  EXPECT_FALSE(r->getComponent<RiderAnimator>()->enabled());
  for (Rigidbody* b : bodies) {
    EXPECT_FALSE(b->isKinematic) << b->gameObject().name;
    // The velocity passed to FuerzaALaEspina must reach all 11 bodies, not just the spine;
    // otherwise the joints would drag the slower parts along and the body would lose speed.
    EXPECT_FLOAT_EQ(b->velocity().z, 30.f) << b->gameObject().name;
  }
  for (Collider* c : colliders) EXPECT_TRUE(c->enabled()) << c->gameObject().name;

  // Half a second later the body has flown on, about as far as the motorcycle would have gone.
  float hipZ = hip->transform().position().z;
  // 30 frames are half a second, and 30 units per second over that time is 15 units. The bounds of
  // 10 and 20 leave room for tumbling and for contacts between the parts.
  step(30);
  float flown = hip->transform().position().z - hipZ;
  EXPECT_GT(flown, 10.f);
  EXPECT_LT(flown, 20.f);
  // Dropping it again is not another crash.
  rag->SetChildRigidBodiesKinimatic(false);
  EXPECT_EQ(AnimatorToRagdoll::playerThrowCount(engine), thrownBefore + 1);
}

TEST_F(CrashRagdoll, OnEveryMotorcycleTheHandsHoldTheGrips) {
  // Makes the poses below the run ones, since the seat states differ between garage and run.
  engine.createObject("Game");
  for (const RiderCase& rc : kRiders) {
    GameObject* bike = engine.createObject("Bike");
    bike->transform().setPosition({5, 0, 50});
    GameObject* r = rider(rc.templateName);
    // Seated as the run seats it: turned to face along the road, then parented.
    r->transform().setPosition(bike->transform().position());
    r->transform().rotate({0, 180, 0});
    r->transform().setParent(&bike->transform());
    auto* rag = r->getComponent<AnimatorToRagdoll>();
    GameObject* handR = findDeep(*r, "hand.R");
    GameObject* handL = findDeep(*r, "hand.L");
    GameObject* gripR = findDeep(*r, "posManoDer");
    GameObject* gripL = findDeep(*r, "posManoIzq");
    ASSERT_TRUE(handR && handL && gripR && gripL);
    // Stops before car 7, whose idle pose belongs to no motorcycle and so has no grips to hold.
    for (int car = 0; car < 7; ++car) {
      rag->setSitDown(ePlayerCarType(car));
      step(30);  // past the pose blend
      SCOPED_TRACE(std::string(rc.templateName) + " on " + rag->_nameAnimation);
      EXPECT_LT(distance(handR->transform().position(), gripR->transform().position()), 0.06f);
      EXPECT_LT(distance(handL->transform().position(), gripL->transform().position()), 0.06f);
      // The right grip is on the rider's right: towards +x once seated facing +z.
      EXPECT_GT(gripR->transform().position().x, gripL->transform().position().x);
    }
    engine.destroy(bike);
    step();
  }
}

TEST_F(CrashRagdoll, TheOpponentsRiderLeavingIsNotThePlayersCrash) {
  GameObject* bike = engine.createObject("IACarRace");
  bike->tag = "IACarRace";
  GameObject* r = rider("riders/RiderGrimbald");
  r->transform().setParent(&bike->transform());
  step();
  int before = AnimatorToRagdoll::playerThrowCount(engine);
  // The same call raises the count when the rider sits on the player's motorcycle; here it must
  // leave it alone.
  r->getComponent<AnimatorToRagdoll>()->SetChildRigidBodiesKinimatic(false);
  EXPECT_EQ(AnimatorToRagdoll::playerThrowCount(engine), before);
}

TEST_F(CrashRagdoll, InARunTheHeadLooksOnlyAtTrafficAheadAndTheNearestOne) {
  engine.createObject("Game");
  GameObject* r = rider("riders/RiderBikerMale");
  r->transform().setPosition({5, 0, 100});
  auto* rag = r->getComponent<AnimatorToRagdoll>();
  auto car = [&](const char* name, Vec3 at) {
    GameObject* o = engine.createObject(name);
    o->tag = "IACar";
    o->transform().setPosition(at);
    return o;
  };
  // This car is the closest of the three, 2 units away against about 10 for the near one and 40
  // for the far one. A search by distance alone would choose it, so the test also proves that cars
  // behind are skipped.
  car("behind", {5, 0, 98});
  GameObject* near = car("near", {4, 0, 110});
  car("far", {5, 0, 140});
  step();
  EXPECT_EQ(rag->searchTag, "IACar");
  EXPECT_EQ(rag->DistanciaPOV, 10.f);
  // Called directly so that the choice is made now, whatever the timing of the scans during normal
  // frames.
  rag->ScanForTarget();
  EXPECT_EQ(rag->target.get(), near);
  // The look-at point moves towards the target, not onto it in one frame.
  Vec3 pov = rag->targetPoint->transform().position();
  step();
  Vec3 moved = rag->targetPoint->transform().position();
  EXPECT_LT(distance(moved, near->transform().position()), distance(pov, near->transform().position()));
  // Together with the check above this brackets the movement: the point must get closer in one
  // frame, yet still be more than half a unit short of the target.
  EXPECT_GT(distance(moved, near->transform().position()), 0.5f);
}

}  // namespace
}  // namespace sk
