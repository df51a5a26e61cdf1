/*
 * Keeps a schedule of notifications in an SQLite database and shows them on the desktop when they
 * fall due. Adding and updating both end in store(), which writes an absolute due time and makes
 * sure a per-frame watcher runs. The watcher calls showDue(), which shows, postpones, repeats or
 * deletes the rows that are due. The cached earliest due time spares a query on most looks, so
 * code that makes a row due sooner has to lower it.
 */
#include <algorithm>
#include <chrono>
#include <limits>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/device/NotificationService.h"
#include "platform/device/PeerScheduler.h"

namespace sk::device {

namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS notifications (name TEXT PRIMARY KEY, title TEXT, message TEXT, ticker TEXT,"
    " exact INTEGER, due_ms INTEGER, priority INTEGER, repeats_left INTEGER, repeat_ms INTEGER, icon TEXT,"
    " sound TEXT, vibration TEXT, color INTEGER);"
    "CREATE TABLE IF NOT EXISTS dependencies (name TEXT, depends_on TEXT, min_wait_ms INTEGER,"
    " PRIMARY KEY (name, depends_on));"
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value INTEGER);";

using V = LocalDatabase::Value;
V optText(const std::optional<std::string>& s) { return s ? V(*s) : V::null(); }
// {0, 200, 100} becomes "0,200,100". An absent pattern and an empty one both give "", so store()
// writes NULL for the absent one itself.
std::string joinPattern(const std::optional<std::vector<int64_t>>& p) {
  std::string s;
  if (p)
    for (int64_t v : *p) s += (s.empty() ? "" : ",") + std::to_string(v);
  return s;
}
}  // namespace

Activity& currentActivity() {
  static Activity a;
  return a;
}

DesktopNotificationService::DesktopNotificationService() : notifier_(makeFreedesktopNotifier()) {}

void DesktopNotificationService::openAt(const std::string& path) {
  db_.open(path, kSchema);
  opened_ = true;
  // Both cached values came from the previous database; keeping them would apply its switch and
  // its earliest due time to the new one.
  active_.reset();
  nextDue_.reset();
}

LocalDatabase& DesktopNotificationService::db() {
  if (!opened_) openAt(LocalDatabase::inDataFolder("notifications.sqlite"));
  return db_;
}

// Wall-clock milliseconds since the epoch, so stored due times still mean the same after a
// restart. A set `clock_` replaces the system time everywhere in the schedule.
int64_t DesktopNotificationService::now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void DesktopNotificationService::init(Activity&) {
  db();
  ensureWatching();
}

// Switching off leaves the watcher registered; showDue() returns early instead, and overdue rows
// wait in the table until the service is active again.
void DesktopNotificationService::setNotificationsServicesActive(bool active) {
  db().run("INSERT OR REPLACE INTO settings (key, value) VALUES ('active', ?)", {V(active ? 1 : 0)});
  active_ = active;
  if (active) ensureWatching();
}

bool DesktopNotificationService::isNotificationsServiceActive() {
  // Only this process writes the schedule (one game per data folder): read once, then kept.
  if (!active_) {
    auto rows = db().query("SELECT value FROM settings WHERE key = 'active'");
    active_ = rows.empty() || rows[0][0].i != 0;  // on until switched off
  }
  return *active_;
}

// The relative delay becomes an absolute time: with now at 1,000,000 and timeToShow 5,000 the row
// is due at 1,005,000. Negative delays, repeats and periods count as 0, so a negative delay is due
// at once. The name is the primary key, so an existing row is replaced whole.
void DesktopNotificationService::store(const NotificationRecord& r) {
  db().run("INSERT OR REPLACE INTO notifications VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {V(r.nameID), V(r.title), V(r.message), optText(r.tickerText), V(r.exactTime ? 1 : 0),
            V(now() + std::max<int64_t>(0, r.timeToShow)), V(r.priority), V(std::max(0, r.repeats)),
            V(std::max<int64_t>(0, r.repeatTime)), V(r.iconName), optText(r.soundName),
            r.vibrationPattern ? V(joinPattern(r.vibrationPattern)) : V::null(), V(r.color)});
  // (A replaced one may now be due later: the next look finds out and learns the true time.)
  int64_t due = now() + std::max<int64_t>(0, r.timeToShow);
  // Without a cached time there is nothing to lower, since the next showDue() queries anyway.
  if (nextDue_) nextDue_ = std::min(*nextDue_, due);
  ensureWatching();
}

void DesktopNotificationService::addNotification(const NotificationRecord& r) {
  // Adding a name that is already pending keeps the pending one; updating replaces it.
  if (!db().query("SELECT 1 FROM notifications WHERE name = ?", {V(r.nameID)}).empty()) return;
  store(r);
}

void DesktopNotificationService::updateNotification(const NotificationRecord& r) { store(r); }

// The cached earliest time may now be too early, which costs one empty query at worst.
// Dependencies on this name stay stored but hold nothing back while no such row exists, because
// showDue() joins them to pending rows.
void DesktopNotificationService::removeNotification(const std::string& nameID) {
  db().run("DELETE FROM notifications WHERE name = ?", {V(nameID)});
}

