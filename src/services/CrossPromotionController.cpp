/*
 * Runs the life of the bubbles on one screen. start() finds the camera, fits the play area and
 * waits for the manager; each ad it delivers becomes a docked bubble in onNextAdReady(), which
 * glides in from beyond the corner. bubbleReleased() moves that bubble to the active list and asks
 * for the next ad, while a click, CloseBubble() or a background touch takes bubbles off again. The
 * active count is the shared switch: setActiveBubbleCount() fades the background and sets the
 * manager's bubble mode from it. Bubbles are held by handles, since they can be destroyed between
 * frames.
 */
#include "services/CrossPromotionController.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"
#include "services/AdBubbleUIController.h"
#include "services/BackgroundController.h"
#include "services/BubbleController.h"
#include "services/CrossPromotionManager.h"
#include "services/UnscaledPhysicsController.h"
#include "services/UnscaledPhysicsObject.h"
#include "services/VdAds.h"
#include "ui/NumberFormat.h"

namespace sk {

SK_REGISTER_COMPONENT(CrossPromotionController)

void CrossPromotionController::describe(Fields<CrossPromotionController>& f) {
  // The cast on GetNextAd picks the overload without arguments; the bare name would be ambiguous.
  f.field("is3D", &CrossPromotionController::is3D)
      .field("bubbleInitialScale", &CrossPromotionController::bubbleInitialScale)
      .field("bubbleFinalScale", &CrossPromotionController::bubbleFinalScale)
      .field("cameraName", &CrossPromotionController::cameraName)
      .field("dockPosition", &CrossPromotionController::dockPosition)
      .field("dockOffset", &CrossPromotionController::dockOffset)
      .field("resetAdList", &CrossPromotionController::resetAdList)
      .field("showPopup", &CrossPromotionController::showPopup)
      .field("resetOnEnable", &CrossPromotionController::resetOnEnable)
      .field("bubblePrefab", &CrossPromotionController::bubblePrefab)
      .field("bubblePrefab2D", &CrossPromotionController::bubblePrefab2D)
      .field("popUp", &CrossPromotionController::popUp)
      .field("background", &CrossPromotionController::background)
      .field("_infoPanel", &CrossPromotionController::_infoPanel)
      .field("backgroundAlpha", &CrossPromotionController::backgroundAlpha)
      .field("boundOffset", &CrossPromotionController::boundOffset)
      .field("CrossPromotionIconEventURLDefault", &CrossPromotionController::CrossPromotionIconEventURLDefault)
      .message("OnBackgroundTouch", &CrossPromotionController::OnBackgroundTouch)
      .message("OnBackgroundRelease", &CrossPromotionController::OnBackgroundRelease)
      .message("InfoPanelActive", &CrossPromotionController::InfoPanelActive)
      .message("CheckPopup", &CrossPromotionController::CheckPopup)
      .message("GetNextAd", static_cast<void (CrossPromotionController::*)()>(&CrossPromotionController::GetNextAd));
}

void CrossPromotionController::awake() {
  // One per screen: a second controller in the scene is a mistake of the scene; it goes.
  bool another = false;
  // Objects already being destroyed do not count, so of two controllers one stays instead of both
  // giving way to each other. Returning false ends the search at the first match.
  engine().visit([&](GameObject& o) {
    if (&o != &gameObject() && !o.destroying())
      if (o.getComponent<CrossPromotionController>()) another = true;
    return !another;
  });
  if (another) {
    log::warning("a second cross-promotion controller in the scene removed itself");
    engine().destroy(&gameObject());
  }
}

void CrossPromotionController::onEnable() {
  if (!resetAdList) return;
  if (auto* m = CrossPromotionManager::Instance()) m->RestartAdSequence();
}

void CrossPromotionController::start() {
  // awake() may have just given this object up; nothing should be built on it then.
  if (gameObject().destroying()) return;
  CrossPromotionManager* manager = CrossPromotionManager::Instance();
  if (manager && manager->deactivateBubbleCP) {
    gameObject().setActive(false);
    return;
  }
  // The camera called cameraName is preferred, and the first orthographic one stands in. Without
  // either, layout() and the scale below fall back to a half height of 5 and an aspect of 16:9.
  if (!_guiCamera) {
    if (GameObject* o = engine().find(cameraName)) _guiCamera = o->getComponent<Camera>();
    if (!_guiCamera)
      for (Camera* c : Camera::allCameras(engine()))
        if (c->orthographic) {
          _guiCamera = c;
          break;
        }
  }
  VdAds* ads = VdAds::Instance();
  CrossPromotionIconEventURL = ads ? ads->GetStringProperty("cross_promo_icon_event_url", CrossPromotionIconEventURLDefault)
                                   : CrossPromotionIconEventURLDefault;
  crossPromoMode = ads ? ads->GetIntProperty("cross_promo_mode", 0) : 0;
  _isDocking = false;
  Camera* cam = guiCamera();
  _aspect = cam ? cam->aspect() : 16.f / 9.f;
  setActiveBubbleCount(0);
  _bubbleCount = 0;
  _activeBubbles.clear();
  // Gives the controller a world scale of orthographicSize / 5 whatever its parent's scale: size
  // 10 under a parent of scale 2 gives a local scale of 1 and a world scale of 2. This comes
  // before layout(), which divides by the world scale.
  float s = cam ? cam->orthographicSize / 5.f : 1.f;
  Vec3 parentScale = transform().parent() ? transform().parent()->lossyScale() : Vec3::one();
  transform().setLocalScale({s / parentScale.x, s / parentScale.y, s / parentScale.z});
  if (resetAdList && manager) manager->RestartAdSequence();
  layout();
  startRoutine(waitForAds());
  UnscaledPhysicsController* physics = gameObject().getComponent<UnscaledPhysicsController>();
  if (!physics) physics = UnscaledPhysicsController::instance();
  if (physics) {
    physics->setCameraBounds(_cameraBounds);
    physics->Init();
  }
  if (auto* router = gameObject().getComponent<AdBubbleUIController>()) router->Init(*this, cam, is3D);
  // One less than the number downloaded, and 0 without a manager. With nothing downloaded it is
  // -1, which CheckPopup() treats like 0.
  _pendingAds = manager ? manager->AdsDownloaded() - 1 : 0;
  startRoutine(popupLoop());
  if (TextMesh* badge = popUp.get()) {
    Vec3 d = GetDockPosition();
    badge->transform().setPosition({d.x, d.y, transform().position().z - 1});
  }
  // Set last, so update() does not re-fit a screen that start() left early or has not finished.
  _started = true;
}

Camera* CrossPromotionController::guiCamera() const { return _guiCamera.get(); }

BackgroundController* CrossPromotionController::backgroundController() const {
  GameObject* b = background.get();
  return b ? b->getComponent<BackgroundController>() : nullptr;
}

void CrossPromotionController::update() {
  Camera* cam = guiCamera();
  if (!_started || !cam || std::fabs(cam->aspect() - _aspect) < 1e-4f) return;
  // The window changed shape: a docked bubble goes back to its corner and everything re-fits.
  _aspect = cam->aspect();
  // Must come first: the dock position used below is computed from the bounds that layout()
  // renews.
  layout();
  if (BubbleController* b = lastBubble(); b && b->docked())
    b->transform().setPosition(GetDockPosition() - GetDockOffset() * 0.35f);
  if (TextMesh* badge = popUp.get()) {
    Vec3 d = GetDockPosition();
    badge->transform().setPosition({d.x, d.y, transform().position().z - 1});
  }
  if (auto* physics = UnscaledPhysicsController::instance()) physics->setCameraBounds(_cameraBounds);
}

// Computes the play area from the camera's half height s and aspect r, then places the borders and
// the background. It is run again on each change of shape, so it reuses what it created before.
void CrossPromotionController::layout() {
  Camera* cam = guiCamera();
  float s = cam ? cam->orthographicSize : 5.f, r = cam ? cam->aspect() : 16.f / 9.f;
  float z = transform().position().z;
  Vec3 camPos = cam ? cam->transform().position() : Vec3{};
  // With s = 5, r = 2 and no offset, a is 12 and b is 5. The left box is centred at -24 and 24
  // wide, so its inner face is at -12, two units beyond the view's edge at -10; the top box's
  // inner face is at 5, right on the edge.
  float a = 1.2f * s * r, b = s - std::fabs(boundOffset);
  // boundOffset keeps a strip of twice its size free on one side. With s = 5 and an offset of 1,
  // the area is 4 up and down around -1, so it runs from -5 to 3 and leaves the top 2 units out. A
  // negative offset frees the bottom instead.
  Vec3 centre = transform().position() - Vec3{0, boundOffset, 0};
  // The bounds are centred on the camera, the borders on the controller, so the two agree only
  // while the controller stands at the camera's x and y.
  Vec3 areaCentre{camPos.x, camPos.y - boundOffset, z};
  _cameraBounds = {};
  _cameraBounds.encapsulate(areaCentre - Vec3{s * r, s - std::fabs(boundOffset), 0.5f});
  _cameraBounds.encapsulate(areaCentre + Vec3{s * r, s - std::fabs(boundOffset), 0.5f});

  // The four borders: boxes whose inner faces lie on the edges of the play area.
  Transform* holder = transform().find("Borders");
  if (!holder) {
    GameObject* o = engine().createObject("Borders", &transform());
    o->layer = gameObject().layer;
    holder = &o->transform();
  }
  const char* names[4] = {"Left", "Top", "Right", "Bottom"};
  const Vec3 offsets[4] = {{-2 * a, 0, 0}, {0, 2 * b, 0}, {2 * a, 0, 0}, {0, -2 * b, 0}};
  // Created once; later calls only move and resize the same four. A border destroyed in the
  // meantime is skipped below.
  if (_borders.size() != 4) {
    _borders.clear();
    for (int i = 0; i < 4; ++i) {
      GameObject* o = engine().createObject(names[i], holder);
      o->layer = gameObject().layer;
      if (is3D) o->addComponent<BoxCollider>()->isTrigger = true;
      else o->addComponent<BoxCollider2D>();
      o->addComponent<UnscaledPhysicsObject>()->is3D = is3D;
      _borders.emplace_back(o);
    }
  }
  Vec3 ws = transform().lossyScale();
  for (int i = 0; i < 4; ++i) {
    GameObject* o = _borders[size_t(i)].get();
    if (!o) continue;
    o->transform().setPosition(centre + offsets[i]);
    // Sized in world units whatever the controller's scale.
    if (auto* c = o->getComponent<BoxCollider2D>()) c->size = {2 * a / ws.x, 2 * b / ws.y};
    if (auto* c = o->getComponent<BoxCollider>()) {
      c->size = {2 * a / ws.x, 2 * b / ws.y, 1};
      c->shapeChanged();
    }
  }
  // The lower limit on the scale avoids a division by zero.
  if (GameObject* bg = background.get()) bg->transform().setLocalScale({2 * s * r, s / std::max(1e-6f, ws.y), 1});
}

// Points from the play area outwards through the dock, as long as the controller's world scale,
// with dockOffset added unscaled. The table follows the order of DockPosition, and a value outside
// it counts as TopRight.
Vec3 CrossPromotionController::GetDockOffset() const {
  static const Vec3 dirs[8] = {{-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}};
  int i = int(dockPosition);
  Vec3 d = (i >= 0 && i < 8 ? dirs[i] : dirs[2]).normalized();
  return d * transform().lossyScale().y + dockOffset;
}

// Takes the corner or edge middle of the bounds and steps back inwards by half the dock offset.
// For TopRight at (10, 5), scale 1 and no dockOffset, the step is about 0.35 on each axis, giving
// (9.65, 4.65). Because the offset is subtracted, a positive dockOffset moves the dock the
// negative way.
Vec3 CrossPromotionController::GetDockPosition() const {
  const Bounds& b = _cameraBounds;
  float x = b.max.x, y = b.max.y;  // TopRight, and any unknown value
  switch (dockPosition) {
    case DockPosition::TopLeft: x = b.min.x; y = b.max.y; break;
    case DockPosition::TopCenter: x = b.center().x; y = b.max.y; break;
    case DockPosition::MiddleLeft: x = b.min.x; y = b.center().y; break;
    case DockPosition::MiddleRight: x = b.max.x; y = b.center().y; break;
    case DockPosition::BottomLeft: x = b.min.x; y = b.min.y; break;
    case DockPosition::BottomCenter: x = b.center().x; y = b.min.y; break;
    case DockPosition::BottomRight: x = b.max.x; y = b.min.y; break;
    default: break;
  }
  return Vec3{x, y, transform().position().z} - GetDockOffset() * 0.5f;
}

// Looks the manager up anew each frame, as it may appear only after this screen has started.
Routine CrossPromotionController::waitForAds() {
  while (true) {
    CrossPromotionManager* m = CrossPromotionManager::Instance();
    if (m && m->IsInitialized()) break;
    co_await nextFrame();
  }
  GetNextAd();
}

void CrossPromotionController::GetNextAd() {
  CrossPromotionManager* m = CrossPromotionManager::Instance();
  if (!m) return;
  // The answer may come after the screen is gone; the handle then yields null and the ad is
  // dropped.
  Handle<CrossPromotionController> self(this);
  m->GetNextAd([self](std::shared_ptr<CrossPromotionAd> ad) {
    if (CrossPromotionController* me = self.get()) me->onNextAdReady(std::move(ad));
  }, this);
}

void CrossPromotionController::GetNextAd(float seconds) { startRoutine(nextAdAfter(seconds)); }

Routine CrossPromotionController::nextAdAfter(float seconds) {
  co_await waitRealSeconds(seconds);
  GetNextAd();
}

BubbleController* CrossPromotionController::lastBubble() const { return _lastBubble.get(); }

std::vector<BubbleController*> CrossPromotionController::activeBubbles() const {
  std::vector<BubbleController*> out;
  for (auto& h : _activeBubbles)
    if (h) out.push_back(h.get());
  return out;
}

void CrossPromotionController::onNextAdReady(std::shared_ptr<CrossPromotionAd> ad) {
  // An ad that arrives while a bubble is still gliding in is dropped, not queued.
  if (_isDocking || !ad) return;
  if (BubbleController* prev = lastBubble(); prev && prev->docked()) prev->setDocked(false);
  const TemplateRef& t = is3D ? bubblePrefab : bubblePrefab2D;
  Vec3 offset = GetDockOffset();
  // Two offsets out from a dock that lies half an offset inside puts the new bubble one and a half
  // offsets beyond the corner, from where it glides in.
  GameObject* o = engine().instantiate(t, GetDockPosition() + offset * 2.f, Quat{}, &transform());
  if (!o) return;
  o->transform().setLocalScale(Vec3::one() * bubbleInitialScale);
  // The layer belongs to each object separately, so the whole tree below the bubble is walked to
  // put it on the controller's layer.
  std::vector<GameObject*> stack{o};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->layer = gameObject().layer;
    for (Transform* c : g->transform().children()) stack.push_back(&c->gameObject());
  }
  BubbleController* b = o->getComponent<BubbleController>();
  if (!b) {
    log::warning("the bubble template has no BubbleController");
    engine().destroy(o);
    return;
  }
  b->setController(this);
  b->imageFileName = crosspromotion::imageFileName(ad->imageUrl());
  b->destinationPackage = crosspromotion::destinationPackage(ad->url(), ad->imageUrl());
  b->setAdSprite(ad->sprite());
  b->setUrl(ad->url());
  // Set before the glide starts: it keeps contacts off on the way in, and glide() makes its last
  // step only for a docked bubble.
  b->setDocked(true);
  b->setRotate(false);
  b->finalScale = bubbleFinalScale;
  // Mode 1 shows the outside ring and enlarges it with the collider, mode 2 hides it, and other
  // modes show it at the template's size.
  if (crossPromoMode == 1) {
    b->SetOutsideBubbleActive(true);
    b->SetOutsideBubbleSize(1.51f);
  } else if (crossPromoMode == 2) {
    b->SetOutsideBubbleActive(false);
  } else {
    b->SetOutsideBubbleActive(true);
  }
  b->setState(0);
  startRoutine(glide(b, GetDockPosition() - offset * 0.35f, 1.f));
  _lastBubble = b;
}

