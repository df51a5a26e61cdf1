// The services' keys of the run report (--report): pending notifications, achievements
// unlocked during the run, the cross-promotion state and the click reports sent. The
// leaderboard reports are recorded as they are made (LeaderBoard).
#include <ctime>

#include "platform/Engine.h"
#include "platform/Report.h"
#include "platform/device/Device.h"
#include "services/CrossPromotionManager.h"

namespace sk {

namespace {
std::string isoTime(int64_t ms) {
  std::time_t t = std::time_t(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

[[maybe_unused]] const bool kReportRegistered = report::addContributor("services", [](const Engine& e, nlohmann::json& out) {
  auto pending = nlohmann::json::array();
  if (auto* n = device::desktopNotificationService())
    for (auto& p : n->pending()) pending.push_back({{"name", p.name}, {"due", isoTime(p.dueMs)}, {"due_ms", p.dueMs}});
  out["notifications"] = pending;
  if (!out.contains("leaderboard_reports")) out["leaderboard_reports"] = nlohmann::json::array();
  auto unlocked = nlohmann::json::array();
  if (auto* g = device::desktopGamesService())
    for (auto& id : g->unlockedThisRun()) unlocked.push_back(id);
  out["achievements"] = unlocked;
  nlohmann::json cp = {{"initialized", false}, {"ads", 0}, {"ads_ready", 0}, {"splash_mode", nullptr}};
  int clicks = 0;
  if (auto* m = e.findObjectOfType<CrossPromotionManager>()) {
    cp["initialized"] = m->IsInitialized();
    cp["ads"] = m->ads().size();
    cp["ads_ready"] = m->adsReady();
    if (!m->lastSplashMode().empty()) cp["splash_mode"] = m->lastSplashMode();
    clicks = m->clickReportsSent();
  }
  out["crosspromotion"] = cp;
  out["click_reports"] = clicks;
});
}  // namespace

}  // namespace sk
