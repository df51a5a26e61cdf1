// Stand-ins for the run's collaborators: objects with the names and tags the run looks for,
// answering the same messages and writing down what they were told.
#pragma once
#include <string>
#include <vector>

#include "core/Links.h"
#include "platform/Engine.h"
#include "platform/Fields.h"

namespace sk::test {

// What the collaborators were told, as "object:message[:argument]".
std::vector<std::string>& calls();
// How many entries of calls() start with `prefix`.
int countCalls(const std::string& prefix);

// Answers the messages of the HUD, the screen switcher, the countdown, the leaderboard, the
// traffic spawner, the cameras, the tunnel lights and the vehicle sound.
class RunProbe : public Component {
  SK_COMPONENT(RunProbe)
 public:
  bool soundPlaying = false;
  static void describe(Fields<RunProbe>& f);

  void note(const std::string& what) { calls().push_back(gameObject().name + ":" + what); }
  void setCount(int n) { note("setCount:" + std::to_string(n)); }
  void showTimeup() { note("showTimeup"); }
  void enableCheckPointNotice() { note("enableCheckPointNotice"); }
  void changeGui(int s) { note("changeGui:" + std::to_string(s)); }
  void reportScore(float v) { note("reportScore:" + std::to_string(v)); }
  void reportMaxHighSpeedTime(float v) { note("reportMaxHighSpeedTime:" + std::to_string(v)); }
  void reportDistance(float v) { note("reportDistance:" + std::to_string(v)); }
  void reportOppositeDistance(float v) { note("reportOppositeDistance:" + std::to_string(v)); }
  void resetDistanceBlock() { note("resetDistanceBlock"); }
  void resetDifficultyLevel() { note("resetDifficultyLevel"); }
  void init() { note("init"); }
  void setPlayerCar(GameObject* o) { note(std::string("setPlayerCar:") + (o ? o->name : "none")); }
  void setInTunnelLight(bool on) { note(std::string("setInTunnelLight:") + (on ? "1" : "0")); }
  void setCrashGlass(bool on) { note(std::string("setCrashGlass:") + (on ? "1" : "0")); }
  void setInGameMusic() { note("setInGameMusic"); }
  bool isPlaying() const { return soundPlaying; }
  void stopAllSound() {
    soundPlaying = false;
    note("stopAllSound");
  }
  void playAllSound() {
    soundPlaying = true;
    note("playAllSound");
  }
};

// The player's motorcycle as the run sees it: a speedometer and an engine to stop.
class FakeBike : public Component, public RunMotorcycle {
  SK_COMPONENT(FakeBike)
 public:
  float kph = 0;
  float distance = 0;
  int carType = 0;
  static void describe(Fields<FakeBike>& f);
  float getKPH() const override { return kph; }
  float getDistance() const override { return distance; }
  int getCarType() const { return carType; }
  void StopEngine() override { calls().push_back(gameObject().name + ":StopEngine"); }
  bool isCrashed() const override { return false; }
};

// A rider: names its type and remembers the pose it was given.
class FakeRider : public Component {
  SK_COMPONENT(FakeRider)
 public:
  int conductorType = 0;
  int sitDown = -1;
  static void describe(Fields<FakeRider>& f);
  int getConductorType() const { return conductorType; }
  void setSitDown(int car) { sitDown = car; }
};

}  // namespace sk::test
