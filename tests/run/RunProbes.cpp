#include "RunProbes.h"

namespace sk::test {

SK_REGISTER_COMPONENT(RunProbe)
SK_REGISTER_COMPONENT(FakeBike)
SK_REGISTER_COMPONENT(FakeRider)

std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

int countCalls(const std::string& prefix) {
  int n = 0;
  // rfind from position 0 can match only at the very start, so "HUD:setCount" counts
  // "HUD:setCount:3" but no entry that holds the text further in.
  for (const std::string& c : calls())
    if (c.rfind(prefix, 0) == 0) ++n;
  return n;
}

void RunProbe::describe(Fields<RunProbe>& f) {
  f.field("soundPlaying", &RunProbe::soundPlaying)
      .message("setCount", &RunProbe::setCount)
      .message("showTimeup", &RunProbe::showTimeup)
      .message("enableCheckPointNotice", &RunProbe::enableCheckPointNotice)
      .message("changeGui", &RunProbe::changeGui)
      .message("reportScore", &RunProbe::reportScore)
      .message("reportMaxHighSpeedTime", &RunProbe::reportMaxHighSpeedTime)
      .message("reportDistance", &RunProbe::reportDistance)
      .message("reportOppositeDistance", &RunProbe::reportOppositeDistance)
      .message("resetDistanceBlock", &RunProbe::resetDistanceBlock)
      .message("resetDifficultyLevel", &RunProbe::resetDifficultyLevel)
      .message("init", &RunProbe::init)
      .message("setPlayerCar", &RunProbe::setPlayerCar)
      .message("setInTunnelLight", &RunProbe::setInTunnelLight)
      .message("setCrashGlass", &RunProbe::setCrashGlass)
      .message("setInGameMusic", &RunProbe::setInGameMusic)
      .message("isPlaying", &RunProbe::isPlaying)
      .message("stopAllSound", &RunProbe::stopAllSound)
      .message("playAllSound", &RunProbe::playAllSound);
}

void FakeBike::describe(Fields<FakeBike>& f) {
  f.field("kph", &FakeBike::kph)
      .field("distance", &FakeBike::distance)
      .field("carType", &FakeBike::carType)
      .message("getKPH", &FakeBike::getKPH)
      .message("getDistance", &FakeBike::getDistance)
      .message("getCarType", &FakeBike::getCarType)
      .message("StopEngine", &FakeBike::StopEngine);
}

// sitDown is not a field here. It stays -1 until setSitDown arrives, which tells a rider never
// seated from one given 0.
void FakeRider::describe(Fields<FakeRider>& f) {
  f.field("conductorType", &FakeRider::conductorType)
      .message("getConductorType", &FakeRider::getConductorType)
      .message("setSitDown", &FakeRider::setSitDown);
}

}  // namespace sk::test
