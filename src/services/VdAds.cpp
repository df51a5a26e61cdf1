/*
 * Forwards the game's requests to static methods of one Java class and hands the plugin's later
 * messages back to the game. Requests go out through call(), and results that come straight back
 * are converted by device::asBool, asInt or asString. Later messages arrive by the names set up in
 * describe() and awake(); they go round the listeners through dispatch(), settle a stored Pending
 * through answer(), or retry the cross-promotion fetch. Sign-in, leaderboards and achievements use
 * device::gamesService() instead of the Java class.
 */
#include "services/VdAds.h"

#include <algorithm>
#include <cctype>

#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/Singleton.h"
#include "platform/device/Device.h"

namespace sk {

SK_REGISTER_COMPONENT(VdAds)

namespace {
using device::JavaArg;
using device::JavaValue;

JavaValue call(const char* method, std::vector<JavaArg> args = {}) {
  // No handle is kept: each call looks the class up again.
  return device::javaBridge().callStatic(VdAds::kJavaClass, method, args);
}
// These wrappers fix the argument type at the call site: text, 32-bit integer, boolean. The 64-bit
// event value is wrapped in JavaArg directly, so it is not narrowed by i().
JavaArg s(const std::string& v) { return JavaArg(v); }
JavaArg i(int v) { return JavaArg(int32_t(v)); }
JavaArg z(bool v) { return JavaArg(v); }

// Shared end of a failed sign-in: the error is logged and the screen that was asked for does not
// open.
void loginFailed(const std::string& error) {
  log::info("Login failed");
  log::info("Error: " + error);
}
}  // namespace

VdAds* VdAds::Instance() { return singletonInstance<VdAds>(); }

// The strings are what senders use, so a renamed method must keep its string here. OnLose is
// overloaded, and the cast picks the version without arguments.
void VdAds::describe(Fields<VdAds>& f) {
  f.field("ShareLinkDefault", &VdAds::ShareLinkDefault)
      // What the plugin sends back.
      .message("onAdLoadClosedResult", &VdAds::onAdLoadClosedResult)
      .message("onAdWinClosedResult", &VdAds::onAdWinClosedResult)
      .message("onAdLoseClosedResult", &VdAds::onAdLoseClosedResult)
      .message("onAdExitClosedResult", &VdAds::onAdExitClosedResult)
      .message("onAdRewardedClosedResult", &VdAds::onAdRewardedClosedResult)
      .message("onAdsServerRequestCompleted", &VdAds::onAdsServerRequestCompleted)
      .message("onConsentResult", &VdAds::onConsentResult)
      .message("OnPromptResult", &VdAds::OnPromptResult)
      .message("OnGetCoinsAdClosed", &VdAds::OnGetCoinsAdClosed)
      // Operations other objects may reach by name.
      .message("EnterGame", &VdAds::EnterGame)
      .message("ExitGame", &VdAds::ExitGame)
      .message("OnWin", &VdAds::OnWin)
      .message("OnLose", static_cast<void (VdAds::*)()>(&VdAds::OnLose))
      .message("OnLoaded", &VdAds::OnLoaded)
      .message("OnExitGame", &VdAds::OnExitGame)
      .message("OnPurchaseCompleted", &VdAds::OnPurchaseCompleted)
      .message("SetAdReward", &VdAds::SetAdReward)
      .message("SetBannerPosition", &VdAds::SetBannerPosition)
      .message("IsBannerShowing", &VdAds::IsBannerShowing)
      .message("IsRewardedAdAvailableToShow", &VdAds::IsRewardedAdAvailableToShow)
      .message("ShowRewardedAd", &VdAds::ShowRewardedAd)
      .message("ShowGooglePlus", &VdAds::ShowGooglePlus)
      .message("HideGooglePlus", &VdAds::HideGooglePlus)
      .message("GPGLogin", &VdAds::GPGLogin)
      .message("GPGShowLeaderboards", &VdAds::GPGShowLeaderboards)
      .message("GPShowAchievements", &VdAds::GPShowAchievements)
      .message("GPUnlockAchievement", &VdAds::GPUnlockAchievement)
      .message("InitCrossPromotion", &VdAds::InitCrossPromotion);
}

void VdAds::awake() {
  // A later copy leaves here, before it can subscribe to the plugin or install itself as the
  // source of remote properties.
  if (!keepFirstInstance(this)) return;
  // The plugin's answers reach this object, and only these operations of it.
  device::listenToPlugins(kObjectName, {"onAdLoadClosedResult", "onAdWinClosedResult", "onAdLoseClosedResult",
                                        "onAdExitClosedResult", "onAdRewardedClosedResult", "onAdsServerRequestCompleted",
                                        "onConsentResult", "OnPromptResult", "OnGetCoinsAdClosed"});
  // Offers this object as the RemoteProperties implementation, whose GetIntProperty() asks the
  // plugin.
  installRemoteProperties(this);
  // Empties the list, so a listener added before this point would have to register again.
  _vdListeners.clear();
  _crossPromotionInitialized = false;
}

void VdAds::start() {
  // Same guard as in awake(): a copy that is not the live instance must neither fetch the ads nor
  // activate the games service.
  if (Instance() != this) return;
  InitCrossPromotion();
  device::gamesService().activate();
}

void VdAds::onDestroy() {
  // Clearing the two pending slots also releases whatever their callbacks captured.
  _vdListeners.clear();
  m_promptCallback = {};
  m_getCoinsAdClosedCallback = {};
}

// Ads and analytics.
// Every event sent is also kept for the run report, under "events".
static void recordEvent(Engine& e, const std::string& a, const std::string& b, const std::string& c,
                        const std::string& d) {
  report::append(e, "events", nlohmann::json{{"screen", a}, {"category", b}, {"action", c}, {"label", d}});
}
void VdAds::SaveEvent(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
  recordEvent(engine(), a, b, c, d);
  call("SaveEvent", {s(a), s(b), s(c), s(d)});
}
void VdAds::SaveEvent(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                      int64_t value) {
  // The run report gets the four texts; the number goes to the plugin alone.
  recordEvent(engine(), a, b, c, d);
  call("SaveEvent", {s(a), s(b), s(c), s(d), JavaArg(value)});
}
void VdAds::EnterGame() { call("EnterInGame"); }
void VdAds::ExitGame() { call("ExitInGame"); }
bool VdAds::IsBannerShowing() { return device::asBool(call("IsBannerShowing")); }
bool VdAds::IsInGameBannerEnabled() { return device::asBool(call("IsInGameBannerEnabled")); }
void VdAds::OnWin() { call("OnWin", {i(1), i(1)}); }
void VdAds::OnLose() {
  log::info("VdAds.OnLose()");
  call("OnDie", {i(1), i(1)});
}
// Uses the same plugin method as OnLose() with one argument more, so the plugin has to accept both
// two and three arguments.
void VdAds::OnLose(bool fromMenu) {
  log::info("VdAds.OnLose()");
  call("OnDie", {i(1), i(1), z(fromMenu)});
}
void VdAds::OnLoaded() { call("OnLoaded"); }
void VdAds::SetBannerPosition(int position) { call("SetBannerPosition", {i(position)}); }
int VdAds::GetBannerPosition() { return device::asInt(call("GetBannerPosition")); }
void VdAds::OnCustomEvent() { call("OnCustomEvent"); }
void VdAds::OnExitGame() { call("OnapplicationExit"); }
void VdAds::OnMoreGames() { call("OnMoreGames"); }
bool VdAds::IsAdsEnabled() { return device::asBool(call("IsAdsEnabled")); }
// The change is not remembered on this side: IsAdsEnabled() asks the plugin again on each call.
void VdAds::OnPurchaseCompleted() { call("SetAdsEnabled", {z(false)}); }
void VdAds::SetAdReward(int reward) { call("SetAdReward", {i(reward)}); }
bool VdAds::IsRewardedAdAvailableToShow() { return device::asBool(call("IsRewardedAdAvailableToShow")); }
void VdAds::ShowRewardedAd(const std::string&) { call("ShowRewardedAd"); }
bool VdAds::IsAdRewardAvailable() { return device::asBool(call("IsAdRewardAvailable")); }
int VdAds::GetAdReward() { return device::asInt(call("GetAdReward")); }
bool VdAds::IsGetCoinsAvailable() { return device::asBool(call("IsGetCoinsAvailable")); }

void VdAds::GetCoinsPressed(BoolCallback callback, Component* owner) {
  // hasOwner records whether an owner was given at all, because an empty handle alone cannot tell
  // "no owner" from "owner destroyed". The slot is filled before the plugin is called, so an
  // answer that comes during the call already finds it.
  m_getCoinsAdClosedCallback = {std::move(callback), Handle<Component>(owner), owner != nullptr};
  call("ShowGetCoinsAd");
}

// Remote configuration, dialogs, language.
int VdAds::GetIntProperty(const std::string& property, int defaultValue) {
  // The default is passed twice, to the plugin and to the conversion of its result, so either side
  // can fall back on it.
  return device::asInt(call("GetIntProperty", {s(property), i(defaultValue)}), defaultValue);
}
std::string VdAds::GetStringProperty(const std::string& property, const std::string& defaultValue) {
  return device::asString(call("GetStringProperty", {s(property), s(defaultValue)}), defaultValue);
}
void VdAds::Prompt(const std::string& title, const std::string& msg, BoolCallback callback, Component* owner) {
  m_promptCallback = {std::move(callback), Handle<Component>(owner), owner != nullptr};
  // The plugin is told which object and method to answer. Both names must match those registered
  // in awake() and describe(), or the callback is never reached.
  call("ShowMsgWithCB", {s(title), s(msg), s(kObjectName), s("OnPromptResult")});
}
void VdAds::OnShare(const std::string& sbj, const std::string& msg) {
  call("Share", {s(sbj), s(msg), s(GetStringProperty("market_url", ShareLinkDefault))});
}
void VdAds::OnRate(const std::string& url) { device::urlOpener().open(url); }
int VdAds::IsRateAvailable() { return device::asInt(call("IsRateAvailable")); }
void VdAds::HasRated() { call("HasRated"); }
void VdAds::SendFeedback() { call("SendFeedback"); }
bool VdAds::ShowRate() { return true; }
bool VdAds::isConsentAccepted() { return true; }
void VdAds::saveConsentAccepted(bool valor) { call("saveConsentAccepted", {z(valor)}); }
void VdAds::ShowGooglePlus() { call("ShowGooglePlusOne"); }
void VdAds::HideGooglePlus() { call("HideGooglePlusOne"); }
bool VdAds::IsGPGAuthenticated() { return device::asBool(call("IsGooglePlayServicesConnected")); }
std::string VdAds::GetLanguageValue(const std::string& property) {
  return device::asString(call("getVDvalues", {s(property), s("-")}));
}
std::string VdAds::GetLanguageValue(const std::string&, const std::string&, const std::string&) { return {}; }
std::string VdAds::GetApplicationLanguage() { return device::asString(call("Getapplicationlanguage")); }
void VdAds::SetApplicationLanguage(const std::string& aLanguage) { call("Setapplicationlanguage", {s(aLanguage)}); }

// The plugin's game notifications.
void VdAds::SetGameNotification(const std::string& title, const std::string& description, int time, int priority,
                                int repeats, const std::string& iconName) {
  call("AddGameNotification", {s(title), s(description), i(time), i(priority), i(repeats), s(iconName)});
}
void VdAds::SetGameNotification(const std::string& title, const std::string& description, int time, int priority) {
  SetGameNotification(title, description, time, priority, 0, "");
}
void VdAds::SetGameNotificationActive(bool aActive) { call("SetGameNotificationActive", {z(aActive)}); }
void VdAds::ClearGameNotifications() { call("ClearGameNotifications"); }

// Cross-promotion and listeners.
void VdAds::InitCrossPromotion() {
  // Reached from start(), from onAdsServerRequestCompleted() and by name from other objects. Once
  // a non-empty line has been received, further calls do nothing.
  if (_crossPromotionInitialized) return;
  std::string line = device::asString(call("GetCrossPromotionAds"));
  if (line.empty()) return;  // a later onAdsServerRequestCompleted tries again
  log::info("VdAds - Setting crossPromotionAds with line: " + line);
  if (GameObject* m = engine().find("CrossPromotionManager")) m->sendMessage("SetAds", MsgArg(line));
  _crossPromotionInitialized = true;
}

void VdAds::AddListener(IVDListener* aListener) {
  if (!aListener) return;
  // The entry is shared, not copied: a snapshot held by dispatch() must see the removed flag set
  // through the list.
  auto e = std::make_shared<ListenerEntry>();
  e->listener = aListener;
  // The interface pointer alone says nothing about the listener's lifetime. One that is also
  // Tracked gets a handle, which lets dispatch() notice its death. Any other listener must be
  // removed before it is destroyed, since its raw pointer is called as it stands.
  if (auto* t = dynamic_cast<Tracked*>(aListener)) {
    e->alive = Handle<Tracked>(t);
    e->tracked = true;
  }
  _vdListeners.push_back(std::move(e));
}

// The entry is marked before it is erased, because a dispatch() under way walks its own copy of
// the list and has only the mark to go by.
void VdAds::RemoveListener(IVDListener* aListener) {
  for (auto it = _vdListeners.begin(); it != _vdListeners.end(); ++it)
    if ((*it)->listener == aListener && !(*it)->removed) {
      (*it)->removed = true;
      // Erasing invalidates the iterator, so the loop has to end here. One entry goes per call: a
      // listener added twice needs two removals.
      _vdListeners.erase(it);
      return;
    }
}

// Clearing the list would not stop a dispatch() under way; the marks do.
void VdAds::RemoveAllListener() {
  for (auto& e : _vdListeners) e->removed = true;
  _vdListeners.clear();
}

int VdAds::listenerCount() const { return int(_vdListeners.size()); }

// Walks a copy of the list, so fn may change the real one. With A, B and C registered, suppose A
// removes B and adds D when called: B is already marked when its turn comes and D is not in the
// copy, so this message reaches A and C, and the next one A, C and D.
void VdAds::dispatch(const std::function<void(IVDListener&)>& fn) {
  // Registration order; those removed while the message goes round are skipped, those added
  // hear the next message. A listener that died without unregistering is dropped.
  auto snapshot = _vdListeners;
  for (auto& e : snapshot) {
    if (e->removed) continue;
    // An untracked listener has an empty handle too, so the flag must be tested before the handle
    // means anything.
    if (e->tracked && !e->alive) {
      e->removed = true;
      // Compares shared pointers, not listeners, so exactly this entry goes even if the same
      // listener was added twice.
      _vdListeners.erase(std::remove(_vdListeners.begin(), _vdListeners.end(), e), _vdListeners.end());
      continue;
    }
    fn(*e->listener);
  }
}

// Games service.
void VdAds::GPGLogin() {
  // The callback captures nothing of this object, so it does not depend on the object still
  // existing when the sign-in ends.
  device::gamesService().authenticate([](bool ok, const std::string& error) {
    if (ok) log::info("Login succes");
    else loginFailed(error);
  });
}
void VdAds::GPGShowLeaderboards() {
  // Signing in comes first on each request, and the screen opens from the callback once that has
  // succeeded.
  device::gamesService().authenticate([](bool ok, const std::string& error) {
    if (ok) device::gamesService().showLeaderboards();
    else loginFailed(error);
  });
}
void VdAds::GPGShowLeaderboard(const std::string& id) {
  // The id is captured by value, because the caller's string may be gone when the callback runs.
  device::gamesService().authenticate([id](bool ok, const std::string& error) {
    if (ok) device::gamesService().showLeaderboard(id);
    else loginFailed(error);
  });
}
void VdAds::GPShowAchievements() {
  device::gamesService().authenticate([](bool ok, const std::string& error) {
    if (ok) device::gamesService().showAchievements();
    else loginFailed(error);
  });
}
// Unlike the calls that open a screen, this one and the two achievement calls below do not ask for
// a sign-in first, and the caller learns nothing of the outcome.
void VdAds::GPGReportScore(int64_t score, const std::string& id) { device::gamesService().reportScore(score, id, {}); }
void VdAds::GPUnlockAchievement(const std::string& aAchievementId) {
  device::gamesService().reportProgress(aAchievementId, 100.0, {});
}
void VdAds::GPUnlockIncrementalAchievement(const std::string& aAchievementId, int aIncrement) {
  device::gamesService().incrementAchievement(aAchievementId, aIncrement, {});
}

// Messages from the plugin.
void VdAds::onAdLoadClosedResult() {
  dispatch([](IVDListener& l) { l.onAdLoadClosed(); });
}
void VdAds::onAdWinClosedResult() {
  dispatch([](IVDListener& l) { l.onAdWinClosed(); });
}
void VdAds::onAdLoseClosedResult() {
  dispatch([](IVDListener& l) { l.onAdLoseClosed(); });
}
void VdAds::onAdExitClosedResult() {
  dispatch([](IVDListener& l) { l.onAdExitClosed(); });
}
void VdAds::onAdRewardedClosedResult(const std::string& state) {
  // Capturing by reference is enough, as dispatch() calls the listeners before it returns.
  dispatch([&state](IVDListener& l) { l.onAdRewardedClosed(state); });
}
void VdAds::onAdsServerRequestCompleted() { InitCrossPromotion(); }

// Splits the text at each '_' and reads the first three fields as flags; further fields are
// ignored. "true_false_true" gives hasChanged true, currentValue false and restartApp true.
void VdAds::onConsentResult(const std::string& data) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t p = data.find('_', start);
    // Without another '_' the rest of the text is the last field. Empty text therefore gives one
    // empty field and is turned away by the count below.
    fields.push_back(data.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  if (fields.size() < 3) {
    log::warning("VdAds: consent answer with fewer than three fields ignored");
    return;
  }
  // An exact match is needed here: "True" or " true" counts as false, unlike in parseAnswer().
  bool hasChanged = fields[0] == "true", currentValue = fields[1] == "true", restartApp = fields[2] == "true";
  dispatch([=](IVDListener& l) { l.onConsentResult(hasChanged, currentValue, restartApp); });
}

std::optional<bool> VdAds::parseAnswer(const std::string& text) {
  // b and e close in on the text between the blanks: " True " has b = 1 and e = 5, which leaves
  // "true" after lowering. In text of blanks alone they meet, and the result is nullopt.
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  std::string t;
  // The cast matters because tolower and isspace are undefined for negative values, which a plain
  // char may hold for non-ASCII bytes.
  for (size_t k = b; k < e; ++k) t += char(std::tolower(static_cast<unsigned char>(text[k])));
  if (t == "true") return true;
  if (t == "false") return false;
  return std::nullopt;
}

void VdAds::answer(Pending& p, const std::string& text, const char* what) {
  if (!p.callback) return;  // none pending (or already answered)
  // Answered at most once, and never to a screen that is gone.
  BoolCallback cb = std::move(p.callback);
  // The owner has to be checked before p is reset. The reset in turn comes before cb runs, so that
  // cb may ask again through Prompt() or GetCoinsPressed() without its new request being wiped.
  bool ownerGone = p.hasOwner && !p.owner;
  p = {};
  if (ownerGone) return;
  auto value = parseAnswer(text);
  // An unreadable answer still reaches the callback, as false, so the screen that asked is not
  // left waiting.
  if (!value) log::warning(std::string("VdAds: ") + what + " answer is neither true nor false; taken as false");
  cb(value.value_or(false));
}

// The prompt and the get-coins request have separate slots, so both can be waiting at once without
// replacing each other.
void VdAds::OnPromptResult(const std::string& answerText) { answer(m_promptCallback, answerText, "prompt"); }
void VdAds::OnGetCoinsAdClosed(const std::string& answerText) {
  answer(m_getCoinsAdClosedCallback, answerText, "get-coins");
}

}  // namespace sk
