// The root object that lives for the whole process: it keeps the screen awake while the game
// runs, pushes the inactivity reminder one day ahead at each launch, sends the session length
// when the application closes, and holds the templates the loading screen keeps (the catalogue,
// the music player). `Reset`, set by a designer, wipes the saved progress and quits at start.
#pragma once
#include <chrono>
#include <string>

#include "platform/Component.h"
#include "platform/Fields.h"

namespace sk {

class Main : public Component {
  SK_COMPONENT(Main)
 public:
  static constexpr const char* m_notificationID = "InactivityNotification";
  static constexpr int64_t m_timeOneDay = 86400000;  // milliseconds

  bool Reset = false;

  static Main* Instance();
  static void describe(Fields<Main>& f);
  void awake() override;
  void start() override;
  void onApplicationQuit() override;

  // The reminder, pushed one day from now.
  void pushInactivityReminder();
  // A time span as "hh:mm:ss", with "d." in front when it holds days.
  static std::string timeSpanText(std::chrono::seconds span);

 private:
  bool quitSent_ = false;
};

}  // namespace sk
