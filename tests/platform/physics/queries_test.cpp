/*
 * Checks the physics queries (rays, swept spheres, overlaps and box gatherings) against known
 * geometry, so that each expected distance can be worked out by hand. The fixture sets up a row of
 * boxes along +z, and a test adds its own objects beside or among them, then steps the world
 * before it queries. Most results land in a vector shared through the fixture and are compared as
 * lists of object names, which checks order and content together. Two tests at the end of their
 * groups do without the fixture: one looks up layer names with no physics installed, the other
 * feeds text to the settings parser.
 */
#include "PhysicsKit.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/render/MeshRenderer.h"

namespace sk::test {
namespace {

// Boxes 1 unit deep along +z at z = 5 (solid), 10 (trigger), 15 ("Ignore Raycast") and 20
// ("Wall"), crossed by rays from the origin.
class Queries : public PhysicsTest {
 protected:
  // The base set-up has to come first, since the helpers below use what it prepares. With a depth
  // of 1 the near faces lie at z = 4.5, 9.5, 14.5 and 19.5, the numbers behind most distances in
  // these tests. The closing step runs before any test body queries the row.
  void SetUp() override {
    PhysicsTest::SetUp();
    box("Solid", {0, 0, 5}, {2, 2, 1});
    trigger("Zone", {0, 0, 10}, {2, 2, 1});
    box("Hidden", {0, 0, 15}, {2, 2, 1}, kIgnoreRaycastLayer);
    box("Wall", {0, 0, 20}, {2, 2, 1}, LayerMask::nameToLayer("Wall"));
    steps(1);
  }
  // Keeps the order of the hits, so comparing the result also checks the sorting. The name is that
  // of the collider's own object, which for a compound body is the child and not the body.
  std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject()->name);
    return out;
  }
  // Reused by successive queries in a test, which relies on each query replacing the old content:
  // an expected empty list after a filled one would fail if hits were appended.
  std::vector<RaycastHit> hits;
};

TEST_F(Queries, RaycastAllIsNearestFirstAndFilteredByMaskAndTriggers) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    Vec3 origin;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    V expect;
  };
  const int wall = LayerMask::getMask({"Wall"});
  // The lengths bracket the faces: 9.6 just reaches the trigger's face at 9.5, while 4.4 stops
  // short of the solid's at 4.5. The boxes are 2 wide, so a ray at x = 1.5 passes 0.5 beside them.
  // A ray that starts inside a box does not report that box.
  const Case cases[] = {
      {"default layers", {0, 0, 0}, kInfinity, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal,
       V{"Solid", "Zone", "Wall"}},
      {"every layer", {0, 0, 0}, kInfinity, kAllLayers, QueryTriggerInteraction::UseGlobal,
       V{"Solid", "Zone", "Hidden", "Wall"}},
      {"no triggers", {0, 0, 0}, kInfinity, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore,
       V{"Solid", "Wall"}},
      {"wall only", {0, 0, 0}, kInfinity, wall, QueryTriggerInteraction::UseGlobal, V{"Wall"}},
      {"short", {0, 0, 0}, 9.6f, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, V{"Solid", "Zone"}},
      {"too short", {0, 0, 0}, 4.4f, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, V{}},
      {"starts inside the solid", {0, 0, 5}, kInfinity, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal,
       V{"Zone", "Wall"}},
      {"passes beside", {1.5f, 0, 0}, kInfinity, kAllLayers, QueryTriggerInteraction::UseGlobal, V{}},
  };
  for (const Case& c : cases) {
    Physics::raycastAll(Ray{c.origin, Vec3::forward()}, hits, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(names(hits), c.expect) << c.what;
  }
  // The same ray with all defaults must match the first case: no length limit, the ignored layer
  // left out, triggers included. The size is asserted because the lines below index the vector.
  Physics::raycastAll(Ray{{0, 0, 0}, Vec3::forward()}, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hits[2].distance, 19.5f, 1e-3f);
  // Switching trigger hits off for the world changes the default.
  Physics::setQueriesHitTriggers(false);
  Physics::raycastAll(Ray{{0, 0, 0}, Vec3::forward()}, hits);
  EXPECT_EQ(names(hits), (V{"Solid", "Wall"}));
}

