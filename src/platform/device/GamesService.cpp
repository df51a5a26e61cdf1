/*
 * Keeps scores and achievement progress in a local SQLite database and turns them into the text of
 * simple overlay screens. Work on the records goes through db(), which opens the database and
 * loads the board and achievement names on first use, unless openAt, configure or loadSettings was
 * called before. The report methods make their database change first, then record() adds the
 * report to reports_ and leaves the callback to the peer scheduler. The show methods build their
 * text from the stored rows and hand it to view().
 */
#include "platform/device/GamesService.h"

#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/device/Overlay.h"
#include "platform/device/PeerScheduler.h"

namespace sk::device {

namespace {
// Runs at each open, so each statement must tolerate tables that already exist. A NULL
// unlocked_date marks a locked achievement, which may still have a row because increments create
// one.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores (board TEXT NOT NULL, score INTEGER NOT NULL, date TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (board, score DESC);"
    "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, steps INTEGER NOT NULL DEFAULT 0,"
    " unlocked_date TEXT);";
using V = LocalDatabase::Value;

// Today's date the same way whatever the locale: digits only.
std::string today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // UTC, so the date turns at midnight UTC and not at local midnight.
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

// A comma goes before a digit when the count of digits left is a multiple of three, except at the
// start. 1234567 gets commas at i = 1 (six left) and i = 4 (three left), giving 1,234,567, while
// 123456 gets none at i = 0. The sign is added last so it is not counted as a digit.
std::string grouped(int64_t v) {
  std::string digits = std::to_string(v < 0 ? -v : v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (v < 0 ? "-" : "") + out;
}
}  // namespace

DesktopGamesService::DesktopGamesService() = default;

// Replaces both lists and sets configured_, which keeps db() from loading the settings file over
// them.
void DesktopGamesService::configure(std::vector<Board> boards, std::vector<Achievement> achievements) {
  boards_ = std::move(boards);
  achievements_ = std::move(achievements);
  configured_ = true;
}

void DesktopGamesService::loadSettings(const std::string& path) {
  // Set before the file is read, so db() tries a missing or broken file once and not on every
  // call.
  configured_ = true;
  auto text = files::read(path);
  if (!text) {
    log::warning("games service settings " + path + " not found; the views show bare ids");
    return;
  }
  try {
    // The last two arguments let parse errors throw to the catch below and allow comments in the
    // JSON.
    auto j = nlohmann::json::parse(*text, nullptr, true, true);
    // Ids are the games service's, kept once in the identifiers file and named here by key.
    nlohmann::json ids = nlohmann::json::object();
    if (j.contains("identifiers") && j["identifiers"].is_string()) {
      // Beside this file.
      size_t slash = path.find_last_of('/');
      // The folder is what precedes the last slash: settings/games_service.json gives settings,
      // and a bare file name gives the current folder.
      std::string idPath = files::join(slash == std::string::npos ? "." : path.substr(0, slash), j["identifiers"].get<std::string>());
      if (auto t = files::read(idPath)) ids = nlohmann::json::parse(*t, nullptr, true, true);
    }
    // An entry's own id wins over its key. Without a usable one the answer is empty, and the entry
    // is erased below.
    auto idOf = [&](const nlohmann::json& e) -> std::string {
      if (e.contains("id") && e["id"].is_string()) return e["id"];
      if (e.contains("key") && e["key"].is_string() && ids.contains(e["key"].get<std::string>()) &&
          ids[e["key"].get<std::string>()].is_string())
        return ids[e["key"].get<std::string>()];
      return {};
    };
    std::vector<Board> boards;
    std::vector<Achievement> achievements;
    for (auto& b : j.value("leaderboards", nlohmann::json::array()))
      if (b.is_object()) boards.push_back({idOf(b), b.value("name", std::string())});
    // Negative steps become 0, which makes the achievement a plain one. A name or steps of the
    // wrong JSON type throws and abandons the whole load.
    for (auto& a : j.value("achievements", nlohmann::json::array()))
      if (a.is_object()) achievements.push_back({idOf(a), a.value("name", std::string()), std::max(0, a.value("steps", 0))});
    std::erase_if(boards, [](const Board& b) { return b.id.empty(); });
    std::erase_if(achievements, [](const Achievement& a) { return a.id.empty(); });
    // Reached only when everything was read, so an exception leaves the earlier lists as they
    // were.
    configure(std::move(boards), std::move(achievements));
  } catch (const std::exception& e) {
    log::warning("games service settings " + path + " are broken: " + e.what());
  }
}

void DesktopGamesService::openAt(const std::string& path) {
  db_.open(path, kSchema);
  opened_ = true;
}

// Besides opening the database, this fills boards_ and achievements_, so methods that loop over
// those lists need it called first.
LocalDatabase& DesktopGamesService::db() {
  if (!opened_) openAt(LocalDatabase::inDataFolder("games.sqlite"));
  if (!configured_) {
    Engine* e = Engine::current();
    loadSettings(e ? e->content().path("settings/games_service.json") : files::join(files::shippedContentDir(), "settings/games_service.json"));
  }
  return db_;
}

// The answer is fixed at the time of the call, so a later setSignInAnswer affects only later
// sign-ins. signedIn_ changes when the scheduled call runs, just before done, and the service must
// still exist then.
void DesktopGamesService::authenticate(AuthDone done) {
  bool ok = signInOk_;
  std::string err = ok ? std::string() : signInError_;
  PeerScheduler::instance().after(0, [this, ok, err, done] {
    signedIn_ = ok;
    if (done) done(ok, err);
  });
}

// The report is visible in reports() at once, while done comes through the scheduler. An empty
// done is accepted.
void DesktopGamesService::record(Report r, Done done) {
  reports_.push_back(std::move(r));
  PeerScheduler::instance().after(0, [done] {
    if (done) done(true);
  });
}

// Each report adds a row, so the same score sent twice takes two places in bestScores.
void DesktopGamesService::reportScore(int64_t score, const std::string& id, Done done) {
  db().run("INSERT INTO scores (board, score, date) VALUES (?, ?, ?)", {V(id), V(score), V(today())});
  record({"score", id, double(score)}, std::move(done));
}

void DesktopGamesService::unlock(const std::string& id) {
  // Makes sure there is a row, since the UPDATE below would change nothing without one.
  db().run("INSERT OR IGNORE INTO achievements (id) VALUES (?)", {V(id)});
  auto rows = db().query("SELECT unlocked_date FROM achievements WHERE id = ?", {V(id)});
  if (!rows.empty() && !rows[0][0].isNull()) return;  // unlocked before: its date stays
  db().run("UPDATE achievements SET unlocked_date = ? WHERE id = ?", {V(today()), V(id)});
  unlockedThisRun_.push_back(id);
  log::info("achievement unlocked: " + id);
}

// Progress below 100 is kept only in reports_; the database has no column for a percentage.
void DesktopGamesService::reportProgress(const std::string& id, double percent, Done done) {
  if (percent >= 100.0) unlock(id);
  record({"progress", id, percent}, std::move(done));
}

// Zero or negative steps leave the database alone but are still recorded, and steps() counts them.
void DesktopGamesService::incrementAchievement(const std::string& id, int steps, Done done) {
  if (steps > 0) {
    db().run("INSERT OR IGNORE INTO achievements (id) VALUES (?)", {V(id)});
    // Clamped so a run of increments cannot wrap the count.
    db().run("UPDATE achievements SET steps = MIN(steps + ?, 2000000000) WHERE id = ?", {V(steps), V(id)});
    // Stays 0 for a plain achievement or one the settings do not name, so its steps are counted
    // without unlocking it. With 5 needed and 3 stored, adding 2 reaches 5 and unlocks. Further
    // increments call unlock again, which returns early.
    int needed = 0;
    for (auto& a : achievements_)
      if (a.id == id) needed = a.steps;
    auto rows = db().query("SELECT steps FROM achievements WHERE id = ?", {V(id)});
    if (needed > 0 && !rows.empty() && rows[0][0].i >= needed) unlock(id);
  }
  record({"increment", id, double(steps)}, std::move(done));
}

std::vector<DesktopGamesService::Score> DesktopGamesService::bestScores(const std::string& id, int count) {
  std::vector<Score> out;
  // Equal scores are ordered by rowid, so the one reported first ranks higher.
  for (auto& r : db().query("SELECT score, date FROM scores WHERE board = ? ORDER BY score DESC, rowid LIMIT ?",
                            {V(id), V(count)}))
    out.push_back({r[0].i, r[1].s});
  return out;
}

// Achievements from the settings come first, in their order there, followed by stored ones the
// settings do not name, sorted by id.
std::vector<DesktopGamesService::AchievementState> DesktopGamesService::achievements() {
  std::vector<AchievementState> out;
  LocalDatabase& d = db();
  auto stateOf = [&](AchievementState& s) {
    auto rows = d.query("SELECT steps, unlocked_date FROM achievements WHERE id = ?", {V(s.id)});
    // No row means nothing was reported yet; the defaults already say locked with no steps done.
    if (rows.empty()) return;
    // Fits an int because incrementAchievement caps the stored count at 2000000000.
    s.stepsDone = int(rows[0][0].i);
    s.unlocked = !rows[0][1].isNull();
    s.date = s.unlocked ? rows[0][1].s : std::string();
  };
  for (auto& a : achievements_) {
    AchievementState s;
    s.id = a.id;
    s.name = a.name;
    s.steps = a.steps;
    stateOf(s);
    out.push_back(s);
  }
  // Ones the settings do not name still show, by id.
  for (auto& r : d.query("SELECT id FROM achievements ORDER BY id")) {
    bool known = false;
    for (auto& a : achievements_) known = known || a.id == r[0].s;
    if (known) continue;
    AchievementState s;
    s.id = s.name = r[0].s;
    stateOf(s);
    out.push_back(s);
  }
  return out;
}

bool DesktopGamesService::unlocked(const std::string& id) {
  auto rows = db().query("SELECT unlocked_date FROM achievements WHERE id = ?", {V(id)});
  // A row alone is not enough, because increments create one before the unlock; the date decides.
  return !rows.empty() && !rows[0][0].isNull();
}

// Falls back to the id when the board is unknown or its name is empty.
std::string DesktopGamesService::boardName(const std::string& id) const {
  for (auto& b : boards_)
    if (b.id == id && !b.name.empty()) return b.name;
  return id;
}

std::string DesktopGamesService::leaderboardText(const std::string& id) {
  std::string s;
  int rank = 0;
  // One line per score, such as "1.  12,500   2025-01-31".
  for (auto& sc : bestScores(id, 10)) s += std::to_string(++rank) + ".  " + grouped(sc.score) + "   " + sc.date + "\n";
  return s.empty() ? "No scores yet\n" : s;
}

std::string DesktopGamesService::leaderboardsText() {
  // Called for its side effect: boards_ may still be empty until the settings are loaded.
  db();
  std::string s;
  for (auto& b : boards_) {
    auto best = bestScores(b.id, 3);
    s += boardName(b.id) + ":  ";
    if (best.empty()) s += "no scores yet";
    for (size_t i = 0; i < best.size(); ++i) s += (i ? "   " : "") + grouped(best[i].score);
    s += "\n";
  }
  return s.empty() ? "No leaderboards\n" : s;
}

// The count shows only for locked incremental achievements: 3 of 10 steps reads "locked (3/10)".
std::string DesktopGamesService::achievementsText() {
  std::string s;
  for (auto& a : achievements()) {
    s += a.name + (a.unlocked ? "   unlocked " + a.date : std::string("   locked"));
    if (!a.unlocked && a.steps > 0) s += " (" + std::to_string(a.stepsDone) + "/" + std::to_string(a.steps) + ")";
    s += "\n";
  }
  return s.empty() ? "No achievements\n" : s;
}

// The back key and a tap both name the "close" button, so one handler covers each way of leaving.
// The kind goes into shown_ before the screen opens.
void DesktopGamesService::view(const std::string& kind, const std::string& title, const std::string& text) {
  shown_.push_back(kind);
  Overlay o;
  o.kind = kind;
  o.title = title;
  o.text = text;
  o.textSize = 0.2f;
  o.textY = 0.45f;
  o.textAlignment = "left";
  o.buttons = {{"close", "Close", 0.40f, 0.04f, 0.60f, 0.13f}};
  o.backButton = "close";
  o.tapButton = "close";
  o.padBackToo = true;
  OverlayScreens::instance().open(o, [](const Overlay&, const std::string& button) { return button == "close"; });
}

void DesktopGamesService::showLeaderboards() { view("leaderboards", "Leaderboards", leaderboardsText()); }
void DesktopGamesService::showLeaderboard(const std::string& id) {
  view("leaderboard:" + id, boardName(id), leaderboardText(id));
}
void DesktopGamesService::showAchievements() { view("achievements", "Achievements", achievementsText()); }

// Sums the increments in reports_, so it covers this process only and can differ from the stored
// stepsDone.
int DesktopGamesService::steps(const std::string& id) const {
  int n = 0;
  for (auto& r : reports_)
    if (r.kind == "increment" && r.id == id) n += int(r.value);
  return n;
}

}  // namespace sk::device
