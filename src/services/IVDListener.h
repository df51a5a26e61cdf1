// What a screen hears from the ad and services plugin through VdAds. A screen registers itself
// with VdAds::AddListener when it starts and removes itself when it goes; the calls it has no
// use for stay empty.
#pragma once
#include <string>

namespace sk {

class IVDListener {
 public:
  virtual ~IVDListener() = default;
  virtual void onAdLoadClosed() {}
  virtual void onAdWinClosed() {}
  virtual void onAdLoseClosed() {}
  virtual void onAdExitClosed() {}
  // "true" exactly when the reward is due; anything else means no reward.
  virtual void onAdRewardedClosed(const std::string& state) {}
  virtual void onConsentResult(bool hasChanged, bool currentValue, bool restartApp) {}
};

}  // namespace sk