TEST_F(Queries, RaycastGivesTheFirstHitWithPointAndNormal) {
  RaycastHit hit;
  // Direction need not be unit length.
  ASSERT_TRUE(Physics::raycast({0.3f, 0.2f, 0}, {0, 0, 3}, hit));
  EXPECT_EQ(hit.gameObject()->name, "Solid");
  // Distance is in world units, not in multiples of the direction: with a direction of length 3,
  // an unscaled parameter would have come out as 1.5.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR((hit.point - Vec3{0.3f, 0.2f, 4.5f}).length(), 0.f, 1e-3f);
  EXPECT_NEAR((hit.normal - Vec3{0, 0, -1}).length(), 0.f, 1e-3f);
  // A static collider has no body to report, so the hit's transform falls back to the collider's
  // own. With a body it is the body's transform, as the compound car shows.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.transform(), &hit.collider->transform());
  // From the other side.
  ASSERT_TRUE(Physics::raycast({0, 0, 30}, Vec3{0, 0, -1}, hit, kInfinity, kAllLayers));
  EXPECT_EQ(hit.gameObject()->name, "Wall");
  EXPECT_NEAR(hit.normal.z, 1.f, 1e-3f);
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vec3::up(), 100.f));
}

TEST_F(Queries, HitsOnABodyNameTheChildColliderAndTheBody) {
  GameObject* car = object("Car", {10, 0, 0});
  GameObject* front = object("Front", {0, 0, 1}, 0, &car->transform());
  GameObject* rear = object("Rear", {0, 0, -1}, 0, &car->transform());
  front->addComponent<BoxCollider>();
  rear->addComponent<SphereCollider>();
  auto* rb = car->addComponent<Rigidbody>();
  // Without this the car would start to fall during the step, and the rays along y = 0 are worked
  // out for where it was placed.
  rb->useGravity = false;
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({10, 0, -10}, Vec3::forward(), hit));
  EXPECT_EQ(hit.gameObject(), rear);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform(), &car->transform());
  // The rear sphere is centred at z = -1 with radius 0.5, so its surface is met at z = -1.5, which
  // is 8.5 from the start at -10.
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
  Physics::raycastAll(Ray{{10, 0, 10}, Vec3{0, 0, -1}}, hits);
  EXPECT_EQ(names(hits), (std::vector<std::string>{"Front", "Rear"}));
}