// Moves the bubble in its parent's space, so start and target follow the controller if that moves
// or is rescaled. Each way out must clear _isDocking, or onNextAdReady() would refuse every later
// ad.
Routine CrossPromotionController::glide(Handle<BubbleController> bubble, Vec3 to, float seconds) {
  _isDocking = true;
  BubbleController* b = bubble.get();
  if (!b) {
    _isDocking = false;
    co_return;
  }
  Transform* parent = b->transform().parent();
  Vec3 from = b->transform().localPosition();
  Vec3 target = parent ? parent->inverseTransformPoint(to) : to;
  float t = 0;
  while (t < seconds) {
    if (BubbleController* g = bubble.get()) g->transform().setLocalPosition(lerp(from, target, t / seconds));
    else break;
    co_await nextFrame();
    t += engine().time().unscaledDeltaTime;
  }
  // The loop stops short of the target, so the bubble is set on it here, unless it was undocked
  // during the glide.
  if (BubbleController* g = bubble.get(); g && g->docked()) g->transform().setLocalPosition(target);
  _isDocking = false;
}

// Each change of the count must come through here, so that background and manager follow. The
// isActive checks keep a second release or a repeated 0 from starting a fade again.
void CrossPromotionController::setActiveBubbleCount(int n) {
  _activeBubbleCount = n;
  BackgroundController* bg = backgroundController();
  CrossPromotionManager* m = CrossPromotionManager::Instance();
  if (n <= 0) {
    if (bg && bg->isActive) bg->FadeOut(1.f);
    if (m) m->isInBubbleMode = false;
  } else {
    if (bg) {
      // Enabled on each call with bubbles out, as switchBackgroundColliderOff() may have turned it
      // off; the count reaching 0 does not itself disable it.
      bg->setColliderEnabled(true);
      if (!bg->isActive) bg->FadeIn(1.f, backgroundAlpha);
    }
    if (m) m->isInBubbleMode = true;
  }
}

