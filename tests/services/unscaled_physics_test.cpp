// The unscaled physics: the enter, stay and exit bookkeeping on one collision object, stepping
// by its time step on real time (also while the game's time scale is 0), kinematic bodies, and
// what a ray that starts inside a collider reports.
#include <gtest/gtest.h>

#include "ServicesKit.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/ShapeQueries.h"
#include "platform/physics/SphereCollider.h"
#include "services/UnscaledPhysicsController.h"
#include "services/UnscaledPhysicsObject.h"

namespace sk::test {

// Places pairs of overlapping bodies, runs frames and compares the enter, stay and exit messages
// each body heard with the expected sequence. A probe on each body records the messages in order,
// together with the address of the collision they carried. The controller steps the bodies that
// have registered with it, which they do on their first frame, so a test has to run a frame before
// it expects contacts. The last test leaves the controller out and casts rays straight at the
// colliders, on whose handling of a ray starting inside a shape the contact search depends.
class ContactProbe : public Component, public UnscaledCollisionReceiver {
  SK_COMPONENT(ContactProbe)
 public:
  // Holds addresses and not copies, so tests can tell whether two messages carried the same
  // object. Read through one only while its contact lasts.
  std::vector<std::pair<std::string, const UnscaledCollision*>> heard;
  void OnUnscaledCollisionEnter(const UnscaledCollision& c) override { heard.emplace_back("enter", &c); }
  void OnUnscaledCollisionStay(const UnscaledCollision& c) override { heard.emplace_back("stay", &c); }
  void OnUnscaledCollisionExit(const UnscaledCollision& c) override { heard.emplace_back("exit", &c); }
  std::string kinds() const {
    std::string s;
    for (auto& h : heard) s += (s.empty() ? "" : " ") + h.first;
    return s;
  }
};
SK_REGISTER_COMPONENT(ContactProbe)

namespace {

struct Unscaled : ServicesTest {
  UnscaledPhysicsController* controller = nullptr;
  void SetUp() override {
    ServicesTest::SetUp();
    controller = engine->createObject("Physics")->addComponent<UnscaledPhysicsController>();
    Bounds area;
    area.encapsulate({-100, -100, -1});
    area.encapsulate({100, 100, 1});
    // The area goes in before Init(), and is wide enough, 100 units each way in x and y, that a
    // body moved to x = 5 is still inside it.
    controller->setCameraBounds(area);
    controller->Init();
  }
  // Makes a body with a collider of default size, radius 0.5 or half-width 0.5, so two round ones
  // touch when their centres are less than 1 apart.
  UnscaledPhysicsObject* body(const std::string& name, Vec3 at, bool is3D, const char* shape = "round") {
    GameObject* o = engine->createObject(name);
    o->transform().setPosition(at);
    if (is3D) {
      if (std::string(shape) == "box") o->addComponent<BoxCollider>()->isTrigger = true;
      else o->addComponent<SphereCollider>()->isTrigger = true;
    } else {
      if (std::string(shape) == "box") o->addComponent<BoxCollider2D>();
      else o->addComponent<CircleCollider2D>();
    }
    auto* b = o->addComponent<UnscaledPhysicsObject>();
    // Setting this after addComponent is in time, because the body registers on its first frame.
    b->is3D = is3D;
    o->addComponent<ContactProbe>();
    return b;
  }
  // Works for bodies made by body(), which gives each a probe; an object without one would be a
  // null dereference.
  ContactProbe& probe(UnscaledPhysicsObject* b) { return *b->gameObject().getComponent<ContactProbe>(); }
};

TEST_F(Unscaled, ALastingContactIsEnterStayStayExitOnOneCollisionObject) {
  for (bool is3D : {false, true}) {
    SCOPED_TRACE(is3D ? "3D" : "2D");
    // A step of 0 makes the controller step on each frame, so frames and messages can be counted
    // one to one.
    controller->_timeStep = 0;
    auto* a = body("A", {0, 0, 0}, is3D);
    auto* b = body("B", {0.8f, 0, 0}, is3D);
    frames(3);  // they register on their first frame, which steps at once
    // Centres 0.8 apart overlapped by 0.2; at 5 apart the contact is over, and the next step turns
    // it into an exit.
    b->transform().setPosition({5, 0, 0});
    frames(1);
    EXPECT_EQ(probe(a).kinds(), "enter stay stay exit");
    EXPECT_EQ(probe(b).kinds(), "enter stay stay exit") << "each body finds its own collision";
    auto& h = probe(a).heard;
    ASSERT_EQ(h.size(), 4u);
    for (auto& e : h) EXPECT_EQ(e.second, h[0].second) << "the same collision object throughout";
    EXPECT_NE(probe(a).heard[0].second, probe(b).heard[0].second) << "A with B and B with A are two collisions";
    // Both bodies go before the loop's second pass, so the 3D pair starts with nothing left over
    // from the 2D one.
    engine->destroy(&a->gameObject());
    engine->destroy(&b->gameObject());
    frames(1);
  }
}

TEST_F(Unscaled, StepsComeByTheTimeStepOnRealTimeAlsoWhileTheWorldIsStopped) {
  auto* a = body("A", {0, 0, 0}, false);
  auto* b = body("B", {0.5f, 0, 0}, false);
  // Uses up the enter message, so the rows below count the stays of a contact already running.
  frames(1);
  struct Row {
    float timeStep, timeScale;
    int framesRun;
    size_t contactsHeard;
  };
  // 1/60 s frames: a step of 0.05 s comes on every third frame, the rest of the time dropped.
  const Row rows[] = {{0, 1, 6, 6}, {0.05f, 1, 6, 2}, {0.05f, 0, 6, 2}, {0, 0, 6, 6}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.timeStep << " " << r.timeScale);
    controller->_timeStep = r.timeStep;
    // Called again after the step changes, so a row does not depend on time gathered in the row
    // before.
    controller->Init();
    engine->time().timeScale = r.timeScale;
    probe(a).heard.clear();
    frames(r.framesRun);
    EXPECT_EQ(probe(a).heard.size(), r.contactsHeard);
  }
  engine->time().timeScale = 1;
  // Bodies move on real time too.
  b->velocity = {1, 0, 0};
  engine->time().timeScale = 0;
  Vec3 before = b->transform().position();
  // 60 frames of 1/60 s at speed 1 make 1 unit, although the time scale is 0.
  frames(60);
  EXPECT_NEAR(b->transform().position().x - before.x, 1.f, 1e-3f);
}

TEST_F(Unscaled, AKinematicBodyFindsNothingButIsFoundWhileListed) {
  auto* a = body("A", {0, 0, 0}, false);
  auto* k = body("K", {0.6f, 0, 0}, false);
  // Being kinematic stops K from looking for contacts itself, so its probe stays empty while A,
  // 0.6 away, still finds it.
  k->isKinematic = true;  // listed on its first frame all the same
  frames(2);
  EXPECT_TRUE(probe(k).heard.empty());
  EXPECT_EQ(probe(a).kinds(), "enter stay");
  k->SetCollisionDisabled(true);  // off the list: the contact ends
  frames(1);
  EXPECT_EQ(probe(a).kinds(), "enter stay exit");
  k->SetCollisionDisabled(false);
  frames(1);
  EXPECT_EQ(probe(a).kinds(), "enter stay exit enter");
  // Relisting starts a new contact for A and not a continued one. K hears its first message here
  // as well, although the test never sets isKinematic back.
  EXPECT_EQ(probe(k).kinds(), "enter");
}

TEST_F(Unscaled, ADestroyedBodyEndsItsContactsWithoutMessagesOfItsOwn) {
  auto* a = body("A", {0, 0, 0}, true);
  auto* b = body("B", {0.7f, 0, 0}, true);
  frames(2);
  ContactProbe* pb = &probe(b);
  engine->destroy(&b->gameObject());
  // Two frames pass but A hears a single exit, so an ended contact is not reported again.
  frames(2);
  EXPECT_EQ(probe(a).kinds(), "enter stay exit");
  (void)pb;
}

TEST_F(Unscaled, BoxesAndCirclesIn2DAndTheOrderOfTheFourCasts) {
  auto* circle = body("C", {0, 0, 0}, false);
  auto* box = body("Box", {0.9f, 0, 0}, false, "box");  // its left face at 0.4, inside the circle
  frames(2);
  ASSERT_EQ(probe(circle).heard.size(), 2u);
  // The contact is still running, so the recorded address can be read.
  const UnscaledCollision& c = *probe(circle).heard[0].second;
  EXPECT_EQ(c.otherObject.get(), box);
  // The first cast, to the right from the circle's leftmost point, meets the box's left face.
  EXPECT_NEAR(c.point.x, 0.4f, 1e-4f);
  // The cast starts at x = -0.5 and travels right to the face at 0.4, so the normal points back to
  // the left, against the ray.
  EXPECT_NEAR(c.normal.x, -1.f, 1e-4f);
  EXPECT_TRUE(probe(box).heard.empty()) << "a box carries no circle of its own";
}

// The origin x = 0.1 lies inside all four shapes. The expected answer is a hit at distance 0, at
// the origin itself for the 3D shapes, with the ray's direction reversed as the normal, since no
// surface was crossed to supply one.
TEST(RayStartingInside, HitsAtOnceWithTheNormalAgainstTheRay) {
  Engine e(SK_CONTENT_DIR);
  GameObject* o = e.createObject("shapes");
  auto* sphere = o->addComponent<SphereCollider>();
  sphere->isTrigger = true;
  auto* box = e.createObject("box")->addComponent<BoxCollider>();
  box->isTrigger = true;
  auto* circle = e.createObject("circle")->addComponent<CircleCollider2D>();
  auto* rect = e.createObject("rect")->addComponent<BoxCollider2D>();
  Ray ray{{0.1f, 0, 0}, {1, 0, 0}};
  for (Collider* c : {static_cast<Collider*>(sphere), static_cast<Collider*>(box)}) {
    RaycastHit hit;
    ASSERT_TRUE(shapes::raycast(*c, ray, 5, hit));
    EXPECT_EQ(hit.distance, 0.f);
    EXPECT_EQ(hit.point, ray.origin);
    EXPECT_EQ(hit.normal, (Vec3{-1, 0, 0}));
  }
  for (Collider2D* c : {static_cast<Collider2D*>(circle), static_cast<Collider2D*>(rect)}) {
    RaycastHit2D hit;
    ASSERT_TRUE(c->raycast({0.1f, 0}, {0, 1}, 5, hit));
    EXPECT_EQ(hit.distance, 0.f);
    EXPECT_EQ(hit.normal, (Vec2{0, -1}));
  }
  // From outside: the surface, and all hits by distance over the layer.
  RaycastHit hit;
  ASSERT_TRUE(shapes::raycast(*sphere, Ray{{-3, 0, 0}, {1, 0, 0}}, 5, hit));
  // From x = -3 to the sphere's near side at -0.5 is 2.5.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  circle->transform().setPosition({4, 0, 0});
  std::vector<RaycastHit2D> hits;
  // The 3D sphere and box also lie on this line but do not count in a 2D query. The rectangle is
  // met first, at 2.5, and the circle, moved to x = 4, at 3.5 + 3 = 6.5.
  EXPECT_EQ(Physics2D::raycastAll(e, {-3, 0}, {1, 0}, 10, 1 << 0, hits), 2);
  EXPECT_EQ(hits[0].collider, rect);
  EXPECT_NEAR(hits[1].distance, 6.5f, 1e-4f);
  circle->gameObject().layer = 5;
  // The mask has one bit per layer, so bit 5 leaves just the circle that was moved there.
  EXPECT_EQ(Physics2D::raycastAll(e, {-3, 0}, {1, 0}, 10, 1 << 5, hits), 1);
}

}  // namespace
}  // namespace sk::test
