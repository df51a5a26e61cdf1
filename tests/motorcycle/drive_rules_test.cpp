// The drive rules on the plain records: torque, gear box, braking, steering band, pose, skid
// timers and upgrade figures.
#include <gtest/gtest.h>

#include <cmath>

#include "motorcycle/DriveModel.h"
#include "core/Configuration.h"

namespace sk::drive {
namespace {

// Checks the drive rules as plain arithmetic on records and free functions, with no scene or
// physics. The engine built here is at level 0 with five gears, a force of 500 and a cap of 10000,
// and the torque, gear box and top speed tests take their figures from it. An engine speed is
// turned into a wheel speed through a gear, calcRPM turns it back, and shift then picks the gear.
// The push and skid functions change timers and flags owned by the caller, so those tests depend
// on the order of their calls.
Engine sportEngine() {
  Engine e;
  e.gearRatios = {20, 14, 10.5, 8.5, 7};
  e._force = 500;
  e._maxRPM = 10000;
  e.minRPM = 3500;
  e.setCarType(ePlayerCarType::MotoDucati900, 0.05f);
  return e;
}

// Wheel rpm at which the engine turns `rpm` in `gear`.
float wheelRpmFor(const Engine& e, float rpm, int gear) { return 2 * rpm / e.gearRatios[size_t(gear)]; }

TEST(DriveTorque, FollowsThrottleCapAndCoastingThreshold) {
  struct Case {
    const char* what;
    float rpm, factor, vertical, kph, expected;
  };
  // The factor scales the cap, not the force: a third gives about 3333, so 3400 is already over
  // it, while 1.5 gives 15000 and leaves 12000 with the full 500. Reaching the cap cuts the torque
  // to 0 at once, with no fade below it. Coasting above 50 yields a tenth of the force, 500 / 10 =
  // 50; that this equals the speed threshold is a coincidence.
  const Case cases[] = {
      {"standstill, full throttle", cLowestRPM, 1, 1, 0, 500},
      {"half throttle", 4000, 1, 0.5f, 40, 250},
      {"coasting at exactly 50", 5000, 1, 0, 50, 0},
      {"coasting at 50.1", 5000, 1, 0, 50.1f, 50},
      {"braking", 5000, 1, -1, 120, 0},
      {"at the cap", 10000, 1, 1, 150, 0},
      {"just under the cap", 9999, 1, 1, 150, 500},
      {"opponent slowed to a third of the cap", 3400, 1.f / 3, 1, 60, 0},
      {"opponent catching up past the plain cap", 12000, 1.5f, 1, 200, 500},
  };
  for (const Case& c : cases) {
    Engine e = sportEngine();
    e.RPM = c.rpm;
    EXPECT_FLOAT_EQ(rearTorque(e, c.factor, c.vertical, c.kph), c.expected) << c.what;
  }
}

TEST(DriveGearBox, ShiftsUpAtTheCapAndDownOnlyFromMinRpm) {
  struct Case {
    const char* what;
    float minRPM;
    int gear;
    float rpmInGear;  // sets the wheel speed through the current gear
    int expectedGear;
    bool changed;
  };
  // Engine speed is wheel speed times ratio over 2. At 19000 in first the wheel turns at 1900;
  // second would give 13300, still over the cap, and third 9975, so index 2 is chosen. At 3000 in
  // fourth the wheel turns at about 706, which gives about 3706 in third, enough to pass 3500.
  // Gears are indexes from 0, so "fourth" is 3.
  const Case cases[] = {
      {"cruising in second stays", 3500, 1, 7000, 1, false},
      {"at the cap in first goes to the first gear below it", 3500, 0, 10000, 1, true},
      {"far over the cap in first skips gears", 3500, 0, 19000, 2, true},
      {"at the cap in top gear has nowhere to go", 3500, 4, 10000, 4, false},
      {"lugging in fourth drops to the highest gear above minRPM", 3500, 3, 3000, 2, true},
      {"standstill in first stays", 3500, 0, 0, 0, false},
      // calcRPM never reads below 1000, so a minRPM under 1000 never shifts down.
      {"minRPM 900 never shifts down", 900, 3, 500, 3, false},
      {"minRPM 1000 shifts down once the wheel turns", 1000, 4, 1000, 3, true},
  };
  for (const Case& c : cases) {
    Engine e = sportEngine();
    e.minRPM = c.minRPM;
    e.currentGear = c.gear;
    float wheel = wheelRpmFor(e, c.rpmInGear, c.gear);
    // The engine speed is refreshed from the wheel through the current gear before shifting, so
    // that RPM and the wheel speed passed to shift describe the same moment.
    e.RPM = e.calcRPM(wheel, e.currentGear);
    EXPECT_EQ(e.shift(wheel), c.changed) << c.what;
    EXPECT_EQ(e.currentGear, c.expectedGear) << c.what;
  }
}

TEST(DriveGearBox, UpgradedCapMovesTheShiftPoint) {
  Engine e = sportEngine();
  // With the coefficient 0.05 the cap becomes 11500. The 10500 below is over the plain cap but
  // under this one and must not shift; 11600 is over both and must.
  e.upgrade(3);  // cap 10000 x 1.15
  float wheel = wheelRpmFor(e, 10500, 0);
  e.RPM = e.calcRPM(wheel, 0);
  EXPECT_FALSE(e.shift(wheel));
  wheel = wheelRpmFor(e, 11600, 0);
  e.RPM = e.calcRPM(wheel, 0);
  EXPECT_TRUE(e.shift(wheel));
}

TEST(DriveBrake, TakesForwardSpeedAndNeverPushesBackwards) {
  struct Case {
    const char* what;
    float vz;
    bool player;
    float config, expected;
  };
  // With force 10 and a step of 0.1 the player at multiplier 2 loses 10 x 2 x 0.1 = 2. The
  // opponent also loses 2, from its fixed doubling; had its multiplier of 5 been applied, the
  // result would differ. A speed already below zero is set to 0 rather than reduced further.
  const Case cases[] = {
      {"player, brake multiplier 2", 50, true, 2, 50 - 10 * 2 * 0.1f},
      {"opponent ignores the multiplier, brakes twice as hard", 50, false, 5, 50 - 2 * 10 * 0.1f},
      {"rolling backwards stops", -3, true, 2, 0},
      {"opponent rolling backwards stops", -0.1f, false, 1, 0},
      // One step may overshoot below zero; the next braking frame sets it to 0.
      {"overshoot", 1, true, 2, 1 - 2},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(brakeForward(c.vz, 10, c.player, c.config, 0.1f), c.expected) << c.what;
}

TEST(DriveSteering, AcceleratesDampsAndCutsOffAtTheEdges) {
  struct Case {
    const char* what;
    float vx, x, horizontal, expected;
  };
  const float h = 10, dt = 0.1f;
  // Full input adds 2 x 10 x 0.1 = 2 per step, and no input leaves 4 x 0.7 = 2.8 of a speed of 4.
  // The limits at 0.75 and 9.25 block only the direction that leads off the road, so a motorcycle
  // at an edge can still steer back. A blocked push leaves the speed as it was, without damping.
  const Case cases[] = {
      {"right in the middle", 0, 5, 1, 2},
      {"left in the middle", 0, 5, -1, -2},
      {"no input damps", 4, 5, 0, 4 * (1 - 0.3f * 10 * 0.1f)},
      {"right at 9.25 adds nothing", 3, 9.25f, 1, 3},
      {"right just inside 9.25", 0, 9.24f, 1, 2},
      {"left at 0.75 adds nothing", -3, 0.75f, -1, -3},
      {"left at the right edge still steers", 0, 9.25f, -1, -2},
      {"right at the left edge still steers", 0, 0.75f, 1, 2},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(steer(c.vx, c.x, c.horizontal, h, dt), c.expected) << c.what;
}

TEST(DriveSteering, SidewaysLimitKeepsTheSign) {
  EXPECT_FLOAT_EQ(sideLimit(10), 10.5f);
  EXPECT_FLOAT_EQ(limitSideways(12, 10), 10.5f);
  EXPECT_FLOAT_EQ(limitSideways(-12, 10), -10.5f);
  EXPECT_FLOAT_EQ(limitSideways(10.4f, 10), 10.4f);
}

TEST(DrivePose, ClampsTheBandAndHeightAndLeansWithSidewaysSpeed) {
  Pose p = limitPose({9.6f, 0.1f, 30}, 5);
  // The position is held between 0.7 and 9.3, slightly wider than the 0.75 to 9.25 where steering
  // cuts off. Steering therefore stops adding speed before the hard clamp is reached.
  EXPECT_FLOAT_EQ(p.position.x, 9.3f);
  EXPECT_FLOAT_EQ(p.position.z, 30);
  EXPECT_FALSE(p.fall);
  EXPECT_FLOAT_EQ(p.euler.x, 0);
  EXPECT_FLOAT_EQ(p.euler.y, 4);
  EXPECT_FLOAT_EQ(p.euler.z, -7.2f);

  p = limitPose({0.2f, 0.5f, 0}, 0);
  EXPECT_FLOAT_EQ(p.position.x, 0.7f);
  EXPECT_FLOAT_EQ(p.position.y, 0.3f);
  // Being too high is both clamped and reported as a fall. Being below the road is only lifted
  // back to 0, and the small height of 0.1 above passes unreported.
  EXPECT_TRUE(p.fall);

  p = limitPose({5, -0.2f, 0}, 0);
  EXPECT_FLOAT_EQ(p.position.y, 0);
  EXPECT_FALSE(p.fall);
}

TEST(DrivePush, AddsTheSideForTheWindowThenClears) {
  int choque = 1;
  float timer = 0, vx = 0;
  int frames = 0;
  while (choque != 0 && frames < 100) {
    // The side, here 1, is added to the speed on each frame of the window. The step of 0.125 sums
    // exactly in binary, so the frame count is not at the mercy of rounding, and the limit of 100
    // frames ends the loop if the side is never cleared.
    vx = pushStep(choque, timer, vx, 0.125f);
    ++frames;
  }
  // Pushes while the timer is at most 0.4 (0, 0.125, 0.25, 0.375), then one frame clears.
  EXPECT_FLOAT_EQ(vx, 4);
  EXPECT_EQ(frames, 5);
  EXPECT_FLOAT_EQ(timer, 0);
}

TEST(DriveLean, RampsHoldsAndSnapsBack) {
  float t = 0;
  // Steering right leans towards negative values. Ten steps of 0.05 reach -1, where the lean holds
  // instead of growing.
  for (int i = 0; i < 10; ++i) t = leanStep(t, 1, 0.05f);
  EXPECT_FLOAT_EQ(t, -1);
  t = leanStep(t, 0.5f, 0.05f);  // not past 0.5: returning
  EXPECT_FLOAT_EQ(t, -0.75f);
  // A small remainder lands on exactly 0 instead of swinging past it, and the next line shows the
  // same kind of stop at full lean, from 0.9 to 1.
  EXPECT_FLOAT_EQ(leanStep(0.08f, 0, 0.05f), 0);
  EXPECT_FLOAT_EQ(leanStep(0.9f, -1, 0.05f), 1);
}

TEST(DriveSkid, MarkShowsBetweenATenthAndThreeTenthsOfBraking) {
  float t = 0;
  std::vector<int> changes;
  // The result is 1 to show the mark, -1 to hide it and 0 to leave it alone. The timer is 0.09375
  // after three steps and 0.125 after four, then 0.28125 after nine and 0.3125 after ten. The
  // ninth step still returns 1, so a caller must accept the same answer repeatedly.
  for (int i = 0; i < 12; ++i) changes.push_back(skidStep(t, -1, 100, 1.f / 32));
  // On once past 0.1 s (fourth step), off once past 0.3 s (tenth).
  EXPECT_EQ(changes[2], 0);
  EXPECT_EQ(changes[3], 1);
  EXPECT_EQ(changes[8], 1);
  EXPECT_EQ(changes[9], -1);
  // Braking at 75 does not count: the timer halves, and below 0.1 it ends with the mark off.
  float u = 0.4f;
  // The timer is halved on each step without counted braking: 0.4, 0.2, 0.1, then 0.05, which is
  // under the limit and resets it to 0.
  EXPECT_EQ(skidStep(u, -1, 75, 1.f / 32), 0);
  EXPECT_FLOAT_EQ(u, 0.2f);
  EXPECT_EQ(skidStep(u, 0, 120, 1.f / 32), 0);  // 0.1 is not below 0.1
  EXPECT_EQ(skidStep(u, 0, 120, 1.f / 32), -1);
  EXPECT_FLOAT_EQ(u, 0);
}

TEST(DriveSkid, OneSoundPerContinuousSkid) {
  float time = 0;
  bool armed = true;
  int plays = 0;
  // The caller keeps both the time and the armed flag. A full second of skidding plays once
  // because the sound disarms itself, and only a step without a skid arms it again.
  for (int i = 0; i < 50; ++i) plays += skidSoundStep(time, armed, 1, 1, 120, 0.02f);
  EXPECT_EQ(plays, 1);
  skidSoundStep(time, armed, 0, 1, 120, 0.02f);  // skid over
  for (int i = 0; i < 10; ++i) plays += skidSoundStep(time, armed, 0, -1, 120, 0.02f);
  EXPECT_EQ(plays, 2);
  // Too slow never sounds.
  for (int i = 0; i < 10; ++i) plays += skidSoundStep(time, armed, 1, -1, 75, 0.02f);
  EXPECT_EQ(plays, 2);
}

TEST(DriveSpeedometer, CountsOnlyForwardDistance) {
  Speedometer s;
  s.CalcSpeed({3, 1, 12}, 20);
  EXPECT_FLOAT_EQ(s.Distance, 12);  // from the origin on the first frame
  // Distance is the size of the last step along z, not a running total: from 12 to 10 gives 2, and
  // the sideways move from 3 to 7 is ignored. The speed keeps its sign and is twice the velocity,
  // so -5 reads as -10.
  s.CalcSpeed({7, 0, 10}, -5);
  EXPECT_FLOAT_EQ(s.Distance, 2);
  EXPECT_FLOAT_EQ(s.KPH, -10);
  EXPECT_FLOAT_EQ(s.MPH, -10 / 1.609344f);
}

TEST(DriveUpgrades, FiguresPerLevel) {
  const float k = Configuration::Instance().getCoeficienteUpgrade(ePlayerCarType::MotoDucati);
  // A coefficient of 0 would make every level equal, and the checks below would pass without
  // testing any upgrade.
  ASSERT_GT(k, 0);
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    Engine e = sportEngine();
    e.setCarType(ePlayerCarType::MotoDucati, k);
    e.upgrade(level);
    EXPECT_FLOAT_EQ(e.force(), 500 * (1 + k * float(level)));
    EXPECT_FLOAT_EQ(e.maxRPM(), 10000 * (1 + k * float(level)));
    EXPECT_FLOAT_EQ(e.getLevel(), e.maxRPM() * 0.01f);
    EXPECT_FLOAT_EQ(e.getOriginalLevel(), 100);
    EXPECT_FLOAT_EQ(e.getMaxLevel(), 100 * (1 + 3 * k));
    // The next level stops at 3, so at the top it equals the maximum.
    EXPECT_FLOAT_EQ(e.getNextLevel(), 100 * (1 + k * float(std::min(level + 1, 3))));

    BreakSystem b;
    b._breakForce = 12;
    b.upgrade(level);
    // Brakes and handling gain a flat 2.5 per level, whereas the engine scales by its coefficient.
    // Level 3 gives 12 + 7.5 = 19.5 here and 6 + 7.5 = 13.5 for handling.
    EXPECT_FLOAT_EQ(b.breakForce(), 12 + 2.5f * float(level));
    EXPECT_FLOAT_EQ(b.getMaxLevel(), 19.5f);
    EXPECT_FLOAT_EQ(b.getNextLevel(), level == 3 ? 19.5f : 12 + 2.5f * float(level + 1));

    Handling h;
    h._handlingForce = 6;
    h.upgrade(level);
    EXPECT_FLOAT_EQ(h.handlingForce(), 6 + 2.5f * float(level));
    EXPECT_FLOAT_EQ(h.getOriginalLevel(), 6);
    EXPECT_FLOAT_EQ(h.getNextLevel(), level == 3 ? 13.5f : 6 + 2.5f * float(level + 1));
  }
}

TEST(DriveUpgrades, OpponentAboveTheTopLevelIsNotClamped) {
  Engine e = sportEngine();
  const float k = e.coefficient();
  // Level 5 with the coefficient 0.05 gives a force of 625 and a cap of 12500. Clamping to level 3
  // would quietly slow such an opponent.
  e.upgrade(5);
  EXPECT_EQ(e.getupgradeLevel(), 5);
  EXPECT_FLOAT_EQ(e.force(), 500 * (1 + 5 * k));
  EXPECT_FLOAT_EQ(e.maxRPM(), 10000 * (1 + 5 * k));
}

TEST(DriveTopSpeed, PredictionIsWhereTheTopGearMeetsTheCap) {
  Engine e = sportEngine();
  e.upgrade(2);
  const float radius = 0.32f;
  float kph = predictedTopKph(e, radius);
  // Back from that speed to the wheel and engine: the top gear turns exactly at the cap.
  float velocity = kph / cKphPerVelocity;
  // At level 2 the cap is 11000, so the wheel turns at 2 x 11000 / 7, about 3143 per minute. With
  // a radius of 0.32 that is a velocity of about 105.3.
  float wheelRpm = velocity / (2 * kPi * radius) * 60;
  EXPECT_NEAR(e.calcRPM(wheelRpm, e.lastGear()), e.maxRPM(), 1);
  // The last argument scales the predicted speed in proportion, so half the factor gives half the
  // top speed.
  EXPECT_NEAR(predictedTopKph(e, radius, 0.5f), kph * 0.5f, 0.01f);
}

}  // namespace
}  // namespace sk::drive
