// The promotion bubbles of one screen: a bubble docked at a screen corner showing the next
// promoted game; touched, it floats free over a dimmed background, bounces off the borders and
// the other bubbles, and a second touch bursts it, reports the click and opens the game's store
// page. A new docked bubble comes one second after each release. Runs on real time, so it
// works while the game's time scale is 0. A screen places the template "CrossPromotion" (it
// carries the controller, the unscaled physics, the touch router, the background, the badge
// and the information panel).
//
// It belongs to its screen: it is destroyed with it, and a second controller in the same scene
// destroys itself, so controllers never pile up across scene loads.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"
#include "platform/render/Mesh.h"  // Bounds

namespace sk {

class AdBubbleUIController;
class BackgroundController;
class BubbleController;
class Camera;
class CrossPromotionAd;
class TextMesh;
class UnscaledPhysicsController;

class CrossPromotionController : public Component {
  SK_COMPONENT(CrossPromotionController)
 public:
  enum class DockPosition { TopLeft = 0, TopCenter = 1, TopRight = 2, MiddleLeft = 3, MiddleRight = 4, BottomLeft = 5,
                            BottomCenter = 6, BottomRight = 7 };

  bool is3D = true;
  float bubbleInitialScale = 1;
  float bubbleFinalScale = 1.5f;
  std::string cameraName = "GUI Camera";
  DockPosition dockPosition = DockPosition::TopRight;
  Vec3 dockOffset;
  bool resetAdList = true;
  bool showPopup = true;
  bool resetOnEnable = true;
  TemplateRef bubblePrefab;
  TemplateRef bubblePrefab2D;
  Handle<TextMesh> popUp;
  Handle<GameObject> background;
  Handle<GameObject> _infoPanel;
  float backgroundAlpha = 0.6f;
  float boundOffset = 0;
  // Where clicks are reported when the remote configuration names no endpoint (empty: logged).
  std::string CrossPromotionIconEventURLDefault;

  std::string CrossPromotionIconEventURL;
  int crossPromoMode = 1;
  static constexpr const char* OnClickMessageUrlFormat =
      "{0}?originpkg={1}&destpkg={2}&icon={3}&crossmode={4}&lang={5}&exp={6}";

  static void describe(Fields<CrossPromotionController>& f);
  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;

  void InfoPanelActive(bool show);
  bool infoPanelShowing() const;
  void OnBackgroundTouch();
  void OnBackgroundRelease();
  void CloseBubble(BubbleController& bubble);
  void GetNextAd();
  void GetNextAd(float seconds);
  void CheckPopup();
  void SendBubbleClicked(BubbleController& bubble);
  Vec3 GetDockPosition() const;
  Vec3 GetDockOffset() const;
  void onNextAdReady(std::shared_ptr<CrossPromotionAd> ad);

  // What the bubbles tell their controller.
  void bubbleReleased(BubbleController& bubble);
  void bubbleClicked(BubbleController& bubble);

  int activeBubbleCount() const { return _activeBubbleCount; }
  void setActiveBubbleCount(int n);
  int bubbleCount() const { return _bubbleCount; }
  int pendingAds() const { return _pendingAds; }
  bool docking() const { return _isDocking; }
  BubbleController* lastBubble() const;
  std::vector<BubbleController*> activeBubbles() const;
  const Bounds& cameraBounds() const { return _cameraBounds; }
  Camera* guiCamera() const;
  BackgroundController* backgroundController() const;

 private:
  void layout();
  Routine waitForAds();
  Routine popupLoop();
  Routine glide(Handle<BubbleController> bubble, Vec3 to, float seconds);
  Routine nextAdAfter(float seconds);
  Routine switchBackgroundColliderOff();
  Handle<Camera> _guiCamera;
  float _aspect = 0;
  std::vector<Handle<GameObject>> _borders;
  bool _isDocking = false;
  Handle<BubbleController> _lastBubble;
  std::vector<Handle<BubbleController>> _activeBubbles;
  Bounds _cameraBounds;
  int _activeBubbleCount = 0;
  int _bubbleCount = 0;
  int _pendingAds = 0;
  bool _started = false;
  bool _badgeOff = false;
};

}  // namespace sk
