// The game's one doorway to the maker's ad and services plugin (the Java class
// "com.vandrel.VdAds") and to the platform's games service. Every plugin call goes through the
// platform's Java bridge; the plugin answers later with named messages to the object "VdAds",
// which fan out to the registered listeners.
//
// One instance for the whole process: it survives scene loads and a later copy destroys itself.
// Callers use VdAds::Instance() and skip when it is null.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "core/Links.h"
#include "services/IVDListener.h"

namespace sk {

class VdAds : public Component, public RemoteProperties {
  SK_COMPONENT(VdAds)

 public:
  static constexpr const char* kJavaClass = "com.vandrel.VdAds";
  static constexpr const char* kObjectName = "VdAds";

  // The live instance, or null while none exists.
  static VdAds* Instance();
  static VdAds* GetInstance() { return Instance(); }

  // Designer values. The share link used when the plugin has no "market_url".
  std::string ShareLinkDefault = "https://play.google.com/store/apps/details?id=com.ostrevan.gremfall";

  static void describe(Fields<VdAds>& f);
  void awake() override;
  void start() override;
  void onDestroy() override;

  // Ads and analytics.
  void SaveEvent(const std::string& aScreen, const std::string& aCategory, const std::string& aAction,
                 const std::string& aLabel);
  void SaveEvent(const std::string& aScreen, const std::string& aCategory, const std::string& aAction,
                 const std::string& aLabel, int64_t value);
  void EnterGame();
  void ExitGame();
  bool IsBannerShowing();
  bool IsInGameBannerEnabled();
  void OnWin();
  void OnLose();
  void OnLose(bool fromMenu);
  void OnLoaded();
  void SetBannerPosition(int position);
  int GetBannerPosition();
  void OnCustomEvent();
  void OnExitGame();
  void OnMoreGames();
  bool IsAdsEnabled();
  void OnPurchaseCompleted();
  void SetAdReward(int reward);
  bool IsRewardedAdAvailableToShow();
  // The action is not passed on to the plugin.
  void ShowRewardedAd(const std::string& action = "");
  bool IsAdRewardAvailable();
  int GetAdReward();
  bool IsGetCoinsAvailable();

  // Pending answers. `owner` is the screen that asked: when it is gone the answer is dropped.
  // Each pending answer is delivered at most once; a new request replaces the previous one.
  using BoolCallback = std::function<void(bool)>;
  void GetCoinsPressed(BoolCallback callback, Component* owner = nullptr);

  // Remote configuration, dialogs, language.
  int GetIntProperty(const std::string& property, int defaultValue) override;
  std::string GetStringProperty(const std::string& property, const std::string& defaultValue);
  void Prompt(const std::string& title, const std::string& msg, BoolCallback callback, Component* owner = nullptr);
  void OnShare(const std::string& sbj, const std::string& msg);
  void OnRate(const std::string& url);
  int IsRateAvailable();
  void HasRated();
  void SendFeedback();
  bool ShowRate();
  bool isConsentAccepted();
  void saveConsentAccepted(bool valor);
  void ShowGooglePlus();
  void HideGooglePlus();
  bool IsGPGAuthenticated();
  std::string GetLanguageValue(const std::string& property);
  std::string GetLanguageValue(const std::string& property, const std::string& langId, const std::string& defaultValue);
  std::string GetApplicationLanguage();
  void SetApplicationLanguage(const std::string& aLanguage);

  // The plugin's own game notifications.
  void SetGameNotification(const std::string& title, const std::string& description, int time, int priority,
                           int repeats, const std::string& iconName);
  void SetGameNotification(const std::string& title, const std::string& description, int time, int priority);
  void SetGameNotificationActive(bool aActive);
  void ClearGameNotifications();

  // Cross-promotion and listeners. Duplicates are kept; removal takes the first matching entry.
  // Listeners may add or remove themselves (or others) while a message is being delivered.
  void InitCrossPromotion();
  void AddListener(IVDListener* aListener);
  void RemoveListener(IVDListener* aListener);
  void RemoveAllListener();
  int listenerCount() const;
  bool crossPromotionInitialized() const { return _crossPromotionInitialized; }

  // Games service.
  void GPGLogin();
  void GPGShowLeaderboards();
  void GPGShowLeaderboard(const std::string& id);
  void GPShowAchievements();
  void GPGReportScore(int64_t score, const std::string& id);
  void GPUnlockAchievement(const std::string& aAchievementId);
  void GPUnlockIncrementalAchievement(const std::string& aAchievementId, int aIncrement);

  // Messages from the plugin (outside input: parsed defensively).
  void onAdLoadClosedResult();
  void onAdWinClosedResult();
  void onAdLoseClosedResult();
  void onAdExitClosedResult();
  void onAdRewardedClosedResult(const std::string& state);
  void onAdsServerRequestCompleted();
  void onConsentResult(const std::string& data);
  void OnPromptResult(const std::string& answer);
  void OnGetCoinsAdClosed(const std::string& answer);

  // The plugin's "true"/"false" answers, letter case and surrounding blanks ignored; nullopt when
  // the text is neither.
  static std::optional<bool> parseAnswer(const std::string& text);

 private:
  struct ListenerEntry {
    IVDListener* listener = nullptr;
    Handle<Tracked> alive;  // set when the listener is an engine object: a dead one is skipped
    bool tracked = false;
    bool removed = false;
  };
  struct Pending {
    BoolCallback callback;
    Handle<Component> owner;
    bool hasOwner = false;
  };
  void dispatch(const std::function<void(IVDListener&)>& call);
  void answer(Pending& p, const std::string& text, const char* what);

  std::vector<std::shared_ptr<ListenerEntry>> _vdListeners;
  Pending m_promptCallback;
  Pending m_getCoinsAdClosedCallback;
  bool _crossPromotionInitialized = false;
};

}  // namespace sk
