#include "platform/QuitSignal.h"

#include <atomic>

namespace sk {

namespace {
std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void onQuitSignal(int) { g_signalled.store(true); }
}  // namespace

QuitSignals::QuitSignals() {
  g_signalled.store(false);
  struct sigaction sa {};
  sa.sa_handler = onQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // file calls in flight go on; the loop ends at the next frame
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &sa, &previous_[i]);
}

QuitSignals::~QuitSignals() {
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  g_signalled.store(false);
}

bool quitSignalled() { return g_signalled.load(); }

}  // namespace sk
