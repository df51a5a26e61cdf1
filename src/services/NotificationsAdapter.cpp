/*
 * Passes notification requests from the game to the device's notification service, mostly one call
 * for one call with a log line. awake sets the order: the service is initialised with the current
 * activity, switched on a moment later through activate, and the activity is checked for the
 * notification, if any, that opened the game. Both add and update come in two forms, a ready
 * record and a long argument list that is packed into one.
 */
#include "services/NotificationsAdapter.h"

#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/device/Device.h"

namespace sk {

SK_REGISTER_COMPONENT(NotificationsAdapter)

NotificationsAdapter* NotificationsAdapter::Instance() { return singletonInstance<NotificationsAdapter>(); }

void NotificationsAdapter::describe(Fields<NotificationsAdapter>& f) {
  f.field("notificationsClassWrapperJNI", &NotificationsAdapter::notificationsClassWrapperJNI)
      .message("activate", &NotificationsAdapter::activate)
      .message("setNotificationsServicesActive", &NotificationsAdapter::setNotificationsServicesActive)
      .message("removeNotification", &NotificationsAdapter::removeNotification)
      .message("showNotificationsDebugInfo", &NotificationsAdapter::showNotificationsDebugInfo)
      .message("showDependenciesDebugInfo", &NotificationsAdapter::showDependenciesDebugInfo);
}

device::NotificationService& NotificationsAdapter::notifications() { return device::notificationService(); }

void NotificationsAdapter::awake() {
  // Runs before the duplicate check, so even an instance that is then turned away has left its
  // parent.
  transform().setParent(nullptr);
  if (!keepFirstInstance(this)) return;
  notifications().init(device::currentActivity());
  // The service is switched on 0.1 s after init, not at once. The string is the message name
  // registered in describe, so the two must change together.
  invoke("activate", 0.1f);
  // Read after init, because the lookup asks the service for the name of the extra. The id is
  // taken once here, and is empty after a normal start.
  openedNotificationId = applicationOpenedFromNotification();
}

void NotificationsAdapter::setNotificationsServicesActive(bool active) {
  log::info(std::string("Notifcations: setNotificationsServicesActive(") + (active ? "True" : "False") + ") called");
  notifications().setNotificationsServicesActive(active);
}

bool NotificationsAdapter::isNotificationsServiceActive() { return notifications().isNotificationsServiceActive(); }

void NotificationsAdapter::addNotification(const device::NotificationRecord& r) {
  log::debug("Notifcations: addNotification() called");
  notifications().addNotification(r);
}

void NotificationsAdapter::updateNotification(const device::NotificationRecord& r) {
  log::debug("Notifcations: updateNotification() called");
  notifications().updateNotification(r);
}

namespace {
// Fills the record by position, so the values must keep the order of the NotificationRecord
// fields. Several neighbours share a type (nameID, title and message; priority and repeats), and
// swapping them would still compile and put the text or number in the wrong field.
device::NotificationRecord record(const std::string& nameID, const std::string& title, const std::string& message,
                                  const std::optional<std::string>& tickerText, bool exactTime, int64_t timeToShow,
                                  int priority, int repeats, int64_t repeatTime, const std::string& iconName,
                                  const std::optional<std::string>& soundName,
                                  const std::optional<std::vector<int64_t>>& vibrationPattern, int color) {
  return {nameID, title, message, tickerText, exactTime, timeToShow, priority, repeats, repeatTime, iconName,
          soundName, vibrationPattern, color};
}
}  // namespace

// The optional ticker text, sound and vibration pattern go into the record as given, so an absent
// one stays distinct from an empty one. Logging and the service call happen in the record form.
void NotificationsAdapter::addNotification(const std::string& nameID, const std::string& title,
                                           const std::string& message, const std::optional<std::string>& tickerText,
                                           bool exactTime, int64_t timeToShow, int priority, int repeats,
                                           int64_t repeatTime, const std::string& iconName,
                                           const std::optional<std::string>& soundName,
                                           const std::optional<std::vector<int64_t>>& vibrationPattern, int color) {
  addNotification(record(nameID, title, message, tickerText, exactTime, timeToShow, priority, repeats, repeatTime,
                         iconName, soundName, vibrationPattern, color));
}

void NotificationsAdapter::updateNotification(const std::string& nameID, const std::string& title,
                                              const std::string& message, const std::optional<std::string>& tickerText,
                                              bool exactTime, int64_t timeToShow, int priority, int repeats,
                                              int64_t repeatTime, const std::string& iconName,
                                              const std::optional<std::string>& soundName,
                                              const std::optional<std::vector<int64_t>>& vibrationPattern, int color) {
  updateNotification(record(nameID, title, message, tickerText, exactTime, timeToShow, priority, repeats, repeatTime,
                            iconName, soundName, vibrationPattern, color));
}

void NotificationsAdapter::removeNotification(const std::string& nameID) {
  log::debug("Notifcations: removeNotification() called");
  notifications().removeNotification(nameID);
}

// The dependent notification comes first, then the one it depends on; both are plain strings, so
// the compiler doesn't notice a swap.
void NotificationsAdapter::addNotificationDependency(const std::string& notificationNameID,
                                                     const std::string& dependsOnId, int minWaitTimeBetween) {
  log::debug("Notifcations: addNotificationDependency() called");
  notifications().addNotificationDependency(notificationNameID, dependsOnId, minWaitTimeBetween);
}

void NotificationsAdapter::removeNotificationDependency(const std::string& nameID, const std::string& dependendsOn) {
  notifications().removeNotificationDependency(nameID, dependendsOn);
}

std::string NotificationsAdapter::getNotificationNameArgument() { return notifications().getNotificationNameArgument(); }

std::string NotificationsAdapter::getScheduledNotifications() {
  // Fetched once into a local, so the logged text and the returned text are the same.
  std::string text = notifications().getScheduledNotifications();
  log::debug("Notifcations: getScheduledNotifications called: \n\n" + text);
  return text;
}

void NotificationsAdapter::showNotificationsDebugInfo() {
  log::debug("Notifcations: getNotificationsDebugInfo called: \n\n" + notifications().getNotificationsDebugInfo());
}

void NotificationsAdapter::showDependenciesDebugInfo() {
  log::debug("Notifcations: showDependenciesDebugInfo called: \n\n" + notifications().getDependenciesDebugInfo());
}

// Looks in the activity's extras for the key the service names. The result is the extra's text, or
// empty when the key is absent; an extra holding an empty text gives the same result, and only the
// log line tells them apart.
std::string NotificationsAdapter::applicationOpenedFromNotification() {
  const device::Activity& activity = device::currentActivity();
  std::string key = getNotificationNameArgument();
  std::string name;
  if (activity.hasExtra(key)) {
    name = activity.getStringExtra(key);
    log::debug("Game Opened by the User from " + name + " notification!");
  } else {
    log::debug("Game Opened by the User on normal Flow.");
  }
  return name;
}

// A form without arguments, which the delayed call in awake reaches by name.
void NotificationsAdapter::activate() { setNotificationsServicesActive(true); }

}  // namespace sk
