// The phone's local notification service (on Android the maker's Java wrapper
// "com.vandrel.notifications.NotificationsServiceWrapper"): notifications scheduled by name,
// shown when due even while the game is closed, and the launch request of a game opened from
// one carrying the notification's name. The desktop service keeps its schedule in the data
// folder (SQLite), shows due notifications through the desktop's notification service while
// the game runs (or logs them where none runs), and takes the launch request from the command
// line (--opened-from-notification NAME).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/LocalDatabase.h"

namespace sk::device {

// The game's activity as the notification service sees it: its launch request's extras.
struct Activity {
  std::map<std::string, std::string> intentExtras;
  bool hasExtra(const std::string& key) const { return intentExtras.count(key) != 0; }
  std::string getStringExtra(const std::string& key) const {
    auto it = intentExtras.find(key);
    return it == intentExtras.end() ? std::string() : it->second;
  }
};
Activity& currentActivity();

// The arguments of addNotification and updateNotification, in their order.
struct NotificationRecord {
  std::string nameID;
  std::string title;
  std::string message;
  std::optional<std::string> tickerText;
  bool exactTime = false;
  int64_t timeToShow = 0;  // milliseconds from now
  int priority = 0;
  int repeats = 0;
  int64_t repeatTime = 0;  // milliseconds
  std::string iconName;
  std::optional<std::string> soundName;
  std::optional<std::vector<int64_t>> vibrationPattern;
  int color = 0;  // 0xRRGGBB
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void init(Activity& activity) = 0;
  virtual void setNotificationsServicesActive(bool active) = 0;
  virtual bool isNotificationsServiceActive() = 0;
  virtual void addNotification(const NotificationRecord& r) = 0;
  virtual void updateNotification(const NotificationRecord& r) = 0;
  virtual void removeNotification(const std::string& nameID) = 0;
  virtual void addNotificationDependency(const std::string& nameID, const std::string& dependsOnId,
                                         int minWaitTimeBetween) = 0;
  virtual void removeNotificationDependency(const std::string& nameID, const std::string& dependsOn) = 0;
  virtual std::string getNotificationNameArgument() = 0;
  virtual std::string getScheduledNotifications() = 0;
  virtual std::string getNotificationsDebugInfo() = 0;
  virtual std::string getDependenciesDebugInfo() = 0;
};

// Shows a due notification on the desktop; false when there is nowhere to show it.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  virtual bool show(const std::string& title, const std::string& message) = 0;
};
// The freedesktop notification service on the session bus (answers are read between frames;
// a missing service is logged). Null when the game is built without D-Bus.
std::shared_ptr<DesktopNotifier> makeFreedesktopNotifier();

class DesktopNotificationService : public NotificationService,
                                   public std::enable_shared_from_this<DesktopNotificationService> {
 public:
  struct Pending {
    std::string name;
    int64_t dueMs = 0;  // milliseconds since 1970
    int repeatsLeft = 0;
  };
  static constexpr const char* kNameArgument = "notification_name";

  DesktopNotificationService();
  void init(Activity& activity) override;
  void setNotificationsServicesActive(bool active) override;
  bool isNotificationsServiceActive() override;
  void addNotification(const NotificationRecord& r) override;
  void updateNotification(const NotificationRecord& r) override;
  void removeNotification(const std::string& nameID) override;
  void addNotificationDependency(const std::string& nameID, const std::string& dependsOnId,
                                 int minWaitTimeBetween) override;
  void removeNotificationDependency(const std::string& nameID, const std::string& dependsOn) override;
  std::string getNotificationNameArgument() override { return kNameArgument; }
  std::string getScheduledNotifications() override;
  std::string getNotificationsDebugInfo() override;
  std::string getDependenciesDebugInfo() override;

  // Shows what is due now (the service calls it between frames while the game runs).
  void showDue();
  std::vector<Pending> pending();
  // What was shown, for tests and the log: "title: message".
  const std::vector<std::string>& shown() const { return shown_; }
  // The schedule's file; by default "notifications.sqlite" in the current engine's data folder.
  void openAt(const std::string& path);
  void setClock(std::function<int64_t()> nowMs) { clock_ = std::move(nowMs); }
  void setNotifier(std::shared_ptr<DesktopNotifier> n) { notifier_ = std::move(n); }

 private:
  LocalDatabase& db();
  int64_t now() const;
  void store(const NotificationRecord& r);
  void ensureWatching();
  LocalDatabase db_;
  bool opened_ = false;
  std::optional<bool> active_;      // the stored switch, once read
  std::optional<int64_t> nextDue_;  // the earliest due time in the schedule, once read
  std::function<int64_t()> clock_;
  std::shared_ptr<DesktopNotifier> notifier_;
  std::vector<std::string> shown_;
  int watch_ = 0;
};

}  // namespace sk::device
