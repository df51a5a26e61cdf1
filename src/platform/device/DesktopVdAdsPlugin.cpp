/*
 * Answers the game's calls to the Java plugin by matching the method name together with a
 * signature built from the argument types. A call either reads or changes the state kept here, or
 * starts something that reports back through a message to a scene object. Advertisements and
 * questions become overlays whose button callbacks send that message. The first call also starts
 * the one server request, so settings have to be loaded before it for its delay to count.
 * Callbacks that touch the plugin hold it weakly, which requires the object to be owned by a
 * shared_ptr.
 */
#include "platform/device/DesktopVdAdsPlugin.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/WebClient.h"
#include "platform/Log.h"
#include "platform/device/Clipboard.h"
#include "platform/device/Overlay.h"
#include "platform/device/PeerScheduler.h"

namespace sk::device {

namespace {
// The Java signature of an argument list: S String, I int, J long, Z boolean.
std::string signature(const std::vector<JavaArg>& args) {
  std::string s;
  // The letters stand in the order of JavaArg's alternatives, so a change there must be made here
  // too. A string followed by an int gives "SI", and no arguments give an empty signature.
  for (auto& a : args) s += "SIJZ"[a.index()];
  return s;
}
// These accessors throw when the argument holds another type or the index is too high; callStatic
// uses them after the signature has matched, which rules out both.
const std::string& str(const std::vector<JavaArg>& a, size_t i) { return std::get<std::string>(a[i]); }
int32_t i32(const std::vector<JavaArg>& a, size_t i) { return std::get<int32_t>(a[i]); }
bool boolean(const std::vector<JavaArg>& a, size_t i) { return std::get<bool>(a[i]); }
constexpr const char* kObject = "VdAds";
// A feed file ends with a line break that is no part of its last address.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}
}  // namespace

// Reading settings_ here works because it is declared before language_ in the class and so is
// built first.
DesktopVdAdsPlugin::DesktopVdAdsPlugin() : language_(settings_.language) {}

void DesktopVdAdsPlugin::loadSettings(const std::string& path) {
  auto text = files::read(path);
  if (!text) {
    log::warning("remote properties " + path + " not found; the plugin serves none");
    return;
  }
  try {
    // The last argument lets the file contain comments. A syntax error throws before anything is
    // changed; a value of the wrong type throws inside configure(), and the settings read before
    // it stay in force.
    configure(nlohmann::json::parse(*text, nullptr, true, true));
  } catch (const std::exception& e) {
    log::warning("remote properties " + path + " are broken: " + e.what());
  }
}

void DesktopVdAdsPlugin::configure(const nlohmann::json& j) {
  if (!j.is_object()) return;
  // The new properties replace the whole earlier set rather than merging with it, and they take
  // effect even when the desktopPlugin section is absent.
  if (auto it = j.find("properties"); it != j.end() && it->is_object()) properties_ = *it;
  auto d = j.find("desktopPlugin");
  if (d == j.end() || !d->is_object()) return;
  Settings& s = settings_;
  // Each key falls back to the value already held, so a partial section changes just what it names
  // and configure() can be applied repeatedly.
  s.interstitialFill = d->value("interstitialFill", s.interstitialFill);
  s.interstitialSeconds = d->value("interstitialSeconds", s.interstitialSeconds);
  s.rewardedAvailable = d->value("rewardedAvailable", s.rewardedAvailable);
  s.rewardedVideoSeconds = d->value("rewardedVideoSeconds", s.rewardedVideoSeconds);
  s.headlessWatchToEnd = d->value("headlessWatchToEnd", s.headlessWatchToEnd);
  s.promptSeconds = d->value("promptSeconds", s.promptSeconds);
  s.promptAnswer = d->value("promptAnswer", s.promptAnswer);
  s.serverRequestSeconds = d->value("serverRequestSeconds", s.serverRequestSeconds);
  s.crossPromotionAds = d->value("crossPromotionAds", s.crossPromotionAds);
  s.crossPromotionFeed = d->value("crossPromotionFeed", s.crossPromotionFeed);
  s.bannerShowing = d->value("bannerShowing", s.bannerShowing);
  s.inGameBannerEnabled = d->value("inGameBannerEnabled", s.inGameBannerEnabled);
  s.rateAvailable = d->value("rateAvailable", s.rateAvailable);
  s.language = d->value("language", s.language);
  // settings_.language is the configured start value, language_ the one the game reads and
  // changes; configuring again discards the game's choice.
  language_ = s.language;
}

JavaValue DesktopVdAdsPlugin::callStatic(const std::string& m, const std::vector<JavaArg>& a, bool& known) {
  const std::string sig = signature(a);
  known = true;
  // Started here and not in the constructor, where weak_from_this() would still be empty. Even a
  // call to an unknown method starts it.
  if (!serverAsked_) serverRequest();
  auto is = [&](const char* name, const char* s) { return m == name && sig == s; };
  JavaValue result;

  if (is("SaveEvent", "SSSS") || is("SaveEvent", "SSSSJ")) {
    std::vector<std::string> e{str(a, 0), str(a, 1), str(a, 2), str(a, 3)};
    // The fifth argument is a long; it is stored as decimal text so that an event stays a plain
    // list of strings.
    if (sig.size() == 5) e.push_back(std::to_string(std::get<int64_t>(a[4])));
    events_.push_back(std::move(e));
    keepRecent(events_, kEventsKept);
  } else if (is("EnterInGame", "")) {
    inGame_ = true;
  } else if (is("ExitInGame", "")) {
    inGame_ = false;
  } else if (is("IsBannerShowing", "")) {
    result = settings_.bannerShowing && adsEnabled_;
  } else if (is("IsInGameBannerEnabled", "")) {
    result = settings_.inGameBannerEnabled && adsEnabled_;
  } else if (is("OnWin", "II")) {
    interstitial("onAdWinClosedResult");
  } else if (is("OnDie", "II") || is("OnDie", "IIZ")) {
    interstitial("onAdLoseClosedResult");
  } else if (is("OnLoaded", "")) {
    interstitial("onAdLoadClosedResult");
  } else if (is("OnapplicationExit", "")) {
    interstitial("onAdExitClosedResult");
  } else if (is("SetBannerPosition", "I")) {
    bannerPosition_ = i32(a, 0);
  } else if (is("GetBannerPosition", "")) {
    result = int32_t(bannerPosition_);
  } else if (is("OnCustomEvent", "") || is("OnMoreGames", "") || is("ShowGooglePlusOne", "") ||
             is("HideGooglePlusOne", "") || is("SendFeedback", "")) {
  } else if (is("IsAdsEnabled", "")) {
    result = adsEnabled_;
  } else if (is("SetAdsEnabled", "Z")) {
    adsEnabled_ = boolean(a, 0);
  } else if (is("SetAdReward", "I")) {
    adReward_ = i32(a, 0);
  } else if (is("IsRewardedAdAvailableToShow", "") || is("IsGetCoinsAvailable", "")) {
    // Both kinds of rewarded video share one overlay kind, so while either is open neither is
    // offered. Unlike the banners, this does not depend on adsEnabled_.
    result = settings_.rewardedAvailable && !OverlayScreens::instance().findKind("rewarded");
  } else if (is("ShowRewardedAd", "")) {
    rewarded(kObject, "onAdRewardedClosedResult");
  } else if (is("ShowGetCoinsAd", "")) {
    rewarded(kObject, "OnGetCoinsAdClosed");
  } else if (is("IsAdRewardAvailable", "")) {
    result = rewardDue_;
  } else if (is("GetAdReward", "")) {
    // A reward is paid out once: with adReward_ at 50 and a video watched, the first call answers
    // 50 and the next 0 until another video is watched.
    result = int32_t(rewardDue_ ? adReward_ : 0);
    rewardDue_ = false;
  } else if (is("GetIntProperty", "SI")) {
    auto it = properties_.find(str(a, 0));
    // The range is checked at 64 bits before narrowing. A property of 3000000000 exceeds
    // INT32_MAX, so the caller's default is returned instead of a wrapped number; a missing,
    // fractional or text value also gives the default.
    result = it != properties_.end() && it->is_number_integer() && it->get<int64_t>() >= INT32_MIN &&
                     it->get<int64_t>() <= INT32_MAX
                 ? int32_t(it->get<int64_t>())
                 : i32(a, 1);
  } else if (is("GetStringProperty", "SS")) {
    auto it = properties_.find(str(a, 0));
    result = it != properties_.end() && it->is_string() ? it->get<std::string>() : str(a, 1);
  } else if (is("ShowMsgWithCB", "SSSS")) {
    prompt(str(a, 0), str(a, 1), str(a, 2), str(a, 3));
  } else if (is("Share", "SSS")) {
    // A desktop has no share sheet: the message and the link go to the clipboard, and the
    // player is told so.
    events_.push_back({"share", str(a, 0), str(a, 1), str(a, 2)});
    keepRecent(events_, kEventsKept);
    copyToClipboard(str(a, 1) + " " + str(a, 2));
    OverlayScreens::instance().toast("Copied to the clipboard: paste it to share " + str(a, 0));
  } else if (is("IsRateAvailable", "")) {
    // The answer is an int, not a boolean, and drops to 0 for good once HasRated has been called.
    result = int32_t(rated_ ? 0 : settings_.rateAvailable);
  } else if (is("HasRated", "")) {
    rated_ = true;
  } else if (is("saveConsentAccepted", "Z")) {
    consent_ = boolean(a, 0);
  } else if (is("IsGooglePlayServicesConnected", "")) {
    result = false;
  } else if (is("getVDvalues", "SS")) {
    result = str(a, 1);
  } else if (is("Getapplicationlanguage", "")) {
    result = language_;
  } else if (is("Setapplicationlanguage", "S")) {
    language_ = str(a, 0);
  } else if (is("AddGameNotification", "SSIIIS")) {
    // The Java call passes the icon last, while Notification holds it third, before the three
    // numbers; hence argument 5 ahead of 2, 3 and 4.
    notifications_.push_back({str(a, 0), str(a, 1), str(a, 5), i32(a, 2), i32(a, 3), i32(a, 4)});
    keepRecent(notifications_, kEventsKept);
  } else if (is("SetGameNotificationActive", "Z")) {
    notificationsActive_ = boolean(a, 0);
  } else if (is("ClearGameNotifications", "")) {
    notifications_.clear();
  } else if (is("GetCrossPromotionAds", "")) {
    // Empty until the server request has finished, even when the settings already hold the text,
    // so the game sees the same order of events as with a real request.
    result = serverAnswered_ ? settings_.crossPromotionAds : std::string();
  } else {
    known = false;
    return {};
  }
  // A scripted answer replaces the result after the method has done its work, so state changes and
  // messages still happen. An unknown name or signature has returned above and cannot be scripted.
  if (auto it = scripted_.find(m); it != scripted_.end()) return it->second;
  return result;
}

void DesktopVdAdsPlugin::serverRequest() {
  // The plugin asks the maker's server for its configuration once, and says when it has it.
  serverAsked_ = true;
  std::weak_ptr<DesktopVdAdsPlugin> self = weak_from_this();
  PeerScheduler::instance().after(settings_.serverRequestSeconds, [self] {
    auto me = self.lock();
    if (!me) return;
    const std::string feed = me->settings_.crossPromotionFeed;
    Engine* e = Engine::current();
    // Text already in the settings wins over the feed. With no feed named or no engine running
    // there is nothing to fetch, yet the game is still told that the request is complete.
    if (!me->settings_.crossPromotionAds.empty() || feed.empty() || !e) return me->serverAnswered();
    if (web::isWebUrl(feed)) {
      web::Limits limits;
      limits.maxBytes = 64 * 1024;  // a feed is a line of addresses
      // The answer can arrive after the plugin is gone, so the weak pointer is locked anew here. A
      // failed fetch leaves the text empty and completes the request all the same.
      web::WebClient::of(*e).get(feed, [self](const web::Response& r) {
        auto me = self.lock();
        if (!me) return;
        if (r.ok) me->settings_.crossPromotionAds = trimmed(r.body);
        else log::warning("cross-promotion feed not fetched: " + r.error);
        me->serverAnswered();
      }, limits);
      return;
    }
    // Anything else names a file of the content folder (the feed shipped with the game).
    if (feed.find("..") != std::string::npos || feed[0] == '/' || feed.find(':') != std::string::npos) {
      log::warning("cross-promotion feed setting is neither a web address nor a content file");
    } else if (auto text = files::read(e->content().path(feed))) {
      me->settings_.crossPromotionAds = trimmed(*text);
    } else {
      log::warning("cross-promotion feed " + feed + " not found");
    }
    me->serverAnswered();
  });
}

void DesktopVdAdsPlugin::serverAnswered() {
  // The flag goes up before the message, so a handler that asks for the cross-promotion text at
  // once receives it.
  serverAnswered_ = true;
  sendMessageToObject(kObject, "onAdsServerRequestCompleted");
}

void DesktopVdAdsPlugin::interstitial(const std::string& closeMessage) {
  auto& screens = OverlayScreens::instance();
  // One interstitial at a time: a second request while one is open is answered immediately and not
  // counted as shown.
  if (!adsEnabled_ || !settings_.interstitialFill || screens.findKind("interstitial")) {
    // No advertisement now; the game still hears that "it" closed.
    sendMessageToObject(kObject, closeMessage);
    return;
  }
  ++interstitialsShown_;
  Overlay o;
  o.kind = "interstitial";
  o.title = "Advertisement";
  o.buttons = {{"close", "X", 0.90f, 0.88f, 0.99f, 0.99f}};
  o.backButton = "close";
  o.autoAfter = settings_.interstitialSeconds;
  o.autoButton = "close";
  // The callback captures just the message name, so closing the overlay works without the plugin.
  screens.open(o, [closeMessage](const Overlay&, const std::string& button) {
    if (button != "close") return false;
    sendMessageToObject(kObject, closeMessage);
    return true;
  });
}

void DesktopVdAdsPlugin::rewarded(const std::string& object, const std::string& message) {
  auto& screens = OverlayScreens::instance();
  if (!settings_.rewardedAvailable || screens.findKind("rewarded")) {
    sendMessageToObject(object, message, "false");
    return;
  }
  ++rewardedShown_;
  // The length is copied when the video opens; changing the settings meanwhile does not alter when
  // it counts as watched.
  double length = settings_.rewardedVideoSeconds;
  Overlay o;
  o.kind = "rewarded";
  o.title = "Rewarded video";
  o.duration = length;
  o.buttons = {{"close", "X", 0.90f, 0.88f, 0.99f, 0.99f}};
  o.backButton = "close";
  // Headless: watch it to the end (and a frame more), or give up half-way.
  o.autoAfter = settings_.headlessWatchToEnd ? length : length / 2;
  o.autoButton = "close";
  std::weak_ptr<DesktopVdAdsPlugin> self = weak_from_this();
  screens.open(o, [self, object, message, length](const Overlay& ov, const std::string& button) {
    if (button != "close") return false;
    // Time on screen decides, not which way it was closed. With a length of 5 seconds, closing
    // after 3 sends "false"; the headless half-way close comes at 2.5 and does the same.
    bool watched = PeerScheduler::now() - ov.openedAt >= length;
    // The reward is recorded before the message goes out, so the game's handler can collect it. An
    // unwatched video leaves an earlier uncollected reward in place.
    if (auto me = self.lock(); me && watched) me->rewardDue_ = true;
    sendMessageToObject(object, message, watched ? "true" : "false");
    return true;
  });
}

void DesktopVdAdsPlugin::prompt(const std::string& title, const std::string& msg, const std::string& object,
                                const std::string& method) {
  Overlay o;
  o.kind = "prompt";
  o.title = title;
  o.text = msg;
  o.buttons = {{"yes", "Yes", 0.20f, 0.20f, 0.45f, 0.35f}, {"no", "No", 0.55f, 0.20f, 0.80f, 0.35f}};
  // Leaving by the back button counts as "no", so the caller hears an answer to that as well.
  o.backButton = "no";
  o.autoAfter = settings_.promptSeconds;
  o.autoButton = settings_.promptAnswer ? "yes" : "no";
  OverlayScreens::instance().open(o, [object, method](const Overlay&, const std::string& button) {
    if (button != "yes" && button != "no") return false;
    sendMessageToObject(object, method, button == "yes" ? "true" : "false");
    return true;
  });
}

}  // namespace sk::device
