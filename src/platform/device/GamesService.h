// The platform's games service: sign-in, leaderboards, achievements. Answers come later,
// between frames. The desktop one keeps what was reported, and tests decide whether sign-in works.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/device/LocalDatabase.h"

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

// The desktop's games service, a real local one: scores per leaderboard and unlocked
// achievements (with the date) kept in SQLite in the data folder ("games.sqlite"), sign-in that
// succeeds (tests can make it fail), and the leaderboard and achievement views as screens over
// the game, closed with a tap, the back key or the pad's B. Names, and the steps of the
// incremental achievements, come from content settings/games_service.json.
class DesktopGamesService : public GamesService {
 public:
  struct Report {
    std::string kind;  // "score", "progress", "increment"
    std::string id;
    double value = 0;
  };
  struct Board {
    std::string id, name;
  };
  struct Achievement {
    std::string id, name;
    int steps = 0;  // incremental: steps to unlock; 0 for a plain one
  };
  struct Score {
    int64_t score = 0;
    std::string date;  // YYYY-MM-DD
  };
  struct AchievementState {
    std::string id, name;
    int steps = 0, stepsDone = 0;
    bool unlocked = false;
    std::string date;
  };

  DesktopGamesService();
  void activate() override { activated_ = true; }
  void authenticate(AuthDone done) override;
  bool authenticated() const override { return signedIn_; }
  void showLeaderboards() override;
  void showLeaderboard(const std::string& id) override;
  void showAchievements() override;
  void reportScore(int64_t score, const std::string& id, Done done) override;
  void reportProgress(const std::string& id, double percent, Done done) override;
  void incrementAchievement(const std::string& id, int steps, Done done) override;

  // The local records.
  std::vector<Score> bestScores(const std::string& leaderboardId, int count = 10);
  std::vector<AchievementState> achievements();
  bool unlocked(const std::string& achievementId);
  // Achievements unlocked by this process, in order.
  const std::vector<std::string>& unlockedThisRun() const { return unlockedThisRun_; }
  // The texts the views show.
  std::string leaderboardsText();
  std::string leaderboardText(const std::string& id);
  std::string achievementsText();

  // Settings and storage.
  void configure(std::vector<Board> boards, std::vector<Achievement> achievements);
  void loadSettings(const std::string& path);  // settings/games_service.json
  void openAt(const std::string& path);        // default: "games.sqlite" in the data folder

  // Scripting.
  void setSignInAnswer(bool ok, std::string error = "user declined sign-in") {
    signInOk_ = ok;
    signInError_ = std::move(error);
  }
  bool activated() const { return activated_; }
  const std::vector<std::string>& shown() const { return shown_; }
  const std::vector<Report>& reports() const { return reports_; }
  // Incremental achievement steps reported by this process.
  int steps(const std::string& id) const;

 private:
  LocalDatabase& db();
  void record(Report r, Done done);
  void unlock(const std::string& id);
  void view(const std::string& kind, const std::string& title, const std::string& text);
  std::string boardName(const std::string& id) const;
  bool activated_ = false;
  bool signedIn_ = false;
  bool signInOk_ = true;
  bool opened_ = false;
  bool configured_ = false;
  std::string signInError_;
  std::vector<Board> boards_;
  std::vector<Achievement> achievements_;
  std::vector<std::string> shown_;
  std::vector<Report> reports_;
  std::vector<std::string> unlockedThisRun_;
  LocalDatabase db_;
};

}  // namespace sk::device