TEST_F(Queries, MeshCollidersAreHitFromOutsideOnly) {
  GameObject* rock = object("Rock", {-10, 0, 0});
  auto* mr = rock->addComponent<MeshRenderer>();
  // The mesh collider is given no mesh of its own here; the renderer on the same object describes
  // the shape. A size of 2 puts the faces 1 from the centre, hence 5 - 1 = 4 from above and 10 - 1
  // = 9 from the side.
  mr->shape = "box";
  mr->size = {2, 2, 2};
  rock->addComponent<MeshCollider>();
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({-10, 5, 0}, Vec3{0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), rock);
  EXPECT_NEAR(hit.distance, 4.f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
  ASSERT_TRUE(Physics::raycast({-20, 0, 0}, Vec3::right(), hit));
  EXPECT_NEAR(hit.distance, 9.f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.f, 1e-3f);
  // From inside the rock, out through its faces: nothing.
  EXPECT_FALSE(Physics::raycast({-10, 0, 0}, Vec3::up(), 10.f));
  // Both inner rays are 10 long and the faces only 1 away, so it is the facing of the triangles
  // and not the length that rules out a hit.
  EXPECT_FALSE(Physics::raycast({-10, 0, 0}, Vec3{-1, 0, 0}, 10.f));
}

TEST_F(Queries, SphereCastReportsDistancesTravelledAndStartingOverlaps) {
  box("Beside", {0.9f, 0, 7}, {1, 1, 1});  // the ray misses it by 0.4, a 0.5 sphere does not
  box("Around", {0, 0, 0}, {1, 1, 1});     // the sphere starts inside this one
  steps(1);
  Physics::sphereCastAll(Ray{{0, 0, 0}, Vec3::forward()}, 0.5f, hits, 25.f, kDefaultRaycastLayers,
                         QueryTriggerInteraction::Ignore);
  ASSERT_EQ(names(hits), (std::vector<std::string>{"Around", "Solid", "Beside", "Wall"}));
  // Compared exactly: a sphere that already overlaps at the start is reported at zero, not at some
  // small distance. With no face met on the way, the normal is the reverse of the sweep direction.
  EXPECT_EQ(hits[0].distance, 0.f);
  EXPECT_NEAR(hits[0].normal.z, -1.f, 1e-4f);
  EXPECT_NEAR(hits[1].distance, 4.f, 0.02f);     // face at 4.5, less the radius
  EXPECT_NEAR(hits[1].point.z, 4.5f, 0.02f);
  EXPECT_NEAR(hits[3].distance, 19.f, 0.02f);
  // Beside: the sphere meets the near edge (x = 0.4, z = 6.5) 0.3 before its centre gets there.
  EXPECT_NEAR(hits[2].distance, 6.2f, 0.03f);
  RaycastHit first;
  ASSERT_TRUE(Physics::sphereCast(Ray{{0, 0.5f, 2}, Vec3::forward()}, 0.5f, first));
  EXPECT_EQ(first.gameObject()->name, "Solid");
  EXPECT_NEAR(first.distance, 2.f, 0.02f);
  // At height 3 the sphere reaches down to 2.5, well above the row's top at 1.
  EXPECT_FALSE(Physics::sphereCast(Ray{{0, 3, 2}, Vec3::forward()}, 0.5f, first));
}

TEST_F(Queries, OverlapSphereFindsExactOverlapsInAStableOrder) {
  // A long box turned 45 degrees: its bounding box covers (3, 0, 3), its shape does not.
  BoxCollider* diagonal = box("Diagonal", {0, 0, 0}, {10, 1, 0.2f});
  diagonal->transform().setRotation(Quat::euler(0, 45, 0));
  steps(1);
  std::vector<Collider*> found;
  // The turned box runs along (1, 0, -1). Its bounds reach about 3.6 along x and z and so contain
  // (3, 0, 3), yet that point is some 4.2 from the box's axis. The mirrored point (3, 0, -3) lies
  // on the axis, 4.2 from the centre and within the half length of 5.
  EXPECT_EQ(Physics::overlapSphere({3, 0, 3}, 0.5f, found), 0);
  EXPECT_EQ(Physics::overlapSphere({3, 0, -3}, 0.5f, found), 1);
  // Touching both the solid at z = 5 and the zone at z = 10.
  Physics::overlapSphere({0, 0, 7.5f}, 2.1f, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->gameObject().name, "Solid");
  EXPECT_EQ(found[1]->gameObject().name, "Zone");
  Physics::overlapSphere({0, 0, 7.5f}, 2.1f, found, kAllLayers, QueryTriggerInteraction::Ignore);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_TRUE(Physics::checkSphere({0, 0, 15}, 0.1f, kAllLayers));
  EXPECT_FALSE(Physics::checkSphere({0, 0, 15}, 0.1f, kDefaultRaycastLayers));
}

TEST_F(Queries, ColliderRaycastSeesOnlyThatCollider) {
  auto* solid = engine.find("Solid")->getComponent<BoxCollider>();
  auto* wall = engine.find("Wall")->getComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(wall->raycast(Ray{{0, 0, 0}, Vec3::forward()}, hit, 100.f));
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
  // The wall's face is at 19.5, beyond this limit of 10. The solid standing in front of it plays
  // no part in either call.
  EXPECT_FALSE(wall->raycast(Ray{{0, 0, 0}, Vec3::forward()}, hit, 10.f));
  EXPECT_FALSE(solid->raycast(Ray{{0, 0, 5}, Vec3::forward()}, hit, 10.f));  // starts inside
  Bounds b = solid->bounds();
  EXPECT_NEAR((b.center() - Vec3{0, 0, 5}).length(), 0.f, 1e-4f);
  // Extents are half sizes: a box of 2 by 2 by 1 gives 1, 1 and 0.5.
  EXPECT_NEAR((b.extents() - Vec3{1, 1, 0.5f}).length(), 0.f, 1e-4f);
}

TEST_F(Queries, QueriesSeeBodiesWhereTheLastStepLeftThem) {
  Rigidbody* rb = body("Ball", {0, 10, 40});
  rb->useGravity = false;
  steps(1);
  RaycastHit hit;
  // At z = 40 the ray is clear of the row, which ends at 20.5, so only the ball can be met. Its
  // underside is at 10 - 0.5 = 9.5.
  ASSERT_TRUE(Physics::raycast({0, 0, 40}, Vec3::up(), hit));
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST(LayerNames, NamesMasksAndUnknowns) {
  Engine engine{SK_TEST_DIR "/content"};  // no physics back end: names still work
  EXPECT_EQ(LayerMask::nameToLayer("Wall"), 8);
  EXPECT_EQ(LayerMask::nameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::nameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::nameToLayer(""), -1);
  // An unknown name adds no bit. Its layer number is -1, which must not be used as a shift count,
  // so the mask holds just layers 8 and 9.
  EXPECT_EQ(LayerMask::getMask({"Wall", "Ghost", "Nope"}), (1 << 8) | (1 << 9));
  EXPECT_EQ(LayerMask::layerToName(9), "Ghost");
  EXPECT_EQ(LayerMask::layerToName(40), "");
  RaycastHit hit;
  // With no back end installed a query reports no hit instead of failing.
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, Vec3::forward(), hit));
}

