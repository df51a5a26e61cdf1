// The loading screen: brings the templates into memory over a few frames while the bar fills,
// keeps the template catalogue and the music player under Main, shows the splash promotion or an
// interstitial as the remote configuration decides, then opens the garage. Its Continue button
// ("btn_continue") leaves a splash the player is asked to leave by hand; Continue acts once.
#pragma once
#include <functional>
#include <string>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "services/IVDListener.h"
#include "ui/TouchScreen.h"

namespace sk {

class GUI_SplashCrossPromotion;
class LoadingBar;
class MusicController;

class MainAssetLoader : public TouchScreen, public IVDListener {
  SK_COMPONENT(MainAssetLoader)
 public:
  // The splash modes of the cross-promotion manager.
  enum Modes { BothAds = 0, CrossPromotion = 1, Interstitial = 2, None = 3 };
  // The templates brought in, and when.
  static constexpr const char* kObjects = "PrefabsObjects";
  static constexpr const char* kMusic = "MusicSource";
  static constexpr const char* kPlayerCars = "PrefabsPlayerCars";
  static constexpr const char* kTrafficCars = "PrefabsIAcars";
  static constexpr const char* kRoads = "PrefabsRoads";
  static constexpr const char* kCatalogue = "PrefabsList";
  static constexpr int kLoadedStep = 8;
  static constexpr float kSteps = 6;  // the bar is full after this many frames
  static constexpr float kMenuDelay = 1;  // seconds between leaving the splash and the garage

  Handle<LoadingBar> bar;
  Handle<GameObject> textAfterAd;
  Handle<GameObject> _guiCrosspromotion;
  Handle<GameObject> _buttonContinue;
  Handle<GameObject> _progress;
  Handle<GameObject> _fade;
  Handle<GameObject> _textPostInterstitial;
  bool _adOpened = false;
  int _modeCrossPromotion = None;
  bool _buttonEnabled = false;
  Handle<MusicController> music;
  bool _loaded = false;
  bool _adsRemoved = false;
  int state = 0;

  MainAssetLoader();
  static void describe(Fields<MainAssetLoader>& f);
  void start() override;
  void update() override;
  void onDestroy() override;
  void onApplicationPause(bool paused) override;

  bool AdOpened() const { return _adOpened; }
  void setAdOpened(bool v) { _adOpened = v; }
  void Continue();
  void CloseSplashCrossPromotion();
  void onAdLoadClosed() override;

  // One loading step: what frame `step` brings in.
  void loadStep(int step);

 protected:
  void onBack() override;
  bool focusable(const GameObject& button) const override;

 private:
  GUI_SplashCrossPromotion* splash() const;
  bool splashShowing() const;
  bool infoPanelOpen() const;
  void closeInfoPanel();
  void chooseSplashMode();
  void askForInterstitial();
  Routine waitForLoading();
  Routine loadMainMenu();
  GameObject* keep(const char* templateName);
  void bringIn(const char* templateName);
  std::function<void()> _callbackInit;
  bool continued_ = false;       // Continue ran
  bool askedForAd_ = false;      // the interstitial after loading was asked for
  bool menuStarted_ = false;     // loadMainMenu is on its way
  bool listening_ = false;
  int failuresAtContinue_ = 0;   // scene loads that had failed when Continue ran
};

}  // namespace sk
