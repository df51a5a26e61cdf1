// The plugin's messages are outside text: whatever arrives under whichever message name, the
// bridge parses it or drops it, the listeners see well-formed calls, and a listener changing
// the list while a message goes round is safe. Never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Overlay.h"
#include "services/VdAds.h"

namespace {
using namespace sk;

// Takes itself out (and others back in) while hearing a message, as screens closing do.
struct Listener : IVDListener {
  VdAds* ads = nullptr;
  Listener* other = nullptr;
  int heard = 0;
  void churn() {
    if (++heard % 2) {
      ads->RemoveListener(this);
      ads->AddListener(other);
    } else {
      ads->AddListener(this);
      ads->RemoveListener(other);
    }
  }
  void onAdWinClosed() override { churn(); }
  void onAdRewardedClosed(const std::string& state) override { churn(); }
  void onConsentResult(bool, bool, bool) override { churn(); }
};

const char* const kMessages[] = {"onAdLoadClosedResult", "onAdWinClosedResult", "onAdLoseClosedResult",
                                 "onAdExitClosedResult", "onAdRewardedClosedResult", "onAdsServerRequestCompleted",
                                 "onConsentResult", "OnPromptResult", "OnGetCoinsAdClosed"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine* engine = [] {
    log::setQuiet(true);
    // The plugin answers and closes its screens at once: nothing waits on the clock and piles up
    // from one input to the next.
    if (auto* plugin = device::desktopVdAdsPlugin()) {
      auto& s = plugin->settings();
      s.interstitialSeconds = s.rewardedVideoSeconds = s.promptSeconds = s.serverRequestSeconds = 0;
    }
    return new Engine();
  }();
  static VdAds* ads = engine->createObject("VdAds")->addComponent<VdAds>();
  static Listener a, b;
  static bool wired = [] {
    a.ads = b.ads = ads;
    a.other = &b;
    b.other = &a;
    ads->AddListener(&a);
    ads->AddListener(&b);
    return true;
  }();
  (void)wired;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static int answers;
  answers = 0;
  if (data[0] & 0x80) ads->Prompt("t", "m", [](bool) { ++answers; });
  if (data[0] & 0x40) ads->GetCoinsPressed([](bool) { ++answers; });
  engine->find("VdAds")->sendMessage(kMessages[(data[0] & 0x3f) % 9], MsgArg(text));
  // Pending answers are never delivered twice.
  engine->find("VdAds")->sendMessage("OnPromptResult", MsgArg(text));
  engine->find("VdAds")->sendMessage("OnGetCoinsAdClosed", MsgArg(text));
  if (answers > 2) __builtin_trap();
  ads->onAdsServerRequestCompleted();
  if (VdAds::parseAnswer(text) && text.size() > 4096) __builtin_trap();
  if (ads->listenerCount() > 4) __builtin_trap();
  // The plugin's own answers arrive and its screens close (one a frame, the top one first).
  engine->frame(1.f / 60.f);
  for (int i = 0; i < 8 && !device::OverlayScreens::instance().overlays().empty(); ++i) engine->frame(1.f / 60.f);
  return 0;
}