void CrossPromotionController::bubbleReleased(BubbleController& b) {
  // Counts releases and is not lowered when bubbles go, unlike the active count.
  ++_bubbleCount;
  _activeBubbles.emplace_back(&b);
  setActiveBubbleCount(_activeBubbleCount + 1);
  GetNextAd(1.f);
  _pendingAds = std::max(0, _pendingAds - 1);
  CheckPopup();
}

void CrossPromotionController::bubbleClicked(BubbleController& b) {
  if (b.docked()) return;
  std::string url = b.url();
  // Address and handle are passed as parameters, which a coroutine copies into its own frame.
  // Captures would live in the temporary lambda, which is gone before the first wait is over. With
  // its own copy of the address, the store opens even if the bubble has vanished.
  Handle<BubbleController> h(&b);
  // The store page opens, and the bubble goes, once the burst has played.
  startRoutine([](Handle<BubbleController> bubble, std::string address) -> Routine {
    co_await waitRealSeconds(1.0);
    device::urlOpener().open(address);
    if (BubbleController* x = bubble.get()) x->engine().destroy(&x->gameObject());
  }(h, url));
  b.setState(2);
  // Makes FadeDestroy() do nothing, so the burst can play out until the routine above destroys the
  // bubble.
  b.popped = true;
  SendBubbleClicked(b);
  // Also clears out handles whose bubbles no longer exist.
  std::erase_if(_activeBubbles, [&](const Handle<BubbleController>& x) { return !x || x.get() == &b; });
  setActiveBubbleCount(_activeBubbleCount - 1);
  if (_activeBubbles.empty()) OnBackgroundRelease();
}

