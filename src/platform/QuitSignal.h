// The system asking the game to end (SIGINT from a terminal, SIGTERM from a session or a
// service manager): the game ends its loop at the next frame and saves on the way out, as it
// does when the player quits.
#pragma once
#include <signal.h>

namespace sk {

// While one lives, SIGINT and SIGTERM only note that the game should end (the hosts' loops end
// on quitSignalled()); the handlers that were there come back when it goes.
class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  struct sigaction previous_[2];
};

bool quitSignalled();

}  // namespace sk
