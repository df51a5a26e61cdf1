#include "frontend/MainAssetLoader.h"

#include "core/Configuration.h"
#include "core/Names.h"
#include "core/SceneRequest.h"
#include "frontend/LoadingBar.h"
#include "frontend/Main.h"
#include "frontend/MenuSupport.h"
#include "market/Store.h"
#include "motorcycle/MusicController.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "services/CrossPromotionManager.h"
#include "services/FadeEffect.h"
#include "services/GUI_SplashCrossPromotion.h"
#include "services/SpriteButtonClicked.h"
#include "services/VdAds.h"

namespace sk {

SK_REGISTER_COMPONENT(MainAssetLoader)

MainAssetLoader::MainAssetLoader() : TouchScreen(touch_variants::kPopupBuy) {}

void MainAssetLoader::describe(Fields<MainAssetLoader>& f) {
  describeScheme(f);
  f.field("bar", &MainAssetLoader::bar)
      .field("textAfterAd", &MainAssetLoader::textAfterAd)
      .field("_guiCrosspromotion", &MainAssetLoader::_guiCrosspromotion)
      .field("_buttonContinue", &MainAssetLoader::_buttonContinue)
      .field("_progress", &MainAssetLoader::_progress)
      .field("_fade", &MainAssetLoader::_fade)
      .field("_textPostInterstitial", &MainAssetLoader::_textPostInterstitial)
      .message("Continue", &MainAssetLoader::Continue)
      .message("CloseSplashCrossPromotion", &MainAssetLoader::CloseSplashCrossPromotion);
}

bool MainAssetLoader::splashShowing() const { return menu::showing(_guiCrosspromotion); }

GUI_SplashCrossPromotion* MainAssetLoader::splash() const {
  GameObject* o = _guiCrosspromotion.get();
  return o ? o->getComponent<GUI_SplashCrossPromotion>() : nullptr;
}

bool MainAssetLoader::infoPanelOpen() const {
  GUI_SplashCrossPromotion* s = splashShowing() ? splash() : nullptr;
  GameObject* panel = s ? s->_panelInfo.get() : nullptr;
  return panel && panel->activeInHierarchy();
}

void MainAssetLoader::closeInfoPanel() {
  if (GUI_SplashCrossPromotion* s = splash()) s->CloseInfoPanel();
}

bool MainAssetLoader::focusable(const GameObject& button) const {
  // The splash's game pictures take the keys' focus too: Confirm opens a game as a tap would.
  return TouchScreen::focusable(button) || button.getComponent<SpriteButtonClicked>() != nullptr;
}

void MainAssetLoader::start() {
  Engine& e = engine();
  // 1.
  _loaded = false;
  // 2. Ads removed: the store's ticket wins and is written down; a stored non-zero reads as 1.
  Market::Store* store = Market::Store::Instance();
  Market::TicketPtr removeAds = store ? store->FindTicket("removeads") : nullptr;
  if (removeAds && removeAds->Quantity() != 0) {
    _adsRemoved = true;
    e.prefs().setInt(Configuration::kRemoveAds, 1);
  } else {
    _adsRemoved = e.prefs().getInt(Configuration::kRemoveAds, 0) != 0;
    if (_adsRemoved) e.prefs().setInt(Configuration::kRemoveAds, 1);
  }
  // 3.-4.
  if (CrossPromotionManager* cp = CrossPromotionManager::Instance()) cp->deactivateBubbleCP = _adsRemoved;
  menu::show(textAfterAd, !_adsRemoved);
  // 5.
  chooseSplashMode();
  // 6.
  state = 0;
  if (VdAds* ads = VdAds::Instance()) {
    ads->AddListener(this);
    listening_ = true;
    ads->SetBannerPosition(0);
  }
  // Its own Continue button, and the splash's.
  onLeavingButton("btn_continue", [this] { Continue(); }, true);
  onLeavingButton("Continue", [this] { Continue(); }, true);
  startRoutine(waitForLoading());
}

void MainAssetLoader::chooseSplashMode() {
  // The cross-promotion manager decides; without one there is no splash and no interstitial.
  CrossPromotionManager* cp = CrossPromotionManager::Instance();
  _modeCrossPromotion = cp ? int(cp->CrossPromotionSplashMode(_adsRemoved)) : None;
  VdAds* ads = VdAds::Instance();
  auto continueButton = [ads] { return ads && ads->GetIntProperty("splash_crosspromotion_btn_continue", 0) != 0; };
  auto initSplash = [this] {
    Handle<MainAssetLoader> self(this);
    if (GUI_SplashCrossPromotion* s = splash())
      s->Initialize([self] {
        if (MainAssetLoader* m = self.get()) m->_adOpened = true;
      });
  };
  switch (_modeCrossPromotion) {
    case BothAds:
      _buttonEnabled = continueButton();
      initSplash();
      _callbackInit = [this] { askForInterstitial(); };
      break;
    case CrossPromotion:
      menu::show(textAfterAd, false);
      _buttonEnabled = continueButton();
      initSplash();
      _callbackInit = [this] { startRoutine(loadMainMenu()); };
      break;
    case Interstitial:
      menu::show(_guiCrosspromotion, false);
      _callbackInit = [this] { askForInterstitial(); };
      break;
    default:
      _modeCrossPromotion = None;
      menu::show(textAfterAd, false);
      menu::show(_guiCrosspromotion, false);
      _callbackInit = [this] { startRoutine(loadMainMenu()); };
      break;
  }
}

void MainAssetLoader::askForInterstitial() {
  askedForAd_ = true;
  if (VdAds* ads = VdAds::Instance()) ads->OnLoaded();
  else onAdLoadClosed();  // no ad bridge: nothing to wait for
}

GameObject* MainAssetLoader::keep(const char* templateName) {
  // Kept under Main, by the template's name, so it lives for the whole process.
  Main* main = Main::Instance();
  GameObject* o = engine().instantiate(TemplateRef{templateName}, main ? &main->transform() : nullptr);
  if (!o) return nullptr;
  o->name = templateName;
  if (!main) engine().dontDestroyOnLoad(o);
  return o;
}

void MainAssetLoader::bringIn(const char* templateName) {
  // Made only to read its parts once; it goes at the end of the frame.
  if (GameObject* o = engine().instantiate(TemplateRef{templateName})) engine().destroy(o);
}

void MainAssetLoader::loadStep(int step) {
  switch (step) {
    case 1:
      bringIn(kObjects);
      if (GameObject* m = keep(kMusic)) music = m->getComponent<MusicController>();
      if (!music) music = MusicController::Instance();
      break;
    case 2: bringIn(kPlayerCars); break;
    case 3: bringIn(kTrafficCars); break;
    case 4: bringIn(kRoads); break;
    case 5: keep(kCatalogue); break;
    case kLoadedStep: _loaded = true; break;
    default: break;
  }
}

void MainAssetLoader::update() {
  // The garage could not be opened: the screen stays, and Continue (the back key, the button)
  // may try again.
  if (continued_ && engine().sceneLoadFailures() != failuresAtContinue_ && !scenes::pending(engine())) {
    continued_ = menuStarted_ = false;
    if (_buttonEnabled) menu::show(_buttonContinue, true);
  }
  loadStep(state);
  // The back key after the step (TouchScreen's reading runs onBack), and the Continue button.
  readTouches();
  ++state;
  if (LoadingBar* b = bar.get()) b->updateProgress(float(state) / kSteps);
}

void MainAssetLoader::onBack() {
  if (infoPanelOpen()) closeInfoPanel();
  else if (splashShowing()) CloseSplashCrossPromotion();
  else if (_loaded) Continue();
}

Routine MainAssetLoader::waitForLoading() {
  while (!_loaded) co_await nextFrame();
  if (splashShowing() && _buttonEnabled) {
    menu::show(_progress, false);
    menu::show(_buttonContinue, true);
    co_return;  // the player leaves with the button
  }
  Continue();
}

void MainAssetLoader::Continue() {
  if (continued_) return;  // once, however often the button, the back key or the splash ask
  continued_ = true;
  failuresAtContinue_ = engine().sceneLoadFailures();
  if (splashShowing()) menu::show(_guiCrosspromotion, false);
  if (_buttonEnabled) menu::show(_buttonContinue, false);
  if (_callbackInit) _callbackInit();
}

void MainAssetLoader::CloseSplashCrossPromotion() {
  if (splashShowing()) menu::show(_guiCrosspromotion, false);
  if (_loaded) Continue();
}

void MainAssetLoader::onApplicationPause(bool paused) {
  // Back from a promoted game's store page: leave the splash (and go on when loaded).
  if (paused || !_adOpened) return;
  CloseSplashCrossPromotion();
  _adOpened = false;
}

void MainAssetLoader::onAdLoadClosed() {
  if (!askedForAd_) return;  // another screen's interstitial
  askedForAd_ = false;
  if (infoPanelOpen()) closeInfoPanel();
  menu::show(_progress, false);
  menu::show(textAfterAd, false);
  menu::show(_textPostInterstitial, true);
  FadeEffect* fade = _fade ? _fade->getComponent<FadeEffect>() : nullptr;
  if (!splashShowing() || !fade) {
    if (splashShowing()) CloseSplashCrossPromotion();
    startRoutine(loadMainMenu());
    return;
  }
  // To black, the splash goes, back from black, then the garage.
  Handle<MainAssetLoader> self(this);
  Handle<FadeEffect> f(fade);
  fade->FadeIn([self, f] {
    MainAssetLoader* m = self.get();
    if (!m) return;
    m->CloseSplashCrossPromotion();
    if (FadeEffect* out = f.get()) out->FadeOut();
    m->startRoutine(m->loadMainMenu());
  });
}

Routine MainAssetLoader::loadMainMenu() {
  if (menuStarted_) co_return;
  menuStarted_ = true;
  co_await waitSeconds(kMenuDelay);
  if (MusicController* m = music.get()) m->setMenuMusic();
  if (!scenes::request(engine(), Configuration::Instance().GetSceneWorkShopString())) menuStarted_ = false;
}

void MainAssetLoader::onDestroy() {
  TouchScreen::onDestroy();
  if (listening_)
    if (VdAds* ads = VdAds::Instance()) ads->RemoveListener(this);
  listening_ = false;
}

}  // namespace sk