void DesktopNotificationService::addNotificationDependency(const std::string& nameID, const std::string& dependsOnId,
                                                           int minWaitTimeBetween) {
  db().run("INSERT OR REPLACE INTO dependencies VALUES (?, ?, ?)",
           {V(nameID), V(dependsOnId), V(std::max(0, minWaitTimeBetween))});
}

void DesktopNotificationService::removeNotificationDependency(const std::string& nameID, const std::string& dependsOn) {
  db().run("DELETE FROM dependencies WHERE name = ? AND depends_on = ?", {V(nameID), V(dependsOn)});
}

std::vector<DesktopNotificationService::Pending> DesktopNotificationService::pending() {
  std::vector<Pending> out;
  for (auto& r : db().query("SELECT name, due_ms, repeats_left FROM notifications ORDER BY due_ms, name"))
    out.push_back({r[0].s, r[1].i, int(r[2].i)});
  return out;
}

std::string DesktopNotificationService::getScheduledNotifications() {
  std::string s;
  for (auto& p : pending()) s += p.name + " " + std::to_string(p.dueMs) + "\n";
  return s;
}

std::string DesktopNotificationService::getNotificationsDebugInfo() {
  std::ostringstream o;
  o << "active " << (isNotificationsServiceActive() ? "yes" : "no") << ", schedule " << db().path() << "\n";
  for (auto& r : db().query("SELECT name, title, due_ms, repeats_left, repeat_ms FROM notifications ORDER BY due_ms"))
    o << r[0].s << " \"" << r[1].s << "\" due " << r[2].i << " repeats " << r[3].i << " every " << r[4].i << " ms\n";
  return o.str();
}

std::string DesktopNotificationService::getDependenciesDebugInfo() {
  std::ostringstream o;
  for (auto& r : db().query("SELECT name, depends_on, min_wait_ms FROM dependencies ORDER BY name, depends_on"))
    o << r[0].s << " after " << r[1].s << " (+" << r[2].i << " ms)\n";
  return o.str();
}

void DesktopNotificationService::showDue() {
  if (!isNotificationsServiceActive()) return;
  int64_t t = now();
  // Nothing falls due before the earliest time in the schedule: no query until then.
  if (nextDue_ && t < *nextDue_) return;
  // The rows are fetched before the loop changes the table, so one that is postponed or repeated
  // here is not visited twice in this pass.
  auto due = db().query(
      "SELECT name, title, message, repeats_left, repeat_ms FROM notifications WHERE due_ms <= ? ORDER BY due_ms, name",
      {V(t)});
  for (auto& r : due) {
    const std::string& name = r[0].s;
    // One that waits for another comes after it, and not sooner than its gap.
    auto dep = db().query(
        "SELECT n.due_ms + d.min_wait_ms FROM dependencies d JOIN notifications n ON n.name = d.depends_on"
        " WHERE d.name = ? ORDER BY 1 DESC LIMIT 1",
        {V(name)});
    // With several dependencies the latest time counts. If the awaited row is due at 50,000 with a
    // gap of 60,000, a look at 20,000 moves this one to 110,000.
    if (!dep.empty() && dep[0][0].i > t) {
      db().run("UPDATE notifications SET due_ms = ? WHERE name = ?", {V(dep[0][0].i), V(name)});
      continue;
    }
    std::string line = r[1].s + ": " + r[2].s;
    shown_.push_back(line);
    if (!notifier_ || !notifier_->show(r[1].s, r[2].s)) log::info("notification (no desktop notification service): " + line);
    else log::info("notification sent to the desktop: " + line);
    // The next time counts from this look, not from the old due time, so missed periods do not
    // pile up: due at 10,000, every 5,000, looked at 27,000, it shows once and comes next at
    // 32,000. Two repeats left mean two more showings. A period of 0 would be due again at once,
    // so such a row is deleted.
    if (r[3].i > 0 && r[4].i > 0)
      db().run("UPDATE notifications SET repeats_left = repeats_left - 1, due_ms = ? WHERE name = ?",
               {V(t + r[4].i), V(name)});
    else
      db().run("DELETE FROM notifications WHERE name = ?", {V(name)});
  }
  auto next = db().query("SELECT MIN(due_ms) FROM notifications");
  // MIN over an empty table yields one NULL row; the largest time then stops further queries until
  // store() lowers it.
  nextDue_ = next.empty() || next[0][0].isNull() ? std::numeric_limits<int64_t>::max() : next[0][0].i;
}

// Called from init(), store() and the switch rather than the constructor, where weak_from_this()
// is still empty. The callback holds only a weak pointer, so being watched does not keep the
// service alive.
void DesktopNotificationService::ensureWatching() {
  if (watch_) return;
  // Looked at about once a second of real time while the game runs.
  std::weak_ptr<DesktopNotificationService> self = weak_from_this();
  if (self.expired()) return;  // not owned by a shared pointer: shown on demand only
  watch_ = PeerScheduler::instance().everyFrame([self, next = 0.0]() mutable {
    auto me = self.lock();
    if (!me) return false;
    double t = PeerScheduler::now();
    if (t >= next) {
      next = t + 1.0;
      me->showDue();
    }
    return true;
  });
}

}  // namespace sk::device