TEST(PhysicsSettingsFile, RejectsMalformedSettings) {
  struct Case {
    const char* text;
    const char* errorHas;  // empty: accepted
  };
  // Layer 32 is the first number past the range. A key that is not a number and a name that is not
  // a string get the same message as a number out of range. A flag must be a real boolean, so 1 is
  // refused.
  const Case cases[] = {
      {R"({"layers": {"8": "Car"}, "ignore": [["Car", "Default"]]})", ""},
      {R"({"layers": {"32": "Far"}})", "0-31"},
      {R"({"layers": {"x": "Bad"}})", "0-31"},
      {R"({"layers": {"8": 3}})", "0-31"},
      {R"({"ignore": [["Car"]]})", "entries"},
      {R"({"ignore": [["Default", "Nowhere"]]})", "unknown layer"},
      {R"({"gravity": [0, -9]})", "gravity"},
      {R"({"solverIterations": 0})", "solverIterations"},
      {R"({"queriesHitTriggers": 1})", "queriesHitTriggers"},
      {R"([1, 2])", "object"},
      {R"({"layers": )", "parse"},
  };
  for (const Case& c : cases) {
    // Fresh settings for each case, so nothing parsed earlier can make a later check pass.
    PhysicsSettings s;
    std::string err;
    bool ok = s.parse(c.text, err);
    if (!*c.errorHas) {
      EXPECT_TRUE(ok) << c.text << ": " << err;
      EXPECT_FALSE(s.layersCollide(8, 0));
      EXPECT_TRUE(s.layersCollide(8, 8));
    } else {
      EXPECT_FALSE(ok) << c.text;
      // Looks for a telling fragment only, so the rest of the message can be reworded freely.
      EXPECT_NE(err.find(c.errorHas), std::string::npos) << c.text << ": " << err;
      EXPECT_EQ(s.nameToLayer("Default"), 0);  // unchanged
    }
  }
}

