// The desktop notifier speaks to a real session bus: a private dbus-daemon of the test's own and
// a notification service on it that answers as a desktop's would, so the call's arguments, its
// answer and its refusal are what a real desktop sees and sends.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/NotificationService.h"
#include "platform/device/PeerScheduler.h"

#if __has_include(<dbus/dbus.h>)
#include <dbus/dbus.h>
#define SK_TEST_DBUS 1
#endif

namespace sk::test {
namespace {

#if SK_TEST_DBUS

// A session bus of our own, closed with the test.
class SessionBus {
 public:
  SessionBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    // The daemon prints its address once it listens.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~SessionBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// What a desktop's notification service does with Notify: shows it and answers its id, or
// refuses with an error.
class NotificationDesktop {
 public:
  struct Call {
    std::string signature, app, icon, summary, body;
    dbus_uint32_t replaces = 99;
    dbus_int32_t expire = 99;
  };

  NotificationDesktop(const std::string& address, bool refuse) : refuse_(refuse) {
    DBusError err;
    dbus_error_init(&err);
    conn_ = dbus_connection_open_private(address.c_str(), &err);
    if (conn_ && dbus_bus_register(conn_, &err) &&
        dbus_bus_request_name(conn_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) ==
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
      thread_ = std::thread([this] { serve(); });
    dbus_error_free(&err);
  }
  ~NotificationDesktop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (conn_) {
      dbus_connection_close(conn_);
      dbus_connection_unref(conn_);
    }
  }
  bool listening() const { return thread_.joinable(); }
  // Whether the service has answered a call yet, and the call.
  bool answered(Call& out) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, std::chrono::milliseconds(1), [this] { return done_; });
    out = call_;
    return done_;
  }

 private:
  void serve() {
    while (!stop_) {
      if (!dbus_connection_read_write(conn_, 20)) return;
      while (DBusMessage* m = dbus_connection_pop_message(conn_)) {
        if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) answer(m);
        dbus_message_unref(m);
      }
    }
  }
  void answer(DBusMessage* m) {
    Call c;
    c.signature = dbus_message_get_signature(m);
    DBusMessageIter it;
    if (dbus_message_iter_init(m, &it)) {
      auto str = [&it](std::string& s) {
        if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return;
        const char* v = nullptr;
        dbus_message_iter_get_basic(&it, &v);
        s = v ? v : "";
      };
      str(c.app);
      dbus_message_iter_next(&it);
      if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32) dbus_message_iter_get_basic(&it, &c.replaces);
      dbus_message_iter_next(&it);
      str(c.icon);
      dbus_message_iter_next(&it);
      str(c.summary);
      dbus_message_iter_next(&it);
      str(c.body);
      for (int skip = 0; skip < 3; ++skip) dbus_message_iter_next(&it);  // actions, hints
      if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_INT32) dbus_message_iter_get_basic(&it, &c.expire);
    }
    DBusMessage* reply = refuse_ ? dbus_message_new_error(m, "org.freedesktop.DBus.Error.Failed", "no room")
                                 : dbus_message_new_method_return(m);
    dbus_uint32_t id = 7;
    if (!refuse_) dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    dbus_connection_send(conn_, reply, nullptr);
    dbus_connection_flush(conn_);
    dbus_message_unref(reply);
    std::lock_guard<std::mutex> lock(m_);
    call_ = c;
    done_ = true;
    cv_.notify_all();
  }

  bool refuse_;
  DBusConnection* conn_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  Call call_;
};

struct Desktop : ::testing::Test {
  static void SetUpTestSuite() { dbus_threads_init_default(); }
  void SetUp() override {
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start (the dbus-daemon package is needed)";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    device::PeerScheduler::instance().clear();
  }
  void TearDown() override {
    device::PeerScheduler::instance().clear();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  // Runs frames until `done` holds; the bus is another process, so this waits on it (the limit
  // only ends a test whose answer never comes).
  bool framesUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      engine.input().beginFrame();
      engine.frame(1.f / 60.f);
      std::this_thread::yield();
    }
    return true;
  }
  SessionBus bus;
  Engine engine;
};

TEST_F(Desktop, TheNotificationArrivesWithTheArgumentsOfTheFreedesktopCall) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "the desktop refuses" : "the desktop shows it");
    NotificationDesktop desktop(bus.address(), refuse);
    ASSERT_TRUE(desktop.listening());
    LogCapture logs;
    auto notifier = device::makeFreedesktopNotifier();
    ASSERT_NE(notifier, nullptr);
    ASSERT_TRUE(notifier->show("Ride again", "Traffic & coins are waiting: 100 %"));
    NotificationDesktop::Call call;
    ASSERT_TRUE(framesUntil([&] { return desktop.answered(call); }));
    EXPECT_EQ(call.signature, "susssasa{sv}i");
    EXPECT_EQ(call.app, "Skarnorid");
    EXPECT_EQ(call.replaces, 0u);
    EXPECT_EQ(call.icon, "");
    EXPECT_EQ(call.summary, "Ride again");
    EXPECT_EQ(call.body, "Traffic & coins are waiting: 100 %");
    EXPECT_EQ(call.expire, -1);
    // The answer is read between frames; once read, nothing is left waiting on the bus.
    EXPECT_TRUE(framesUntil([] { return device::PeerScheduler::instance().pending() == 0; }));
    EXPECT_EQ(logs.contains("the desktop did not show the notification: org.freedesktop.DBus.Error.Failed"), refuse)
        << logs.text();
  }
}

TEST_F(Desktop, WithNoSessionBusAnnouncedTheNotifierSaysSoInsteadOfStartingOne) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  auto notifier = device::makeFreedesktopNotifier();
  ASSERT_NE(notifier, nullptr);
  EXPECT_FALSE(notifier->show("Ride again", "x"));
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  EXPECT_FALSE(notifier->show("Ride again", "x"));
}

#endif

}  // namespace
}  // namespace sk::test
