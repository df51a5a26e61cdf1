/*
 * Checks the engine's core by driving it one frame at a time and looking at what changed: object
 * lifecycle, lookups, messages, timed calls, routines, physics steps, templates, scenes, animation
 * and transforms. Many tests attach a Probe, whose callbacks write labelled entries to a journal
 * shared between tests, and compare that journal with the expected order. Destruction and queued
 * scene loads take effect at the end of a frame, so expectations before and after a call to
 * frame() differ on purpose. Templates and scenes come from the test content folder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Probes.h"
#include "platform/Animator.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Report.h"

namespace sk::test {
namespace {

// With this step 60 frames make one second. Timed tests stop a little before or after a deadline
// instead of exactly on it, since the summed floats may fall either way.
constexpr float kFrame = 1.f / 60.f;

// Each test gets a fresh engine, built as a member before SetUp() runs.
class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal outlives a single test, so entries left by an earlier one would break the exact
    // comparisons below.
    journal().clear();
    log::setQuiet(true);
  }
  void TearDown() override { log::setQuiet(false); }
  Engine engine{SK_TEST_DIR "/content"};
};

TEST_F(Core, LifecycleRunsInTheDocumentedOrder) {
  GameObject* o = engine.createObject("A");
  o->setActive(false);  // so the fields are set before awake, as the loader does
  auto* p = o->addComponent<Probe>();
  p->label = "a";
  p->recordFrames = true;
  o->setActive(true);
  // The default step of 0.02 s is longer than a frame of 0.0167 s, so without this the single
  // frame could pass with no "a:fixed" entry.
  engine.time().fixedDeltaTime = kFrame;  // one physics step per frame
  engine.frame(kFrame);
  engine.destroy(o);
  engine.frame(kFrame);
  std::vector<std::string> expected = {"a:awake", "a:enable", "a:start", "a:fixed", "a:update", "a:late",
                                       "a:disable", "a:destroy"};
  // Second frame: the object still takes part until its end (destroy is at the end of the frame)
  // but is skipped by the loops once marked, so only the teardown follows.
  EXPECT_EQ(journal(), expected);
}

TEST_F(Core, HandlesEmptyAtTheEndOfTheFrameAndLookupsSkipTheDying) {
  GameObject* o = engine.createObject("Target");
  o->tag = "Enemy";
  auto* p = o->addComponent<Probe>();
  // Handles watch an object without keeping it alive: they turn empty once it is gone, where a raw
  // pointer would dangle.
  Handle<GameObject> ho(o);
  Handle<Probe> hp(p);
  engine.destroy(o);
  EXPECT_TRUE(ho);  // still there during this frame
  // Lookups skip the object as soon as it is marked, although its handle still holds until the
  // frame ends.
  EXPECT_EQ(engine.find("Target"), nullptr);
  EXPECT_EQ(engine.findWithTag("Enemy"), nullptr);
  engine.frame(kFrame);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hp);
  EXPECT_EQ(hp.get(), nullptr);
}

TEST_F(Core, DestroyingAParentTakesItsChildrenOnce) {
  GameObject* parent = engine.createObject("P");
  GameObject* child = engine.createObject("C", &parent->transform());
  auto* pc = child->addComponent<Probe>();
  pc->label = "c";
  engine.frame(kFrame);
  // Drops the entries from waking, leaving only the teardown to compare.
  journal().clear();
  engine.destroy(parent);
  engine.destroy(child);  // queued after its parent: must not be torn down twice
  engine.frame(kFrame);
  EXPECT_EQ(journal(), (std::vector<std::string>{"c:disable", "c:destroy"}));
  EXPECT_TRUE(engine.roots().empty());
}

TEST_F(Core, InactiveObjectsWakeWhenActivated) {
  GameObject* o = engine.createObject("A");
  o->setActive(false);
  auto* p = o->addComponent<Probe>();
  p->label = "a";
  engine.frame(kFrame);
  // Adding a component to an inactive object does not even wake it; awake, enable and start all
  // wait for the activation.
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(engine.find("A"), nullptr);  // find sees active objects only
  o->setActive(true);
  engine.frame(kFrame);
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:awake", "a:enable", "a:start"}));
  EXPECT_EQ(p->updates, 1);
  o->setActive(false);
  // Disabling is journalled inside setActive() itself, without a frame.
  EXPECT_EQ(journal().back(), "a:disable");
}

TEST_F(Core, FindByPathTagAndTypeInHierarchyOrder) {
  GameObject* a = engine.createObject("A");
  GameObject* b = engine.createObject("B", &a->transform());
  GameObject* c = engine.createObject("C");
  a->tag = c->tag = b->tag = "T";
  b->addComponent<Probe>()->label = "b";
  // A path is followed from parent to child, while a bare name also finds a nested object.
  EXPECT_EQ(engine.find("A/B"), b);
  EXPECT_EQ(engine.find("B"), b);
  EXPECT_EQ(engine.find("A/Nope"), nullptr);
  // Hierarchy order puts a child straight after its parent: B comes before C although C is a root.
  EXPECT_EQ(engine.findGameObjectsWithTag("T"), (std::vector<GameObject*>{a, b, c}));
  EXPECT_EQ(engine.findObjectOfType<Probe>()->label, "b");
}

TEST_F(Core, MessagesReachAnswerersAndNoReceiverIsFine) {
  GameObject* o = engine.createObject("A");
  auto* p = o->addComponent<Probe>();
  p->label = "x";
  // The returned optional says whether anyone answered, so it has a value here and is empty for a
  // message without a receiver.
  EXPECT_TRUE(o->sendMessage("ping").has_value());
  EXPECT_EQ(p->pings, 1);
  EXPECT_EQ(msg::toInt(*o->sendMessage("add", 5)), 5);
  // The receiver keeps a running sum: 5 from the first message plus 2 gives 7.
  EXPECT_EQ(msg::toInt(*o->sendMessage("add", 2.0f)), 7);  // numbers convert
  EXPECT_EQ(msg::toString(*o->sendMessage("getLabel")), "x");
  EXPECT_FALSE(o->sendMessage("nobodyAnswers").has_value());
}

TEST_F(Core, DelayedCallsRunInScaledTimeAndDieWithTheirObject) {
  GameObject* o = engine.createObject("A");
  auto* p = o->addComponent<Probe>();
  int fired = 0;
  // A call without a function reaches the component as the message of that name; with a function,
  // as on the next line, the name only serves to look up or cancel the call.
  p->invoke("ping", 0.5f);
  p->invoke("lambda", 0.5f, [&] { ++fired; });
  engine.time().timeScale = 0.00001f;  // frozen, as in the countdown
  // Two real seconds, but only about 0.00002 s of scaled time, so neither call is due.
  for (int i = 0; i < 120; ++i) engine.frame(kFrame);
  EXPECT_EQ(p->pings, 0);
  EXPECT_TRUE(p->isInvoking("ping"));
  engine.time().timeScale = 1;
  // 31 frames are 0.517 s of scaled time, just past the 0.5 s delay.
  for (int i = 0; i < 31; ++i) engine.frame(kFrame);
  EXPECT_EQ(p->pings, 1);
  EXPECT_EQ(fired, 1);

  // The nearest pending call of a name counts; none pending is -1.
  p->invoke("ping", 1.f);
  p->invoke("ping", 0.25f);
  EXPECT_FLOAT_EQ(p->invokeRemaining("ping"), 0.25f);
  engine.frame(0.1f);
  EXPECT_NEAR(p->invokeRemaining("ping"), 0.15f, 1e-4f);
  EXPECT_FLOAT_EQ(p->invokeRemaining("lambda"), -1.f);
  // Cancelling by name removes both pending calls, the one of 1 s as well as the nearer one;
  // otherwise the remaining time would not be -1.
  p->cancelInvoke("ping");
  EXPECT_FLOAT_EQ(p->invokeRemaining("ping"), -1.f);
  p->invoke("lambda", 0.1f, [&] { ++fired; });
  // The call was due after 0.1 s. The second of frames that follows shows it went with its object.
  engine.destroy(o);
  for (int i = 0; i < 60; ++i) engine.frame(kFrame);
  EXPECT_EQ(fired, 1);  // cancelled with the object; no use after free (ASan)
}

TEST_F(Core, DelayedDestroy) {
  GameObject* o = engine.createObject("A");
  Handle<GameObject> h(o);
  engine.destroy(o, 0.5f);
  // 29 frames are 0.483 s, before the 0.5 s delay; three more make 0.533 s, past it.
  for (int i = 0; i < 29; ++i) engine.frame(kFrame);
  EXPECT_TRUE(h);
  for (int i = 0; i < 3; ++i) engine.frame(kFrame);
  EXPECT_FALSE(h);
}

// The step shows which wait is pending: 1 to 3 while running, 4 once all three half-second waits
// are over. It is held by reference across the waits, so the caller's variable must outlive the
// routine.
Routine countdown(int& step, bool realTime) {
  for (step = 1; step <= 3; ++step) {
    if (realTime) co_await waitRealSeconds(0.5);
    else co_await waitSeconds(0.5);
  }
}

// Needs two frames once the flag is set: one to notice it and one more for nextFrame(). Both
// references must stay valid for as long as the routine can resume.
Routine waitFor(bool& flag, int& done) {
  co_await waitUntil([&] { return flag; });
  co_await nextFrame();
  ++done;
}

TEST_F(Core, RoutinesWaitScaledOrRealTime) {
  GameObject* o = engine.createObject("A");
  auto* p = o->addComponent<Probe>();
  int scaledStep = 0, realStep = 0;
  p->startRoutine(countdown(scaledStep, false));
  p->startRoutine(countdown(realStep, true));
  EXPECT_EQ(scaledStep, 1);  // runs at once up to its first wait
  engine.time().timeScale = 0.00001f;
  // 61 frames are 1.017 s, enough for two of the half-second waits, so the real-time routine sits
  // in its third. The scaled one has hardly moved.
  for (int i = 0; i < 61; ++i) engine.frame(kFrame);  // about one real second
  EXPECT_EQ(scaledStep, 1);
  EXPECT_EQ(realStep, 3);
  engine.time().timeScale = 1;
  // 3.33 s cover the 1.5 s that the scaled routine needs in full.
  for (int i = 0; i < 200; ++i) engine.frame(kFrame);
  EXPECT_EQ(scaledStep, 4);
  EXPECT_EQ(realStep, 4);
}

TEST_F(Core, RoutinesStopWithTheirObject) {
  GameObject* o = engine.createObject("A");
  auto* p = o->addComponent<Probe>();
  bool flag = false;
  int done = 0;
  p->startRoutine(waitFor(flag, done));
  engine.frame(kFrame);
  flag = true;
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_EQ(done, 1);

  flag = false;
  p->startRoutine(waitFor(flag, done));
  // The routine is still waiting for the flag when its object goes. Raising the flag afterwards
  // must not resume it, so the count stays at 1.
  engine.destroy(o);
  engine.frame(kFrame);
  flag = true;
  for (int i = 0; i < 5; ++i) engine.frame(kFrame);
  EXPECT_EQ(done, 1);
}

TEST_F(Core, PhysicsStepsFollowScaledTimeWithACatchUpCap) {
  // Stands in for the physics and counts its steps, checking that each has the fixed length
  // whatever the frame length is.
  struct CountingPhysics : PhysicsBackend {
    int steps = 0;
    void step(Engine&, float dt) override {
      ++steps;
      EXPECT_FLOAT_EQ(dt, 0.02f);
    }
  };
  auto phys = std::make_unique<CountingPhysics>();
  // The raw pointer is taken before the move; afterwards the engine owns the back end and the
  // unique_ptr is empty.
  CountingPhysics* cp = phys.get();
  engine.setPhysics(std::move(phys));
  for (int i = 0; i < 60; ++i) engine.frame(kFrame);
  // 60 frames of 1/60 s hold 50 steps of 0.02 s. The tolerance of one covers a remainder not yet
  // large enough for a step.
  EXPECT_NEAR(cp->steps, 50, 1);  // one second of 0.02 s steps
  cp->steps = 0;
  engine.time().timeScale = 0.00001f;
  // Ten real seconds come to 0.0001 s of scaled time, far less than one step.
  for (int i = 0; i < 600; ++i) engine.frame(kFrame);
  EXPECT_EQ(cp->steps, 0);  // frozen world does not move
  engine.time().timeScale = 1;
  cp->steps = 0;
  engine.frame(5.f);  // a stall: capped, not 250 steps
  // The frame counts for at most maximumDeltaTime, so the limit is that time divided by the step,
  // plus one for time carried over from before.
  EXPECT_LE(cp->steps, int(engine.time().maximumDeltaTime / 0.02f) + 1);
}

TEST_F(Core, TemplatesCopyWithFieldsPathsAndNestedOverrides) {
  GameObject* stack = engine.instantiate(TemplateRef("CrateStack"), Vec3{5, 0, 0});
  ASSERT_NE(stack, nullptr);
  GameObject* top = engine.find("Stack/Top");
  ASSERT_NE(top, nullptr);
  auto* probe = top->getComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->label, "top");  // the override set the copied component's field
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);  // the rest comes from the template
  EXPECT_EQ(probe->count, 3);
  ASSERT_TRUE(probe->target);
  EXPECT_EQ(probe->target->name, "Lid");
  // A reference inside a template must point into the same copy: this target is the Lid under this
  // Top, not one belonging to the template or to another crate.
  EXPECT_EQ(probe->target.get(), &top->transform().find("Lid")->gameObject());
  EXPECT_EQ(top->tag, "Box");
  Vec3 lid = probe->target->transform().position();
  // The x of 5 comes from the position passed to instantiate(), which carries through the nested
  // copies to the lid.
  EXPECT_NEAR(lid.x, 5, 1e-5);
  EXPECT_NEAR(lid.y, 3, 1e-5);
  std::vector<Probe*> all;
  stack->getComponentsInChildren(all);
  EXPECT_EQ(all.size(), 4u);
}

TEST_F(Core, PrototypesAreDormantAndUnfindable) {
  // A prototype can be read like a normal object, fields included, but takes no part in the world:
  // no lookup finds it, no frame updates it and it never journals an awake.
  GameObject* proto = engine.prototype("Crate");
  ASSERT_NE(proto, nullptr);
  EXPECT_EQ(proto->getComponent<Probe>()->speed, 2.5f);
  EXPECT_EQ(engine.find("Crate"), nullptr);
  engine.frame(kFrame);
  EXPECT_EQ(proto->getComponent<Probe>()->updates, 0);
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(engine.prototype("Crate"), proto);  // built once
}

// Pairs a template name with the pieces of text its error message must contain, such as the file,
// the object path and the field.
struct BadCase {
  const char* templ;
  std::vector<const char*> mentions;
};

TEST_F(Core, BadTemplatesGiveAClearErrorAndLeaveNothingBehind) {
  // One case for each way a template can fail. A template that copies itself must end in an error
  // about nesting instead of recursing without end.
  const BadCase cases[] = {
      {"bad/UnknownComponent", {"templates/bad/UnknownComponent.json", "Thing/Part", "unknown component 'NoSuchComponent'"}},
      {"bad/UnknownField", {"templates/bad/UnknownField.json", "'Thing'", "component 'Probe'", "unknown field 'sped'"}},
      {"bad/WrongType", {"templates/bad/WrongType.json", "Thing/Wheel", "field 'count'", "whole number"}},
      {"bad/NotJson", {"templates/bad/NotJson.json", "not valid JSON"}},
      {"bad/SelfCopy", {"nest too deeply"}},
      {"bad/Missing", {"templates/bad/Missing.json", "no such template"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.templ);
    // The same fault is tried by two routes: buildTemplate() throws a ContentError, while
    // instantiate() returns null and logs the template's name.
    try {
      engine.content().buildTemplate(engine, c.templ, nullptr, false);
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      for (const char* m : c.mentions) EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
    }
    LogCapture logs;
    EXPECT_EQ(engine.instantiate(TemplateRef(c.templ)), nullptr);
    EXPECT_TRUE(logs.contains(c.templ)) << logs.text();
  }
  engine.frame(kFrame);
  // Several of these templates fail only after part of the tree exists, so an empty root list
  // shows that the part was removed too.
  EXPECT_TRUE(engine.roots().empty());  // partial trees were discarded
  EXPECT_TRUE(journal().empty());       // and never woke
}

TEST_F(Core, ServiceSingletonSurvivesSceneLoadsAndLaterCopiesGo) {
  // Loads before returning, unlike loadScene() below, which only queues the load.
  engine.loadSceneNow("Level");
  ServiceProbe* first = ServiceProbe::Instance();
  ASSERT_NE(first, nullptr);
  // Tells survival apart from replacement: the handle would turn empty if the service were
  // destroyed and built anew.
  Handle<ServiceProbe> keep(first);
  EXPECT_NE(engine.find("World/Crate1"), nullptr);
  engine.loadScene("Other");
  engine.frame(kFrame);  // loads at the end of the frame
  engine.frame(kFrame);  // the copy from "Other" is gone by now
  EXPECT_EQ(engine.sceneName(), "Other");
  EXPECT_TRUE(keep);
  EXPECT_EQ(ServiceProbe::Instance(), first);
  EXPECT_EQ(first->loads, 1);
  EXPECT_EQ(engine.find("World"), nullptr);
  EXPECT_NE(engine.find("Ground"), nullptr);
  int services = 0;
  // Counts over the objects themselves, because Instance() would still return the first service if
  // a second copy had stayed.
  engine.visit([&](GameObject& o) {
    services += o.getComponent<ServiceProbe>() != nullptr;
    return true;
  });
  EXPECT_EQ(services, 1);
}

// A scene that cannot be loaded names itself and the reason, and the running scene stays as it
// was: its objects, their state, its name. Each load that happens is reported.
TEST_F(Core, AFailedSceneLoadLeavesTheRunningSceneInPlace) {
  // Switched on before the first load, so that Level appears in the report.
  report::enable(engine, true);
  engine.loadSceneNow("Level");
  GameObject* crate = engine.find("World/Crate1");
  ASSERT_NE(crate, nullptr);
  Handle<GameObject> keep(crate);
  // One scene fails while being loaded and the other does not exist; both must leave the same
  // state behind.
  for (const char* bad : {"Broken", "NoSuchScene"}) {
    SCOPED_TRACE(bad);
    LogCapture logs;
    engine.loadScene(bad);
    // The name is pending only until the frame ends, and is cleared again even when the load
    // fails.
    EXPECT_EQ(engine.pendingScene(), bad);
    engine.frame(kFrame);
    engine.frame(kFrame);
    EXPECT_TRUE(logs.contains(std::string("cannot load the scene ") + bad)) << logs.text();
    EXPECT_TRUE(logs.contains("staying in Level")) << logs.text();
    EXPECT_TRUE(keep) << "the running scene's objects stay";
    EXPECT_EQ(engine.sceneName(), "Level");
    EXPECT_EQ(engine.find("Half"), nullptr) << "nothing of the broken scene is left";
    EXPECT_TRUE(engine.pendingScene().empty());
  }
  EXPECT_EQ(engine.sceneLoadFailures(), 2);
  // The immediate form throws to its caller instead of logging, and leaves the running scene alone
  // just the same.
  EXPECT_THROW(engine.loadSceneNow("Broken"), ContentError);
  EXPECT_TRUE(keep);
  engine.loadSceneNow("Other");
  nlohmann::json scenes = report::build(engine)["scenes"];
  // Only loads that succeeded are listed, in order; the failed attempts between them leave no
  // entry.
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["name"], "Level");
  EXPECT_EQ(scenes[1]["name"], "Other");
}

// A component may start switched off: it wakes, but neither starts nor ticks until switched on.
TEST_F(Core, AComponentMayStartSwitchedOff) {
  GameObject* o = engine.instantiate(TemplateRef("SwitchedOff"));
  ASSERT_NE(o, nullptr);
  auto* p = o->getComponent<Probe>();
  engine.frame(kFrame);
  EXPECT_FALSE(p->enabled());
  // No enable entry either: being switched off holds back everything after awake, and switching on
  // continues from there without a second awake.
  EXPECT_EQ(journal(), (std::vector<std::string>{"off:awake"}));
  p->setEnabled(true);
  engine.frame(kFrame);
  EXPECT_EQ(journal(), (std::vector<std::string>{"off:awake", "off:enable", "off:start"}));
  try {
    engine.content().buildTemplate(engine, "bad/EnabledNotBool", nullptr, false);
    ADD_FAILURE() << "no error";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("\"enabled\" expects true or false"), std::string::npos) << e.what();
  }
}

// The 2D blend of poses: exactly a pose on it, in between nearer poses count more.
TEST_F(Core, TheAnimatorBlendsPosesOverItsTwoParameters) {
  Animator::State st;
  st.name = "S";
  st.parameters = {"X", "Y"};
  // Each pose is a point in parameter space, a position and Euler angles. The second sits at (2,
  // 0) with x = 4 and a yaw of 90 degrees.
  st.poses = {{{0, 0}, {0, 0, 0}, {0, 0, 0}}, {{2, 0}, {4, 0, 0}, {0, 90, 0}}, {{0, 2}, {0, 4, 0}, {0, 0, 0}}};
  Vec3 p;
  Quat r;
  ASSERT_TRUE(Animator::blend(st, {2, 0}, p, r));
  EXPECT_NEAR(p.x, 4, 1e-5);
  EXPECT_NEAR(r.eulerAngles().y, 90, 1e-3);
  // The point (1, 0) is at distance 1 from the first two poses and about 2.24 from the third. So x
  // lies near the middle of 0 and 4, and the third pose adds only a little y.
  ASSERT_TRUE(Animator::blend(st, {1, 0}, p, r));
  EXPECT_GT(p.x, 1);
  EXPECT_LT(p.x, 3);
  EXPECT_GT(p.y, 0) << "the third pose counts a little";
  EXPECT_LT(p.y, p.x);
  Animator::State empty;
  // Without poses there is nothing to blend, and the false result tells the caller not to use the
  // outputs.
  EXPECT_FALSE(Animator::blend(empty, {0, 0}, p, r));
  GameObject* o = engine.createObject("Cam");
  auto* a = o->addComponent<Animator>();
  a->states = {st};
  EXPECT_FALSE(a->play("Nope"));
  ASSERT_TRUE(a->play("S"));
  // Y is left unset, so the parameters select the pose at (2, 0), and the next frame writes its x
  // of 4 to the object's transform.
  a->setFloat("X", 2);
  engine.frame(kFrame);
  EXPECT_NEAR(o->transform().position().x, 4, 1e-5);
}

TEST_F(Core, TransformConventions) {
  GameObject* o = engine.createObject("A");
  o->transform().setEulerAngles({0, 90, 0});
  Vec3 f = o->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);  // positive yaw turns +z towards +x
  EXPECT_NEAR(f.z, 0, 1e-5);
  o->transform().setEulerAngles({0, -90, 0});
  EXPECT_NEAR(o->transform().eulerAngles().y, 270, 1e-3);  // read back in [0, 360)
  o->transform().setEulerAngles({10, 20, 30});
  Vec3 e = o->transform().eulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);

  GameObject* parent = engine.createObject("P");
  parent->transform().setPosition({10, 0, 0});
  parent->transform().setEulerAngles({0, 90, 0});
  GameObject* child = engine.createObject("C");
  child->transform().setPosition({10, 0, 5});
  // The child is 5 along world z from a parent turned by 90 degrees. That yaw points the parent's
  // own x axis towards world -z, so the same offset reads as local x = -5.
  child->transform().setParent(&parent->transform());  // keeps its world pose
  EXPECT_NEAR(child->transform().position().z, 5, 1e-4);
  EXPECT_NEAR(child->transform().localPosition().x, -5, 1e-4);
  // Moving the parent by -10 in x carries the child along: (10, 0, 5) becomes (0, 0, 5).
  parent->transform().setPosition({0, 0, 0});
  EXPECT_NEAR(child->transform().position().x, 0, 1e-4);
  EXPECT_NEAR(child->transform().position().z, 5, 1e-4);
}

// World poses are kept between reads: each change above must still show below, at once.
TEST_F(Core, WorldPosesFollowEveryChangeAboveThem) {
  GameObject* root = engine.createObject("R");
  GameObject* other = engine.createObject("O");
  GameObject* mid = engine.createObject("M", &root->transform());
  GameObject* leaf = engine.createObject("L", &mid->transform());
  root->transform().setPosition({1, 2, 3});
  other->transform().setPosition({-4, 0, 9});
  other->transform().setEulerAngles({0, 45, 0});
  mid->transform().setLocalPosition({0, 1, 2});
  leaf->transform().setLocalPosition({3, 0, 1});
  // The pose worked out from the locals alone, walking up.
  auto walked = [](const Transform& t) {
    Vec3 p = t.localPosition();
    // Each level applies scale, then rotation, then translation. Another order would give
    // different results as soon as an ancestor is both scaled and turned.
    for (const Transform* a = t.parent(); a; a = a->parent())
      p = a->localRotation() * scale(a->localScale(), p) + a->localPosition();
    return p;
  };
  // The changes run in sequence on one tree, each on top of the last. Passing false to setParent()
  // keeps the local values, so the world pose jumps; the final one keeps the world pose and
  // rewrites the locals instead.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"root moved", [&] { root->transform().setPosition({5, 0, -2}); }},
      {"root turned", [&] { root->transform().setEulerAngles({0, 90, 0}); }},
      {"root scaled", [&] { root->transform().setLocalScale({2, 2, 2}); }},
      {"middle moved", [&] { mid->transform().setLocalPosition({1, 0, 0}); }},
      {"middle under another root", [&] { mid->transform().setParent(&other->transform(), false); }},
      {"middle to the top", [&] { mid->transform().setParent(nullptr, false); }},
      {"middle back under the root", [&] { mid->transform().setParent(&root->transform()); }},
  };
  for (const auto& [what, change] : changes) {
    (void)leaf->transform().position();  // read, so a kept pose could go stale
    change();
    // Read straight after the change with no frame between, so a pose kept from the earlier read
    // would show up as a difference.
    Vec3 want = walked(leaf->transform()), got = leaf->transform().position();
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
  }
  // A child made under a parent read before starts from the parent's pose.
  (void)root->transform().position();
  GameObject* late = engine.createObject("N", &root->transform());
  Vec3 at = late->transform().position(), want = walked(late->transform());
  EXPECT_NEAR(at.x, want.x, 1e-4);
  EXPECT_NEAR(at.z, want.z, 1e-4);
}

}  // namespace
}  // namespace sk::test
