// The desktop stand-in for the maker's ad and services plugin (Java class "com.vandrel.VdAds").
// It answers like the phone's: later, between frames, with the plugin's own messages to the
// scene object "VdAds"; every interstitial request gets its closing message, also when no ad
// shows; a rewarded video is an overlay the player watches to the end (reward) or closes early
// (none). Remote properties come from content settings/remote_properties.json, the
// cross-promotion feed from the file or address it names. Tests script it.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/JavaBridge.h"

namespace sk::device {

class DesktopVdAdsPlugin : public JavaClass, public std::enable_shared_from_this<DesktopVdAdsPlugin> {
 public:
  struct Settings {
    bool interstitialFill = true;
    double interstitialSeconds = 2.0;
    bool rewardedAvailable = true;
    double rewardedVideoSeconds = 5.0;
    bool headlessWatchToEnd = true;
    double promptSeconds = 1.0;
    bool promptAnswer = true;
    double serverRequestSeconds = 1.0;
    std::string crossPromotionAds;   // the feed text itself, when set (tests)
    // Where the feed comes from otherwise: a file of the content folder, or an http or https
    // address fetched when the plugin asks its server.
    std::string crossPromotionFeed;
    bool bannerShowing = false;
    bool inGameBannerEnabled = false;
    int rateAvailable = 1;
    std::string language = "en";
  };
  struct Notification {
    std::string title, description, iconName;
    int time = 0, priority = 0, repeats = 0;
  };

  DesktopVdAdsPlugin();
  void loadSettings(const std::string& path);
  void configure(const nlohmann::json& j);

  JavaValue callStatic(const std::string& method, const std::vector<JavaArg>& args, bool& known) override;

  // Scripting.
  Settings& settings() { return settings_; }
  void setProperty(const std::string& key, nlohmann::json value) { properties_[key] = std::move(value); }
  void removeProperty(const std::string& key) { properties_.erase(key); }
  void clearProperties() { properties_.clear(); }
  // Forces what a method answers from now on.
  void scriptReturn(const std::string& method, JavaValue v) { scripted_[method] = std::move(v); }
  // State.
  bool adsEnabled() const { return adsEnabled_; }
  int adReward() const { return adReward_; }
  int bannerPosition() const { return bannerPosition_; }
  bool inGame() const { return inGame_; }
  bool consentAccepted() const { return consent_; }
  bool notificationsActive() const { return notificationsActive_; }
  const std::vector<Notification>& notifications() const { return notifications_; }
  // The most recent analytics events and shares (at least kEventsKept).
  static constexpr size_t kEventsKept = 512;
  const std::vector<std::vector<std::string>>& events() const { return events_; }
  int interstitialsShown() const { return interstitialsShown_; }
  int rewardedShown() const { return rewardedShown_; }

 private:
  void interstitial(const std::string& closeMessage);
  void rewarded(const std::string& object, const std::string& message);
  void prompt(const std::string& title, const std::string& msg, const std::string& object, const std::string& method);
  void serverRequest();
  void serverAnswered();
  Settings settings_;
  nlohmann::json properties_ = nlohmann::json::object();
  std::map<std::string, JavaValue> scripted_;
  bool adsEnabled_ = true;
  int adReward_ = 0;
  bool rewardDue_ = false;
  int bannerPosition_ = 0;
  bool inGame_ = false;
  bool consent_ = true;
  bool notificationsActive_ = true;
  bool serverAnswered_ = false;
  bool serverAsked_ = false;
  bool rated_ = false;
  std::string language_;
  std::vector<Notification> notifications_;
  std::vector<std::vector<std::string>> events_;
  int interstitialsShown_ = 0;
  int rewardedShown_ = 0;
};

}  // namespace sk::device