void CrossPromotionController::SendBubbleClicked(BubbleController& b) {
  CrossPromotionManager* m = CrossPromotionManager::Instance();
  if (!m) return;
  // A short-lived ad for the report only; it carries the picture's file name where an ad normally
  // holds the full picture address.
  CrossPromotionAd ad(b.url(), b.imageFileName);
  m->SendClickReport(ad, CrossPromotionIconEventURL, crossPromoMode);
}

bool CrossPromotionController::infoPanelShowing() const {
  GameObject* p = _infoPanel.get();
  return p && p->activeSelf();
}

void CrossPromotionController::InfoPanelActive(bool show) {
  if (GameObject* p = _infoPanel.get()) p->setActive(show);
}

// An open information panel takes the touch for itself; only the next one sends the bubbles away.
// Each fading bubble lowers the count by one, so with three out the third brings it to 0 and fades
// the background.
void CrossPromotionController::OnBackgroundTouch() {
  if (infoPanelShowing()) {
    InfoPanelActive(false);
    return;
  }
  for (auto& h : _activeBubbles)
    if (BubbleController* b = h.get(); b && !b->popped) {
      b->FadeDestroy(1.f);
      setActiveBubbleCount(_activeBubbleCount - 1);
    }
  _activeBubbles.clear();
}

