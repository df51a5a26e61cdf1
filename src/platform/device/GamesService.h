// The platform's games service: sign-in, leaderboards, achievements. Answers come later,
// between frames. The desktop one keeps what was reported, and tests decide whether sign-in works.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sk::device {

class GamesService {
 public:
  using Done = std::function<void(bool ok)>;
  using AuthDone = std::function<void(bool ok, const std::string& error)>;
  virtual ~GamesService() = default;
  // Default client configuration, debug logging on, the active social platform from now on.
  virtual void activate() = 0;
  virtual void authenticate(AuthDone done) = 0;
  virtual bool authenticated() const = 0;
  virtual void showLeaderboards() = 0;
  virtual void showLeaderboard(const std::string& id) = 0;
  virtual void showAchievements() = 0;
  virtual void reportScore(int64_t score, const std::string& leaderboardId, Done done) = 0;
  virtual void reportProgress(const std::string& achievementId, double percent, Done done) = 0;
  virtual void incrementAchievement(const std::string& achievementId, int steps, Done done) = 0;
};

class DesktopGamesService : public GamesService {
 public:
  struct Report {
    std::string kind;  // "score", "progress", "increment"
    std::string id;
    double value = 0;
  };
  void activate() override { activated_ = true; }
  void authenticate(AuthDone done) override;
  bool authenticated() const override { return signedIn_; }
  void showLeaderboards() override { shown_.push_back("leaderboards"); }
  void showLeaderboard(const std::string& id) override { shown_.push_back("leaderboard:" + id); }
  void showAchievements() override { shown_.push_back("achievements"); }
  void reportScore(int64_t score, const std::string& id, Done done) override;
  void reportProgress(const std::string& id, double percent, Done done) override;
  void incrementAchievement(const std::string& id, int steps, Done done) override;

  // Scripting.
  void setSignInAnswer(bool ok, std::string error = "user declined sign-in") {
    signInOk_ = ok;
    signInError_ = std::move(error);
  }
  bool activated() const { return activated_; }
  const std::vector<std::string>& shown() const { return shown_; }
  const std::vector<Report>& reports() const { return reports_; }
  // Incremental achievement steps so far.
  int steps(const std::string& id) const;

 private:
  void record(Report r, Done done);
  bool activated_ = false;
  bool signedIn_ = false;
  bool signInOk_ = true;
  std::string signInError_;
  std::vector<std::string> shown_;
  std::vector<Report> reports_;
};

}  // namespace sk::device