TEST_F(Queries, MayHitInBoxAnswersForTheObjectAHitWouldReport) {
  // A body whose child collider is what a ray meets: a hit reports the body's object.
  GameObject* car = object("Car", {10, 0, 0});
  GameObject* front = object("Front", {0, 0, 1}, 0, &car->transform());
  front->addComponent<BoxCollider>();
  car->addComponent<Rigidbody>()->useGravity = false;
  steps(1);
  auto named = [](const char* name) {
    // Captures the bare pointer, so the text must outlive the returned function. The callers here
    // pass string literals, which last for the whole program.
    return std::function<bool(const GameObject&)>([name](const GameObject& o) { return o.name == name; });
  };
  struct Case {
    const char* what;
    Vec3 min, max;
    const char* wanted;
    QueryTriggerInteraction triggers;
    bool expect;
  };
  // The child's box spans z = 0.5 to 1.5 around x = 10, inside the first query box and 1.5 short
  // of the one that starts at x = 12. For the solid's face at 4.5, a box ending at 4.6 reaches it
  // and one ending at 3.9 does not.
  const Case cases[] = {
      {"the body, by its child's bounds", {9, -1, 0}, {11, 1, 3}, "Car", QueryTriggerInteraction::UseGlobal, true},
      {"not the child itself", {9, -1, 0}, {11, 1, 3}, "Front", QueryTriggerInteraction::UseGlobal, false},
      {"beside the body", {12, -1, 0}, {14, 1, 3}, "Car", QueryTriggerInteraction::UseGlobal, false},
      {"a static solid", {-1, -1, 3}, {1, 1, 4.6f}, "Solid", QueryTriggerInteraction::UseGlobal, true},
      {"short of it", {-1, -1, 0}, {1, 1, 3.9f}, "Solid", QueryTriggerInteraction::UseGlobal, false},
      {"a trigger", {-1, -1, 9}, {1, 1, 11}, "Zone", QueryTriggerInteraction::UseGlobal, true},
      {"a trigger, triggers ignored", {-1, -1, 9}, {1, 1, 11}, "Zone", QueryTriggerInteraction::Ignore, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Physics::mayHitInBox(c.min, c.max, named(c.wanted), kAllLayers, c.triggers), c.expect) << c.what;
  // Whatever the box holds, a ray inside it that meets the wanted object was announced.
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({10, 0, -10}, Vec3::forward(), hit, 20.f));
  // This box has no width or height, just the line of the ray itself, and must still announce the
  // car.
  EXPECT_TRUE(Physics::mayHitInBox({10, 0, -10}, {10, 0, 10}, named("Car")));
  // A ray for wanted objects only gives the same hits on them as one for all, and no others.
  auto wallOrCar = std::function<bool(const GameObject&)>(
      [](const GameObject& o) { return o.name == "Wall" || o.name == "Car"; });
  // The filter is asked about the object a hit would report, here the body's, and rejected boxes
  // nearer than the wall do not block the ray.
  Physics::raycastAll(Ray{{0, 0, 0}, Vec3::forward()}, hits, kInfinity, kAllLayers, QueryTriggerInteraction::UseGlobal,
                      wallOrCar);
  EXPECT_EQ(names(hits), (std::vector<std::string>{"Wall"}));
  EXPECT_NEAR(hits[0].distance, 19.5f, 1e-3f);
  Physics::raycastAll(Ray{{10, 0, -10}, Vec3::forward()}, hits, kInfinity, kAllLayers,
                      QueryTriggerInteraction::UseGlobal, wallOrCar);
  EXPECT_EQ(names(hits), (std::vector<std::string>{"Front"}));  // the collider, on the wanted body
  // So does a swept sphere, also for what it starts in.
  box("Around", {0, 0, 0}, {1, 1, 1});
  steps(1);
  auto aroundOrWall = std::function<bool(const GameObject&)>(
      [](const GameObject& o) { return o.name == "Around" || o.name == "Wall"; });
  Physics::sphereCastAll(Ray{{0, 0, 0}, Vec3::forward()}, 0.5f, hits, 25.f, kAllLayers,
                         QueryTriggerInteraction::UseGlobal, aroundOrWall);
  EXPECT_EQ(names(hits), (std::vector<std::string>{"Around", "Wall"}));
}


