// The in-run labels and bars on the shipped scene: figures with thousands separators, the race
// gap, the timer's warning colours, the high-score notice once per run, the bars' fills and
// the side bars that slide in when their figure changes.
#include <gtest/gtest.h>

#include "HudRide.h"
#include "ui/NumberFormat.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "run/DistanceBar.h"
#include "run/LabelsHud.h"
#include "run/ShowBar.h"

namespace sk::test {
namespace {

// Rides the shipped scene through HudRide, changes the run's figures on the Game, lets a frame
// pass and reads the result back from the named labels, bars and notices. The frame between change
// and reading gives the labels time to pick up the new figure. textOf and colourOf answer a
// missing label with a marker text or a negative colour instead of dereferencing null. The race
// gap, the side bars and the checkpoint bar need no ride: the gap is a plain function call, and
// the bars run on a bare Engine.
std::string textOf(Engine& e, const std::string& name) {
  GameObject* o = findNamed(e, name);
  TextMesh* t = o ? o->getComponent<TextMesh>() : nullptr;
  return t ? t->text : "<missing " + name + ">";
}
Color colourOf(Engine& e, const std::string& name) {
  GameObject* o = findNamed(e, name);
  TextMesh* t = o ? o->getComponent<TextMesh>() : nullptr;
  return t ? t->color : Color{-1, -1, -1, -1};
}

// The table pins both edges on the positive side: 200 and above is capped at "+200", 100 still
// shows, 99.9 is hidden. On the negative side -8 is hidden and -20 shows. A negative gap moves the
// label to y -9 and takes its x from the second argument, here 6.5.
TEST(HudLabels, TheRaceGapLabel) {
  struct Case {
    float gap;
    bool shown;
    const char* text;
    Vec3 at;
  } cases[] = {
      {250, true, "+200", {0, -0.4f, 0}},  {200, true, "+200", {0, -0.4f, 0}},
      {150, true, "150.0", {0, -0.4f, 0}}, {100, true, "100.0", {0, -0.4f, 0}},
      {99.9f, false, "", {}},              {5, false, "", {}},
      {-5, false, "", {}},                 {-8, false, "", {}},
      {-20, true, "-20.0", {6.5f, -9, 0}}, {-1234.5f, true, "-1,234.5", {6.5f, -9, 0}},
  };
  for (const Case& c : cases) {
    LabelsHud::Gap g = LabelsHud::raceGap(c.gap, 6.5f);
    EXPECT_EQ(g.shown, c.shown) << c.gap;
    // A hidden gap has no meaningful text or position, so those fields are left unchecked.
    if (!c.shown) continue;
    EXPECT_EQ(g.text, c.text) << c.gap;
    EXPECT_EQ(g.position, c.at) << c.gap;
  }
}

TEST(HudLabels, FiguresShowWithThousandsSeparators) {
  HudRide r;
  ASSERT_TRUE(r.ride());
  Game& g = r.game();
  // Large enough to bring the score to four digits; the comma check below needs a separator to
  // find.
  g.addDistance(1234.5f);
  g.addOppositeDistance(1500);
  g.addHighSpeedTime(3.25f);
  r.frame();
  EXPECT_EQ(textOf(*r.engine, "LabelScore"), formatNumber(g.getScore(), 0));
  // The line above compares with formatNumber itself and would still pass if that lost its
  // separators, so the comma is looked for separately.
  EXPECT_NE(textOf(*r.engine, "LabelScore").find(','), std::string::npos) << textOf(*r.engine, "LabelScore");
  EXPECT_EQ(textOf(*r.engine, "LabelDistance"), formatNumber(g.getDistance() / 1000, 1));
  EXPECT_EQ(textOf(*r.engine, "LabelDistancia"), formatNumber((g.getCheckPointDistance() - g.getDistance()) / 1000, 1));
  // Distances are shown in thousands with one decimal: 1500 / 1000 gives "1.5".
  EXPECT_EQ(textOf(*r.engine, "LabelOppositeDistance"), "1.5");
  EXPECT_EQ(textOf(*r.engine, "LabelHighSpeedTime"), formatNumber(g.getLastHighSpeedTime(), 1));
  EXPECT_EQ(textOf(*r.engine, "valorCheckpoint"), "+0%");
  EXPECT_EQ(textOf(*r.engine, "LabelTimer"), formatNumber(g.getTimer(), 1));
  EXPECT_EQ(textOf(*r.engine, "LabelSpeed"), formatNumber(r.bike()->getKPH(), 0));
  // The shadow under a label copies it.
  GameObject* score = findNamed(*r.engine, "LabelScore");
  // Must stop the test here, because the next line dereferences the found shadow.
  ASSERT_NE(score->transform().find("Shadow"), nullptr);
  EXPECT_EQ(score->transform().find("Shadow")->gameObject().getComponent<TextMesh>()->text, textOf(*r.engine, "LabelScore"));
}

// After a hard crash the controller leaves the wreck: the speed shown is the wreck's, not the
// speed of the moment of the crash.
TEST(HudLabels, TheSpeedAfterACrashIsTheWrecksNotTheCrashSpeed) {
  HudRide r;
  ASSERT_TRUE(r.ride());
  r.engine->input().setControl(Control::Accelerate, true);
  for (int i = 0; i < 240; ++i) r.frame();
  CarController* c = r.bike();
  ASSERT_NE(c, nullptr);
  // Read before the throw: the controller is gone from the motorcycle by the time the label is
  // checked.
  float crashKph = c->getKPH();
  ASSERT_GT(crashKph, 60.f);
  GameObject* wreck = r.game().getPlayerCar();
  c->throwRider();
  for (int i = 0; i < 120; ++i) r.frame();
  ASSERT_EQ(wreck->getComponent<CarController>(), nullptr);
  auto* body = wreck->getComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  // The expected figure is rebuilt from the wreck's body: forward speed along z, backward motion
  // counted as 0, then doubled. A wreck sliding at 10 units a second reads "20".
  float shown = std::max(0.f, body->velocity().z) * 2;
  EXPECT_EQ(textOf(*r.engine, "LabelSpeed"), formatNumber(shown, 0));
  // Without this gap between the two speeds, a label frozen at the crash speed could pass
  // unnoticed.
  EXPECT_LT(shown, crashKph * 0.5f);
}

TEST(HudLabels, HealthAndNitroFillTheirBars) {
  HudRide r;
  ASSERT_TRUE(r.ride());
  r.game().reduceHealth(250);  // a tenth of it: 25 of 100
  r.game().setNitro(40);
  r.frame();
  // Reads the fill from the material's "_Height". A missing object, renderer or property gives -1,
  // which lies outside the range of a real fill.
  auto fill = [&](const char* name) {
    GameObject* o = findNamed(*r.engine, name);
    MeshRenderer* m = o ? o->getComponent<MeshRenderer>() : nullptr;
    return m ? m->material().getFloat("_Height", -1) : -1.f;
  };
  EXPECT_NEAR(fill("HealthBar"), r.game().getHealth() / 100, 1e-5f);
  // The check above ties the bar to the Game's health; this one ties it to a fixed figure, so an
  // error shared by both still shows: (100 - 25) / 100 = 0.75.
  EXPECT_NEAR(fill("HealthBar"), 0.75f, 1e-5f);
  EXPECT_NEAR(fill("NitroBar"), r.game().getNitro() / 100, 1e-5f);
}

TEST(HudLabels, TheTimerTurnsYellowThenRedAndALiftedClockKeepsTheWarning) {
  HudRide r;
  ASSERT_TRUE(r.ride());
  Color start = colourOf(*r.engine, "LabelTimer");
  // Runs the clock down to the given seconds, then one frame more so the label can react. The cap
  // of 3600 frames ends the loop if the clock stands still.
  auto until = [&](float secondsLeft) {
    for (int i = 0; i < 60 * 60 && r.game().getTimer() > secondsLeft; ++i) r.frame();
    r.frame();
  };
  until(25);
  EXPECT_EQ(colourOf(*r.engine, "LabelTimer"), start);
  until(19.5f);
  Color yellow = colourOf(*r.engine, "LabelTimer");
  EXPECT_NE(yellow, start);
  // Green is what tells the two warnings apart: above 0.6 for yellow here, below 0.4 for red
  // further down.
  EXPECT_GT(yellow.g, 0.6f);
  EXPECT_EQ(colourOf(*r.engine, "TituloLabelTimer"), yellow);
  EXPECT_EQ(colourOf(*r.engine, "UnidadLabelTimer"), yellow);
  r.game().addTime();  // a checkpoint lifts the clock above 20 s
  r.frame();
  ASSERT_GT(r.game().getTimer(), 20);
  // The colour follows the warning already reached, not the current time: back above 20 seconds
  // the label stays yellow.
  EXPECT_EQ(colourOf(*r.engine, "LabelTimer"), yellow);
  until(9.5f);
  Color red = colourOf(*r.engine, "LabelTimer");
  EXPECT_LT(red.g, 0.4f);
  EXPECT_GT(red.r, 0.8f);
}

TEST(HudLabels, TheHighScoreNoticeShowsOncePerRun) {
  HudRide r;
  // Stored before the ride starts, so the run begins with a record of 1,000 to beat.
  r.engine->prefs().setFloat(Configuration::kHighScore, 1000);
  ASSERT_TRUE(r.ride());
  GameObject* notice = findNamed(*r.engine, "HighScoreNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->activeSelf());
  r.game().addDistance(300);  // 600 points: not yet
  r.frame();
  EXPECT_FALSE(notice->activeSelf());
  // Another 600 points make about 1,200, past the stored 1,000.
  r.game().addDistance(300);
  r.frame();
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_FALSE(r.game().showHiScore);
  for (int i = 0; i < 300; ++i) r.frame();  // it grows, holds, fades and goes
  EXPECT_FALSE(notice->activeSelf());
  r.game().addDistance(100);
  r.frame();
  EXPECT_FALSE(notice->activeSelf()) << "once per run";
}

TEST(HudLabels, TimeUpAndCheckpointNotices) {
  HudRide r;
  ASSERT_TRUE(r.ride());
  GameObject* labels = r.engine->find("Labels");
  ASSERT_NE(labels, nullptr);
  labels->sendMessage("showTimeup");
  GameObject* pivot = findNamed(*r.engine, "TimeUpPivot");
  ASSERT_NE(pivot, nullptr);
  // Exactly one child, so child(0) below is certain to be the notice just made.
  ASSERT_EQ(pivot->transform().childCount(), 1);
  GameObject* notice = &pivot->transform().child(0)->gameObject();
  EXPECT_EQ(notice->name, "TimeUpNotice");
  // The notice sits on its pivot without any offset or turn, so the pivot alone decides where it
  // appears.
  EXPECT_EQ(notice->transform().localPosition(), Vec3{});
  EXPECT_EQ(notice->transform().localRotation(), Quat{});

  labels->sendMessage("enableCheckPointNotice");
  GameObject* cp = findNamed(*r.engine, "CheckpointNotice");
  ASSERT_NE(cp, nullptr);
  EXPECT_TRUE(cp->activeSelf());
  for (int i = 0; i < 360; ++i) r.frame();
  EXPECT_FALSE(cp->activeSelf()) << "it grows, holds, fades and switches itself off";
  EXPECT_FALSE(notice->activeSelf());
}

TEST(HudLabels, SideBarsSlideInHoldTwoAndAHalfSecondsAndSlideOut) {
  Engine e;
  GameObject* o = e.createObject("Bar");
  o->transform().setLocalPosition({-7, 1, 0});
  auto* bar = o->addComponent<ShowBar>();
  // True means the left side: the bar hides 2 units further left, from -7 to -9. False, used
  // below, hides to the right, from 7 to 9.
  bar->init(true);
  EXPECT_EQ(o->transform().localPosition(), (Vec3{-9, 1, 0}));
  bar->show();
  float dt = 0.1f;
  int framesIn = 0;
  // The exact comparison is deliberate: the bar has to land on its resting x, not overshoot it. At
  // 0.3 units a frame, 2 units take 6.67 frames, so the seventh is cut short.
  while (o->transform().localPosition().x != -7 && framesIn < 100) {
    e.frame(dt);
    ++framesIn;
  }
  EXPECT_EQ(framesIn, 7) << "2 units at 3 a second";
  bar->show();  // shown again while out: the stay is not restarted
  int held = 0;
  while (bar->_show && held < 100) {
    e.frame(dt);
    ++held;
  }
  // The tolerance covers a little more than one frame of 0.1 seconds.
  EXPECT_NEAR(held * dt, 2.5f, 0.15f);
  for (int i = 0; i < 10; ++i) e.frame(dt);
  EXPECT_EQ(o->transform().localPosition(), (Vec3{-9, 1, 0}));

  GameObject* right = e.createObject("Right");
  right->transform().setLocalPosition({7, 1, 0});
  right->addComponent<ShowBar>()->init(false);
  EXPECT_EQ(right->transform().localPosition(), (Vec3{9, 1, 0}));
}

TEST(HudLabels, TheCheckpointBarGrowsAsTheGateNears) {
  Engine e;
  GameObject* o = e.createObject("DistanceToCheckBar");
  auto* bar = o->addComponent<DistanceBar>();
  bar->maxScaleBodyBar = 2;
  bar->setMaxDistance(2000);
  // The last 50 units count as arrived: scale = 2 * (1 - (toGate - 50) / 2000). For 550 that is 2
  // * (1 - 0.25) = 1.5. At 0 and 3000 the result is held at the ends, 2 and 0.
  struct Case {
    float toGate, scale;
  } cases[] = {{2050, 0}, {1050, 1}, {550, 1.5f}, {50, 2}, {0, 2}, {3000, 0}};
  for (const Case& c : cases) {
    bar->setDistanceNow(c.toGate);
    EXPECT_NEAR(bar->recalculateScale(), c.scale, 1e-5f) << c.toGate;
  }
}

}  // namespace
}  // namespace sk::test
