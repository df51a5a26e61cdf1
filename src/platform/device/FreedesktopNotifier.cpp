// Desktop notifications through the freedesktop notification service on the session bus. The
// call is sent without waiting; its answer is read between frames, so a slow or missing
// service never holds a frame. With no session bus the caller logs the notification instead.
#include <cstdlib>
#include <memory>

#include "platform/Log.h"
#include "platform/device/NotificationService.h"
#include "platform/device/PeerScheduler.h"

#if SK_HAVE_DBUS
#include <dbus/dbus.h>
#endif

namespace sk::device {

#if SK_HAVE_DBUS
namespace {
// Sends each notification over one private bus connection, opened by the first show(), and keeps
// the pending call until poll() has collected its answer. It must be owned by a shared_ptr,
// because the frame callback holds it weakly.
class FreedesktopNotifier : public DesktopNotifier, public std::enable_shared_from_this<FreedesktopNotifier> {
 public:
  ~FreedesktopNotifier() override {
    for (auto* p : pending_) {
      // Pending calls are cancelled and released while the connection still exists. A private
      // connection must then be closed before its last reference is dropped.
      dbus_pending_call_cancel(p);
      dbus_pending_call_unref(p);
    }
    if (conn_) {
      dbus_connection_close(conn_);
      dbus_connection_unref(conn_);
    }
  }

  // True means the call was sent, not that the desktop showed anything; a refusal arrives later
  // and is just logged.
  bool show(const std::string& title, const std::string& message) override {
    if (!connect()) return false;
    DBusMessage* m = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "Notify");
    if (!m) return false;
    const char* app = "Skarnorid";
    const char* icon = "";
    const char* summary = title.c_str();
    const char* body = message.c_str();
    // Zero replaces no earlier notification, and an expiry of -1 leaves the display time to the
    // desktop.
    dbus_uint32_t replaces = 0;
    dbus_int32_t expire = -1;
    DBusMessageIter it, arr;
    dbus_message_iter_init_append(m, &it);
    // Arguments must follow the order and types Notify expects. libdbus takes the address of each
    // value, so for a string that is the address of the char pointer.
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &icon);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &summary);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &body);
    // The actions and hints are empty but cannot be left out: each array is opened with its
    // element type and closed again.
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &arr);
    dbus_message_iter_close_container(&it, &arr);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &arr);
    dbus_message_iter_close_container(&it, &arr);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);
    DBusPendingCall* call = nullptr;
    // libdbus can report success and still leave the call null when the connection is lost, hence
    // the second test. After 5000 milliseconds without an answer the call completes with an error,
    // so it does not stay pending.
    bool sent = dbus_connection_send_with_reply(conn_, m, &call, 5000) && call;
    // The connection holds its own reference while sending.
    dbus_message_unref(m);
    if (!sent) return false;
    pending_.push_back(call);
    watch();
    return true;
  }

 private:
  bool connect() {
    if (conn_ && dbus_connection_get_is_connected(conn_)) return true;
    // Only an announced session bus: no autolaunching a bus from a game.
    const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!addr || !*addr) return false;
    DBusError err;
    dbus_error_init(&err);
    conn_ = dbus_connection_open_private(addr, &err);
    // A privately opened connection has to register with the bus before it can send calls through
    // it.
    if (!conn_ || !dbus_bus_register(conn_, &err)) {
      if (dbus_error_is_set(&err)) log::info(std::string("no session bus for notifications: ") + err.message);
      dbus_error_free(&err);
      if (conn_) {
        dbus_connection_close(conn_);
        dbus_connection_unref(conn_);
      }
      conn_ = nullptr;
      return false;
    }
    // With this flag on, libdbus would end the whole process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(conn_, false);
    return true;
  }

  void watch() {
    // One frame callback serves all pending calls; poll() clears the flag once none remain, and
    // the next show() registers again.
    if (watching_) return;
    watching_ = true;
    std::weak_ptr<FreedesktopNotifier> self = weak_from_this();
    PeerScheduler::instance().everyFrame([self] {
      auto me = self.lock();
      return me && me->poll();
    });
  }

  bool poll() {
    // The zero timeout makes this return at once. Reading only queues what has arrived; the
    // dispatch loop below is what completes the pending calls.
    dbus_connection_read_write(conn_, 0);
    while (dbus_connection_dispatch(conn_) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (!dbus_pending_call_get_completed(*it)) {
        ++it;
        continue;
      }
      // Stealing passes ownership of the reply to this code, so it is released here, separately
      // from the pending call.
      if (DBusMessage* reply = dbus_pending_call_steal_reply(*it)) {
        if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR)
          log::info(std::string("the desktop did not show the notification: ") +
                    (dbus_message_get_error_name(reply) ? dbus_message_get_error_name(reply) : "error"));
        dbus_message_unref(reply);
      }
      dbus_pending_call_unref(*it);
      it = pending_.erase(it);
    }
    watching_ = !pending_.empty();
    return watching_;
  }

  DBusConnection* conn_ = nullptr;
  std::vector<DBusPendingCall*> pending_;
  bool watching_ = false;
};
}  // namespace

std::shared_ptr<DesktopNotifier> makeFreedesktopNotifier() { return std::make_shared<FreedesktopNotifier>(); }
#else
// Built without D-Bus there is no notifier at all, so callers must be ready for null.
std::shared_ptr<DesktopNotifier> makeFreedesktopNotifier() { return nullptr; }
#endif

}  // namespace sk::device