TEST_F(Queries, RaysAmongAGatheringFindWhatPlainRaysFind) {
  // Beside the row of boxes: a kinematic car moved this step, and a body gliding sideways and
  // pushed during the step, so that its shape now lies 0.04 past the tight bounds Bullet gave
  // it before the push, though inside the looser leaf of its broadphase tree.
  Rigidbody* car = body("Car", {3, 0, 8}, {1, 1, 2}, true);
  Rigidbody* shoved = body("Shoved", {-3, 0, 12});
  shoved->useGravity = false;
  // Drag would lower the speed of 5 that the position of the sliver below is computed from.
  shoved->drag = 0;
  shoved->setVelocity({5, 0, 0});
  steps(3);
  car->movePosition({3, 0, 9});
  const float x0 = shoved->transform().position().x;
  // Scaling by the mass makes this an acceleration of 100 whatever the body weighs. Over one step
  // of 0.02 that adds 2 to the speed and 2 * 0.02 = 0.04 to the distance.
  shoved->addForce({100 * shoved->mass, 0, 0});  // 0.04 further than its speed alone takes it
  steps(1);
  const float sliver = x0 + 0.5f + 5 * kStep + 0.03f;  // inside the shape, outside the tight bounds
  // Guards the premise of the sliver case. The leading face ends near x0 + 0.64 and the ray runs
  // at x0 + 0.63, while the speed alone would have brought the face only to x0 + 0.60.
  ASSERT_GT(shoved->transform().position().x + 0.5f, sliver);
  auto any = std::function<bool(const GameObject&)>([](const GameObject&) { return true; });
  auto notSolid = std::function<bool(const GameObject&)>([](const GameObject& o) { return o.name != "Solid"; });
  Physics::Nearby near;
  // The box has to enclose every ray in the cases below, or plain rays could meet things that the
  // gathering was never asked for.
  ASSERT_TRUE(Physics::gatherInBox({-5, -2, -1}, {5, 2, 25}, near, any, kAllLayers, QueryTriggerInteraction::Collide));
  struct Case {
    const char* what;
    Ray ray;
    float length;
    int mask;
    QueryTriggerInteraction triggers;
    const std::function<bool(const GameObject&)>* wanted;
  };
  // The car is 2 deep and moved from z = 8 to 9, so it now spans 8 to 10. The ray at 7.2 crosses
  // only its former place, which would expose stale bounds.
  const Case cases[] = {
      {"along the row", {{0, 0, 0}, Vec3::forward()}, 24.f, kAllLayers, QueryTriggerInteraction::Collide, &any},
      {"default layers, no triggers", {{0, 0, 0}, Vec3::forward()}, 24.f, kDefaultRaycastLayers,
       QueryTriggerInteraction::Ignore, &any},
      {"from inside the solid", {{0, 0, 5}, Vec3::forward()}, 19.f, kAllLayers, QueryTriggerInteraction::Collide, &any},
      {"wanted ones only", {{0, 0, 0}, Vec3::forward()}, 24.f, kAllLayers, QueryTriggerInteraction::Collide, &notSolid},
      {"across the moved car", {{4.5f, 0, 9}, {-1, 0, 0}}, 9.f, kAllLayers, QueryTriggerInteraction::Collide, &any},
      {"where the car was", {{4.5f, 0, 7.2f}, {-1, 0, 0}}, 9.f, kAllLayers, QueryTriggerInteraction::Collide, &any},
      {"along the shoved body's path", {{-4.9f, 0, 12}, Vec3::right()}, 9.f, kAllLayers,
       QueryTriggerInteraction::Collide, &any},
      {"through the shoved body's leading sliver", {{sliver, 0, 10}, Vec3::forward()}, 4.f, kAllLayers,
       QueryTriggerInteraction::Collide, &any},
      {"slanting through all", {{-4, 0, 0}, Vec3{0.35f, 0, 1}.normalized()}, 24.f, kAllLayers,
       QueryTriggerInteraction::Collide, &any},
  };
  std::vector<RaycastHit> plain;
  for (const Case& c : cases) {
    Physics::raycastAll(c.ray, plain, c.length, c.mask, c.triggers, *c.wanted);
    Physics::raycastAll(near, c.ray, hits, c.length, c.mask, c.triggers, *c.wanted);
    EXPECT_EQ(names(hits), names(plain)) << c.what;
    // Exact comparison works because the case holds a copy of this very value. Checking the name
    // keeps two equally empty lists from passing as agreement.
    if (c.ray.origin.x == sliver) {
      EXPECT_EQ(names(plain), (std::vector<std::string>{"Shoved"}));
    }
    // The name check above does not stop the test, so the lists may differ in length here and the
    // loop stays within the shorter one. Distances must be identical, not merely close.
    for (size_t i = 0; i < std::min(hits.size(), plain.size()); ++i)
      EXPECT_EQ(hits[i].distance, plain[i].distance) << c.what << " " << i;
  }
  // The vector still holds the last case, the slanting ray, so this shows that it really met
  // something.
  EXPECT_FALSE(names(hits).empty());
  // Nothing wanted in the box: an empty gathering, and rays among it meet nothing.
  auto nobody = std::function<bool(const GameObject&)>([](const GameObject& o) { return o.name == "Nobody"; });
  // The gathering from above is reused on purpose: one that finds nothing must also clear what it
  // held before.
  EXPECT_FALSE(Physics::gatherInBox({-5, -2, -1}, {5, 2, 25}, near, nobody));
  EXPECT_TRUE(near.empty());
  EXPECT_EQ(Physics::raycastAll(near, Ray{{0, 0, 0}, Vec3::forward()}, hits, 24.f, kAllLayers,
                                QueryTriggerInteraction::Collide, any),
            0);
  // Triggers left out of the gathering stay out of the rays, even if those would take them.
  ASSERT_TRUE(Physics::gatherInBox({-1, -1, 0}, {1, 1, 11}, near, any, kAllLayers, QueryTriggerInteraction::Ignore));
  Physics::raycastAll(near, Ray{{0, 0, 0}, Vec3::forward()}, hits, 11.f, kAllLayers, QueryTriggerInteraction::Collide,
                      any);
  EXPECT_EQ(names(hits), (std::vector<std::string>{"Solid"}));
}

}  // namespace
}  // namespace sk::test
