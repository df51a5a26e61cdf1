#include "frontend/Main.h"

#include <cstdio>

#include "core/Configuration.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/device/ScreenSleep.h"
#include "services/NotificationsAdapter.h"
#include "services/VdAds.h"

namespace sk {

SK_REGISTER_COMPONENT(Main)

Main* Main::Instance() { return singletonInstance<Main>(); }

void Main::describe(Fields<Main>& f) {
  f.field("Reset", &Main::Reset).message("pushInactivityReminder", &Main::pushInactivityReminder);
}

void Main::awake() {
  bool first = keepFirstInstance(this);
  // Both the surviving one and a later copy switch the notifications on.
  if (NotificationsAdapter* n = NotificationsAdapter::Instance()) n->setNotificationsServicesActive(true);
  if (!first) return;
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
  // Removed and set again: each launch pushes the reminder one day ahead.
  NotificationsAdapter* n = NotificationsAdapter::Instance();
  if (!n) return;
  n->removeNotification(m_notificationID);
  n->updateNotification(m_notificationID, "Skarnorid", "Test your driving skills!Come and play Skarnorid", std::nullopt,
                        false, m_timeOneDay, 1, 0, 0, "ic_stat_notify_msg", std::nullopt, std::nullopt, 0xFF0000);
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
