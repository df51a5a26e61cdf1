// The game's bridge to the phone's local notification service (the Java wrapper
// "com.vandrel.notifications.NotificationsServiceWrapper"; on the desktop its stand-in with a
// schedule in the data folder). One instance for the whole process, on a service object that
// survives scene loads; a later copy destroys itself. It learns at creation whether the game
// was opened from a notification, and which.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/device/NotificationService.h"

namespace sk {

class NotificationsAdapter : public Component {
  SK_COMPONENT(NotificationsAdapter)
 public:
  static constexpr const char* kObjectName = "NotificationsAdapter";
  static NotificationsAdapter* Instance();
  static NotificationsAdapter* GetInstance() { return Instance(); }

  std::string notificationsClassWrapperJNI = "com.vandrel.notifications.NotificationsServiceWrapper";
  std::string openedNotificationId;

  static void describe(Fields<NotificationsAdapter>& f);
  void awake() override;

  void setNotificationsServicesActive(bool active);
  bool isNotificationsServiceActive();
  void addNotification(const std::string& nameID, const std::string& title, const std::string& message,
                       const std::optional<std::string>& tickerText, bool exactTime, int64_t timeToShow, int priority,
                       int repeats, int64_t repeatTime, const std::string& iconName,
                       const std::optional<std::string>& soundName,
                       const std::optional<std::vector<int64_t>>& vibrationPattern, int color);
  void updateNotification(const std::string& nameID, const std::string& title, const std::string& message,
                          const std::optional<std::string>& tickerText, bool exactTime, int64_t timeToShow,
                          int priority, int repeats, int64_t repeatTime, const std::string& iconName,
                          const std::optional<std::string>& soundName,
                          const std::optional<std::vector<int64_t>>& vibrationPattern, int color);
  void addNotification(const device::NotificationRecord& r);
  void updateNotification(const device::NotificationRecord& r);
  void removeNotification(const std::string& nameID);
  void addNotificationDependency(const std::string& notificationNameID, const std::string& dependsOnId,
                                 int minWaitTimeBetween);
  void removeNotificationDependency(const std::string& nameID, const std::string& dependendsOn);
  std::string getNotificationNameArgument();
  std::string getScheduledNotifications();
  void showNotificationsDebugInfo();
  void showDependenciesDebugInfo();
  std::string GameOpenedFromNotification() const { return openedNotificationId; }
  std::string applicationOpenedFromNotification();
  void activate();

 private:
  device::NotificationService& notifications();
};

}  // namespace sk
