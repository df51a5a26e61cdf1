#include "platform/device/GamesService.h"

#include "platform/device/PeerScheduler.h"

namespace sk::device {

void DesktopGamesService::authenticate(AuthDone done) {
  bool ok = signInOk_;
  std::string err = ok ? std::string() : signInError_;
  PeerScheduler::instance().after(0, [this, ok, err, done] {
    signedIn_ = ok;
    if (done) done(ok, err);
  });
}

void DesktopGamesService::record(Report r, Done done) {
  reports_.push_back(std::move(r));
  PeerScheduler::instance().after(0, [done] {
    if (done) done(true);
  });
}

void DesktopGamesService::reportScore(int64_t score, const std::string& id, Done done) {
  record({"score", id, double(score)}, std::move(done));
}
void DesktopGamesService::reportProgress(const std::string& id, double percent, Done done) {
  record({"progress", id, percent}, std::move(done));
}
void DesktopGamesService::incrementAchievement(const std::string& id, int steps, Done done) {
  record({"increment", id, double(steps)}, std::move(done));
}

int DesktopGamesService::steps(const std::string& id) const {
  int n = 0;
  for (auto& r : reports_)
    if (r.kind == "increment" && r.id == id) n += int(r.value);
  return n;
}

}  // namespace sk::device