void CrossPromotionController::OnBackgroundRelease() { startRoutine(switchBackgroundColliderOff()); }

// Waits one frame and then looks again, so a background that is active by then, as after a new
// release, keeps its collider.
Routine CrossPromotionController::switchBackgroundColliderOff() {
  co_await nextFrame();
  if (BackgroundController* bg = backgroundController(); bg && !bg->isActive) bg->setColliderEnabled(false);
}

// Meant for a released bubble: the count drops by one even if the bubble was not in the list.
void CrossPromotionController::CloseBubble(BubbleController& b) {
  std::erase_if(_activeBubbles, [&](const Handle<BubbleController>& x) { return !x || x.get() == &b; });
  b.FadeDestroy(1.f);
  setActiveBubbleCount(_activeBubbleCount - 1);
}

// Shows how many ads are still pending. Once none is left the badge is hidden for good, since
// nothing sets _badgeOff back.
void CrossPromotionController::CheckPopup() {
  if (!showPopup || _badgeOff) return;
  TextMesh* badge = popUp.get();
  if (!badge) return;
  if (_pendingAds >= 1) {
    badge->text = formatNumber(double(_pendingAds), 0);
  } else {
    badge->gameObject().setActive(false);
    _badgeOff = true;
  }
}

// The first check comes after two seconds, so until then the badge keeps the text it was placed
// with unless a release updates it sooner.
Routine CrossPromotionController::popupLoop() {
  while (true) {
    co_await waitRealSeconds(2.0);
    CheckPopup();
  }
}

}  // namespace sk
