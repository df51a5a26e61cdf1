/*
 * Keeps the promoted games in one list and walks it with two indexes: _downloadIndex names the
 * picture being fetched, _currentIndex the next game to hand out. SetAds appends games, the first
 * GetNextAd with a callback starts the chain of downloads, and each finished download first tries
 * to serve the pending request and then starts the next one. Splash mode, ad order, the bubble
 * switch and click reports are settled from properties read through VdAds, with defaults when
 * there is no VdAds.
 */
#include "services/CrossPromotionManager.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Singleton.h"
#include "services/CrossPromotionController.h"
#include "services/VdAds.h"

namespace sk {

SK_REGISTER_COMPONENT(CrossPromotionManager)

CrossPromotionManager* CrossPromotionManager::Instance() { return singletonInstance<CrossPromotionManager>(); }

const char* CrossPromotionManager::toString(Modes m) {
  switch (m) {
    case Modes::BothAds: return "BothAds";
    case Modes::CrossPromotion: return "CrossPromotion";
    case Modes::Interstitial: return "Interstitial";
    case Modes::None: return "None";
  }
  return "None";
}

void CrossPromotionManager::describe(Fields<CrossPromotionManager>& f) {
  f.field("pictureConnectTimeout", &CrossPromotionManager::pictureConnectTimeout)
      .field("pictureTimeout", &CrossPromotionManager::pictureTimeout)
      .field("pictureMaxBytes", &CrossPromotionManager::pictureMaxBytes)
      .message("SetAds", &CrossPromotionManager::SetAds)
      .message("RestartAdSequence", &CrossPromotionManager::RestartAdSequence)
      .message("ExitBubbleMode", &CrossPromotionManager::ExitBubbleMode)
      .message("OnAdsRemoved", &CrossPromotionManager::OnAdsRemoved)
      .message("isInBubbleMode", &CrossPromotionManager::getIsInBubbleMode);
}

void CrossPromotionManager::awake() {
  if (!keepFirstInstance(this)) return;
  isInitialized = false;
  isInBubbleMode = false;
  _adsList.clear();
}

int CrossPromotionManager::intProperty(const std::string& key, int def) {
  VdAds* ads = VdAds::Instance();
  return ads ? ads->GetIntProperty(key, def) : def;
}
std::string CrossPromotionManager::stringProperty(const std::string& key, const std::string& def) {
  VdAds* ads = VdAds::Instance();
  return ads ? ads->GetStringProperty(key, def) : def;
}

// Games are appended, never replaced, and those read before a fault are kept. A malformed feed
// leaves isInitialized as it was, so it doesn't undo an earlier good one.
void CrossPromotionManager::SetAds(const std::string& text) {
  crosspromotion::Feed feed = crosspromotion::parseFeed(text);
  for (auto& e : feed.entries) _adsList.push_back(std::make_shared<CrossPromotionAd>(e.url, e.imageUrl));
  if (feed.ok) isInitialized = true;
  else log::warning("cross-promotion feed is malformed; " + std::to_string(feed.entries.size()) + " games read");
  // A feed that arrives while the downloads run (or after they ended) joins them.
  if (_imagesDownloadStarted && !_downloading) DownloadNextAdImage();
}

void CrossPromotionManager::GetNextAd(AdCallback callback, Component* owner) {
  _getNextAdCallback = std::move(callback);
  _requestOwner = Handle<Component>(owner);
  // The handle is empty both when no owner was given and when the owner has gone; this flag tells
  // the two apart.
  _requestHasOwner = owner != nullptr;
  if (!_imagesDownloadStarted) {
    _imagesDownloadStarted = true;
    DownloadNextAdImage();
  }
  GetNextAd();
}

void CrossPromotionManager::GetNextAd() {
  if (!_getNextAdCallback) return;
  if (_requestHasOwner && !_requestOwner) {  // the screen that asked is gone
    _getNextAdCallback = {};
    return;
  }
  // The request stays pending when the list is used up or the picture isn't there yet;
  // onImageDownloaded tries again after each download. The index doesn't wrap, so after the last
  // game a request needs RestartAdSequence or further games to succeed.
  if (_currentIndex < 0 || _currentIndex >= int(_adsList.size()) || !_adsList[size_t(_currentIndex)]->IsAvailable())
    return;
  auto ad = _adsList[size_t(_currentIndex)];
  ++_currentIndex;
  // The callback is taken out and the index advanced before the call, so the callback may itself
  // ask for another ad without its new request being wiped.
  AdCallback cb = std::move(_getNextAdCallback);
  _getNextAdCallback = {};
  cb(ad);
}

void CrossPromotionManager::DownloadNextAdImage() {
  if (_downloadIndex >= int(_adsList.size())) return;
  auto ad = _adsList[size_t(_downloadIndex)];
  _downloading = true;
  web::Limits limits;
  limits.connectTimeoutMs = long(std::max(0.1f, pictureConnectTimeout) * 1000);
  limits.totalTimeoutMs = long(std::max(0.1f, pictureTimeout) * 1000);
  limits.maxBytes = size_t(std::max(1, pictureMaxBytes));
  Handle<CrossPromotionManager> self(this);
  // The completion callback holds the ad weakly and the manager by handle, so it keeps neither
  // alive and a late answer can tell whether they still exist.
  std::weak_ptr<CrossPromotionAd> weak = ad;
  ad->DownloadImage(engine(), [self, weak] {
    CrossPromotionManager* me = self.get();
    if (!me) return;
    me->onImageDownloaded(weak.lock());
  }, limits);
}

void CrossPromotionManager::onImageDownloaded(std::shared_ptr<CrossPromotionAd> ad) {
  _downloading = false;
  // Only success moves the index. With A, B, C and index 1, a failed B is erased and index 1 names
  // C; a loaded B stays and the index becomes 2. A null ad matches no entry and changes nothing.
  if (_downloadIndex < int(_adsList.size()) && _adsList[size_t(_downloadIndex)] == ad) {
    if (ad->IsAvailable()) ++_downloadIndex;
    else _adsList.erase(_adsList.begin() + _downloadIndex);  // the index now names the next one
  }
  GetNextAd();
  DownloadNextAdImage();
}

// With ads in place the two switches pick one of four modes: enabled 1 and interstitial 0 give
// CrossPromotion. With ads removed an interstitial is never chosen, and cross-promotion also needs
// crosspromotion_spenders to be nonzero, which clears deactivateBubbleCP as well.
CrossPromotionManager::Modes CrossPromotionManager::CrossPromotionSplashMode(bool adsRemoved) {
  int e = intProperty("splash_crosspromotion_enabled", 0);
  int i = intProperty("splash_enable_interstitial", 0);
  int s = intProperty("crosspromotion_spenders", 0);
  Modes m;
  if (!adsRemoved) {
    m = e != 0 ? (i != 0 ? Modes::BothAds : Modes::CrossPromotion) : (i != 0 ? Modes::Interstitial : Modes::None);
  } else if (s != 0) {
    deactivateBubbleCP = false;
    m = e != 0 ? Modes::CrossPromotion : Modes::None;
  } else {
    m = Modes::None;
  }
  _lastSplashMode = toString(m);
  return m;
}

// "MS2;BR2" gives two ids. Empty pieces are kept, so the result has at least one element.
std::vector<std::string> CrossPromotionManager::GetStringList() {
  std::string order = stringProperty("splash_crosspromotion_ad_order", "MS2;BR2");
  std::vector<std::string> ids;
  size_t start = 0;
  while (true) {
    size_t p = order.find(';', start);
    ids.push_back(order.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return ids;
}

bool CrossPromotionManager::OnAdsRemoved() {
  deactivateBubbleCP = intProperty("crosspromotion_spenders", 0) == 0;
  return deactivateBubbleCP;
}

void CrossPromotionManager::ExitBubbleMode() {
  std::vector<CrossPromotionController*> controllers;
  engine().visit([&](GameObject& o) {
    if (o.activeInHierarchy()) o.getComponents<CrossPromotionController>(controllers);
    return true;
  });
  // Touching a controller may destroy it or others, so the raw pointers become handles first and
  // each is tested again between touch and release.
  std::vector<Handle<CrossPromotionController>> handles(controllers.begin(), controllers.end());
  for (auto& c : handles)
    if (c) {
      c->OnBackgroundTouch();
      if (c) c->OnBackgroundRelease();
    }
}

int CrossPromotionManager::adsReady() const {
  int n = 0;
  for (auto& a : _adsList) n += a->IsAvailable() ? 1 : 0;
  return n;
}

void CrossPromotionManager::SendClickReport(const CrossPromotionAd& ad, const std::string& endpointDefault,
                                            int crossMode) {
  int exp = intProperty("cross_promo_exp", 0);
  if (exp == 0) return;
  crosspromotion::ClickReport r;
  r.endpoint = stringProperty("cross_promo_icon_event_url", endpointDefault);
  r.originPackage = kOriginPackage;
  r.destinationPackage = crosspromotion::destinationPackage(ad.url(), ad.imageUrl());
  r.icon = crosspromotion::imageFileName(ad.imageUrl());
  r.crossMode = crossMode;
  r.experiment = exp;
  std::string url = crosspromotion::clickReportUrl(r);
  if (url.empty()) {
    log::info("click report not sent (no http or https endpoint): destpkg " + r.destinationPackage + ", icon " + r.icon);
    return;
  }
  log::info("Request Sent");
  // Counts requests handed to the client, whatever the answer turns out to be.
  ++_clickReports;
  web::WebClient::of(engine()).get(url, [](const web::Response& answer) {
    log::info("Request Response: " + (answer.ok ? answer.body : answer.error));
  });
}

}  // namespace sk
