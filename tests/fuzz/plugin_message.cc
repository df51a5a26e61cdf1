// The plugin's messages are outside text: whatever arrives under whichever message name, the
// bridge parses it or drops it, the listeners see well-formed calls, and a listener changing
// the list while a message goes round is safe. Never a crash. A prompt or free-coins answer is
// "true" or "false" in any letter case with any blanks around it, of any length; anything else
// is no answer, which a waiting screen takes as a no.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// What the answer text says, worked out apart from the bridge's own parser.
std::optional<bool> expectedAnswer(std::string_view t) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  auto is = [&](std::string_view word) {
    if (t.size() != word.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
    return true;
  };
  if (is("true")) return true;
  if (is("false")) return false;
  return std::nullopt;
}

const char* const kMessages[] = {"onAdLoadClosedResult", "onAdWinClosedResult", "onAdLoseClosedResult",
                                 "onAdExitClosedResult", "onAdRewardedClosedResult", "onAdsServerRequestCompleted",
                                 "onConsentResult", "OnPromptResult", "OnGetCoinsAdClosed"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine* engine = [] {
    log::setQuiet(true);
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
  const std::optional<bool> expected = expectedAnswer(text);
  if (VdAds::parseAnswer(text) != expected) __builtin_trap();
  static int answers;
  static bool wrongAnswer;
  static bool said;
  answers = 0;
  wrongAnswer = false;
  said = expected.value_or(false);
  auto hear = [](bool v) {
    ++answers;
    wrongAnswer |= v != said;
  };
  if (data[0] & 0x80) ads->Prompt("t", "m", hear);
  if (data[0] & 0x40) ads->GetCoinsPressed(hear);
  engine->find("VdAds")->sendMessage(kMessages[(data[0] & 0x3f) % 9], MsgArg(text));
  // Pending answers are never delivered twice, and carry what the text says.
  engine->find("VdAds")->sendMessage("OnPromptResult", MsgArg(text));
  engine->find("VdAds")->sendMessage("OnGetCoinsAdClosed", MsgArg(text));
  if (answers > 2 || wrongAnswer) __builtin_trap();
  ads->onAdsServerRequestCompleted();
  if (ads->listenerCount() > 4) __builtin_trap();
  engine->frame(1.f / 60.f);  // the plugin's own answers arrive and go
  // The desktop plugin's dialogs (a player closes them) and the bridge's journal of calls would
  // otherwise pile up over the run and slow every later input.
  device::OverlayScreens::instance().clear();
  if (device::DesktopJavaBridge* bridge = device::desktopBridge()) bridge->clearCalls();
  engine->frame(1.f / 60.f);
  return 0;
}
