// A screen with promotion bubbles for the tests: the "GUI Camera" at z -10 (10 units tall), the
// plugin bridge, the cross-promotion list with the shipped feed's pictures, and the template
// "crosspromotion/CrossPromotion"; touches are fed frame by frame.
#pragma once
#include "ServicesKit.h"
#include "platform/render/Camera.h"
#include "services/BubbleController.h"
#include "services/CrossPromotionController.h"
#include "services/CrossPromotionManager.h"
#include "services/VdAds.h"

namespace sk::test {

// Builds the scene that the bubble tests run in and drives it one frame at a time. The
// BubbleScreen constructor creates the plugin bridge, then the manager and its list, then the
// camera; the controller comes only with place(), so a test can change settings in between.
// Positions of bubbles go through the camera to screen points, which touch() feeds to the engine's
// input before it steps a frame. The engine is held by reference and must outlive the screen.
inline const char* kShippedFeed =
    "3#market://details?id=com.vandrel.motosprint2#textures/crosspromotion/ms2.png"
    "#market://details?id=com.vandrel.bridgerun2#textures/crosspromotion/br2.png"
    "#market://details?id=com.vandrel.kartrally3#textures/crosspromotion/kr3.png";

inline Camera* makeGuiCamera(Engine& e) {
  GameObject* o = e.createObject("GUI Camera");
  o->transform().setPosition({0, 0, -10});
  auto* cam = o->addComponent<Camera>();
  cam->orthographic = true;
  // Half the view height: 5 units above and 5 below the centre make the 10 units.
  cam->orthographicSize = 5;
  cam->nearClip = 0.3f;
  cam->farClip = 20;
  cam->depth = 1;
  cam->clearFlags = "depth";
  cam->cullingMask = 1 << 5;
  return cam;
}

struct BubbleScreen {
  Engine& e;
  Camera* cam = nullptr;
  CrossPromotionManager* manager = nullptr;
  CrossPromotionController* cpc = nullptr;

  explicit BubbleScreen(Engine& engine, bool withFeed = true) : e(engine) {
    device::desktopVdAdsPlugin()->settings().crossPromotionFeed = "";
    e.createObject("VdAds")->addComponent<VdAds>();
    manager = e.createObject("CrossPromotionManager")->addComponent<CrossPromotionManager>();
    if (withFeed) manager->SetAds(kShippedFeed);
    cam = makeGuiCamera(e);
  }
  CrossPromotionController* place() {
    GameObject* o = e.instantiate(TemplateRef("crosspromotion/CrossPromotion"));
    // A template that cannot be instantiated gives null here, so callers check the result before
    // using it. A later place() replaces the pointer kept in cpc.
    cpc = o ? o->getComponent<CrossPromotionController>() : nullptr;
    return cpc;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Same order as in touch(): the input frame opens before the engine steps.
      e.input().beginFrame();
      e.frame(1.f / 60.f);
    }
  }
  Vec2 screenOf(Vec3 world) const {
    Vec3 s = cam->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  Vec2 screenOf(BubbleController* b) const { return screenOf(b->transform().position()); }
  void touch(TouchPhase phase, Vec2 at) {
    e.input().beginFrame();
    e.input().touchEvent(0, phase, at);
    e.frame(1.f / 60.f);
  }
  // Takes two frames, press and release at the same point, so a tap has no drag distance of its
  // own.
  void tap(Vec2 at) {
    touch(TouchPhase::Began, at);
    touch(TouchPhase::Ended, at);
  }
};

}  // namespace sk::test
