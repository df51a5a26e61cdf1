// The cross-promotion list: the promoted games the ad plugin sends (the feed text), their
// pictures downloaded one at a time in list order, and handed out in that order to whoever
// asks (the splash, the bubbles). Decides the splash mode of the loading screen. One instance
// for the whole process, on the object "CrossPromotionManager", surviving scene loads.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/WebClient.h"
#include "services/CrossPromotionAd.h"
#include "services/CrossPromotionFeed.h"

namespace sk {

class CrossPromotionManager : public Component {
  SK_COMPONENT(CrossPromotionManager)
 public:
  enum class Modes { BothAds = 0, CrossPromotion = 1, Interstitial = 2, None = 3 };
  static const char* toString(Modes m);
  static constexpr const char* kObjectName = "CrossPromotionManager";
  static constexpr const char* kOriginPackage = "com.korvenix.skarnorid";
  static CrossPromotionManager* Instance();
  static CrossPromotionManager* GetInstance() { return Instance(); }

  // Designer values: the limits on each picture download.
  float pictureConnectTimeout = 5;  // seconds
  float pictureTimeout = 15;        // seconds, the whole transfer
  int pictureMaxBytes = 2 << 20;

  bool IsInitialized() const { return isInitialized; }
  bool getIsInBubbleMode() const { return isInBubbleMode; }
  bool isInBubbleMode = false;
  bool deactivateBubbleCP = false;

  static void describe(Fields<CrossPromotionManager>& f);
  void awake() override;

  using AdCallback = std::function<void(std::shared_ptr<CrossPromotionAd>)>;
  void SetAds(const std::string& crossPromotionString);
  // Starts the downloads on first use; `callback` becomes the one pending request (replacing
  // an earlier one). When `owner` is given and has gone by the time an ad is ready, the
  // request is dropped.
  void GetNextAd(AdCallback callback, Component* owner = nullptr);
  void GetNextAd();
  Modes CrossPromotionSplashMode(bool adsRemoved);
  std::vector<std::string> GetStringList();
  bool OnAdsRemoved();
  void RestartAdSequence() { _currentIndex = 0; }
  void ExitBubbleMode();
  int AdsDownloaded() const { return _downloadIndex + 1; }

  // The click report of a tapped bubble (nothing when the experiment number is 0).
  void SendClickReport(const CrossPromotionAd& ad, const std::string& endpoint, int crossMode);

  // State, for the report and tests.
  const std::vector<std::shared_ptr<CrossPromotionAd>>& ads() const { return _adsList; }
  int adsReady() const;
  int currentIndex() const { return _currentIndex; }
  bool hasPendingRequest() const { return bool(_getNextAdCallback); }
  int clickReportsSent() const { return _clickReports; }
  const std::string& lastSplashMode() const { return _lastSplashMode; }

 private:
  void DownloadNextAdImage();
  void onImageDownloaded(std::shared_ptr<CrossPromotionAd> ad);
  int intProperty(const std::string& key, int def);
  std::string stringProperty(const std::string& key, const std::string& def);
  bool isInitialized = false;
  std::vector<std::shared_ptr<CrossPromotionAd>> _adsList;
  int _downloadIndex = 0;
  bool _imagesDownloadStarted = false;
  bool _downloading = false;
  int _currentIndex = 0;
  AdCallback _getNextAdCallback;
  Handle<Component> _requestOwner;
  bool _requestHasOwner = false;
  int _clickReports = 0;
  std::string _lastSplashMode;
};

}  // namespace sk
