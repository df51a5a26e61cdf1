/*
 * Works out the motorcycle's gear, torque, velocities, lean and skid timing from plain numbers.
 * Functions that need memory between frames take it by reference, so the caller owns the timers
 * and flags and must pass the same ones again next time. shift and rearTorque read the RPM field
 * without updating it, so it has to be set from calcRPM or elsewhere beforehand.
 */
#include "motorcycle/DriveModel.h"

#include <algorithm>
#include <cmath>

#include "platform/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace sk::drive {

void Speedometer::CalcSpeed(Vec3 currentPosition, float pVelocity) {
  Distance = std::fabs(currentPosition.z - lastPos.z);
  lastPos = {0, 0, currentPosition.z};
  KPH = cKphPerVelocity * pVelocity;
  MPH = KPH / cKphPerMph;
}

float Engine::getNextLevel() const {
  int n = upgradeLevel == cMaxUpgrade ? cMaxUpgrade : upgradeLevel + 1;
  return _maxRPM * (1 + coefficient() * float(n)) * 0.01f;
}

float Engine::ratio(int gear) const {
  // With no gears lastGear is -1, which would give the clamp below reversed bounds.
  if (gearRatios.empty()) return 1.f;
  return gearRatios[size_t(std::clamp(gear, 0, lastGear()))];
}

float Engine::calcRPM(float wheelRpm, int gear) const {
  return std::max(0.5f * wheelRpm * ratio(gear), cLowestRPM);
}

bool Engine::shift(float wheelRpm) {
  int before = currentGear;
  float cap = maxRPM();
  // Searching from first gear up finds the lowest gear that gets under the cap. With a cap of
  // 6000, wheel rpm 4500 and ratios 3 and 2, the gears give 6750 and 4500, so the second is taken.
  if (RPM >= cap) {
    for (int i = 0; i <= lastGear(); ++i)
      if (calcRPM(wheelRpm, i) < cap) {
        currentGear = i;
        return currentGear != before;
      }
  }
  if (RPM <= minRPM) {
    // Searching from the top finds the highest gear still above minRPM; if none is, the current
    // gear stays.
    for (int j = lastGear(); j >= 0; --j)
      if (calcRPM(wheelRpm, j) > minRPM) {
        currentGear = j;
        break;
      }
  }
  return currentGear != before;
}

float rearTorque(const Engine& e, float rpmFactor, float vertical, float kph) {
  float cap = e.maxRPM() * rpmFactor;
  if (!(std::fabs(e.RPM) < cap)) return 0;
  if (cap >= 0 && vertical > 0) return e.force() * vertical;
  if (vertical == 0 && kph > cCoastMinKph) return cCoastTorqueShare * e.force();
  return 0;
}

float steer(float vx, float x, float horizontal, float handling, float dt) {
  // Without steering the sideways speed decays: handling 50 and dt 0.02 keep 70 percent of it.
  if (horizontal == 0) return vx * (1 - 0.3f * handling * dt);
  // Steering is cut just towards the near edge, so the rider can still steer back.
  if (horizontal > 0 && x >= cSteerCutMaxX) return vx;
  if (horizontal < 0 && x <= cSteerCutMinX) return vx;
  return vx + 2 * handling * horizontal * dt;
}

float sideLimit(float handling) { return 10 + 0.05f * handling; }

float limitSideways(float vx, float handling) {
  float l = sideLimit(handling);
  if (std::fabs(vx) > l) return vx > 0 ? l : -l;
  return vx;
}

float pushStep(int& choque, float& timer, float vx, float dt, float window) {
  if (choque != 0 && timer <= window) {
    timer += dt;
    return vx + float(choque);
  }
  if (timer > window) {
    choque = 0;
    timer = 0;
  }
  return vx;
}

float brakeForward(float vz, float brakeForce, bool isPlayer, float configBrake, float dt) {
  if (vz < 0) return 0;
  if (isPlayer) return vz - brakeForce * configBrake * dt;
  return vz - 2 * brakeForce * dt;
}

float leanStep(float t, float horizontal, float dt) {
  if (horizontal > 0.5f) {
    t -= cLeanRate * dt;
    return t <= -1 ? -1.f : t;
  }
  if (horizontal < -0.5f) {
    t += cLeanRate * dt;
    return t >= 1 ? 1.f : t;
  }
  // Near zero the value snaps to 0, since a full step could overshoot and make the lean flicker
  // from side to side.
  if (std::fabs(t) > 0.1f) return t > 0 ? t - cLeanRate * dt : t + cLeanRate * dt;
  return 0;
}

Pose limitPose(Vec3 p, float vx) {
  Pose out;
  if (p.y > cMaxY) {
    out.fall = true;
    p.y = cMaxY;
  } else if (p.y < 0) {
    p.y = 0;
  }
  p.x = std::clamp(p.x, cMinX, cMaxX);
  out.position = p;
  // A sideways speed of 5 gives a yaw of 4 degrees and a lean of -7.2.
  float yaw = cYawPerSideSpeed * vx;
  out.euler = {0, yaw, cLeanPerYaw * yaw};
  return out;
}

int skidStep(float& t, float vertical, float kph, float fixedDt) {
  if (vertical < 0 && kph > cSkidKph) {
    t += fixedDt;
    if (t > 0.3f) return -1;
    if (t > 0.1f) return +1;
    return 0;
  }
  // After release the timer halves per call, as in 0.24, 0.12, 0.06; falling below 0.1 clears it
  // and switches the mark off once.
  t *= 0.5f;
  if (t > 0 && t < 0.1f) {
    t = 0;
    return -1;
  }
  return 0;
}

bool skidSoundStep(float& time, bool& armed, float horizontal, float vertical, float kph, float dt) {
  if ((std::fabs(horizontal) > 0.5f || vertical < 0) && kph > cSkidKph) {
    time += dt;
    if (time > 0.1f) {
      time = 0;
      if (armed) {
        armed = false;
        return true;
      }
    }
    return false;
  }
  time = 0;
  armed = true;
  return false;
}

float predictedTopKph(const Engine& e, float wheelRadius, float rpmFactor) {
  float r = e.ratio(e.lastGear());
  if (r <= 0) return 0;
  // The factor 2 undoes the halving in calcRPM: a cap of 6000 at ratio 1 allows 12000 wheel rpm.
  float wheelRpm = 2 * e.maxRPM() * rpmFactor / r;
  float velocity = wheelRpm / 60.f * 2 * kPi * wheelRadius;
  return cKphPerVelocity * velocity;
}

}  // namespace sk::drive
