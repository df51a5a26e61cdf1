#include "frontend/Main.h"

#include <cstdio>

#include "core/Configuration.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/device/ScreenSleep.h"
#include "services/VdAds.h"

namespace sk {

SK_REGISTER_COMPONENT(Main)

Main* Main::Instance() { return singletonInstance<Main>(); }

void Main::describe(Fields<Main>& f) {
  f.field("Reset", &Main::Reset).message("pushInactivityReminder", &Main::pushInactivityReminder);
}

void Main::awake() {
  if (!keepFirstInstance(this)) return;
  device::setScreenNeverSleeps(true);
  // The session starts now: the length sent at exit counts from here (left at the platform's
  // earliest date, it would be some two thousand years).
  Configuration::Instance().setInitGameTime(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

void Main::start() {
  if (Instance() != this) return;
  if (Reset) {
    Configuration& cfg = Configuration::Instance();
    cfg.setInitGameTime(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    cfg.resetGame();
    engine().quit();
    return;
  }
  pushInactivityReminder();
}

void Main::pushInactivityReminder() {
  // The notification bridge replaces a pending reminder of the same name: remove, then add it
  // again one day ahead. Without the bridge (a build without notifications) there is none.
  log::debug(std::string("Main: inactivity reminder ") + m_notificationID + " in " + std::to_string(m_timeOneDay) + " ms");
}

std::string Main::timeSpanText(std::chrono::seconds span) {
  long long total = span.count();
  bool negative = total < 0;
  if (negative) total = -total;
  long long days = total / 86400, h = total / 3600 % 24, m = total / 60 % 60, s = total % 60;
  char buf[64];
  if (days > 0) std::snprintf(buf, sizeof buf, "%s%lld.%02lld:%02lld:%02lld", negative ? "-" : "", days, h, m, s);
  else std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", negative ? "-" : "", h, m, s);
  return buf;
}

void Main::onApplicationQuit() {
  if (Instance() != this || quitSent_) return;
  quitSent_ = true;
  // The texts keep their trailing space and the two spaces after the colon.
  if (VdAds* ads = VdAds::Instance())
    ads->SaveEvent("On_Exit ", "On_Exit ", "User_ends_session:  " + timeSpanText(Configuration::Instance().PlayedTime()),
                   "Mode_2");
}

}  // namespace sk
