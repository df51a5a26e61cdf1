// Cameras fitted to the screen's aspect ratio, for art made at `virtualAspectRatio` (width over
// height). `scaleMode` 0 stretches the picture to that ratio; 1 scales the view by v / a (a
// screen narrower than the art sees more above and below, a wider one less), keeping what is
// seen across; 2 does so only on a screen narrower than the art. Three components differ only in
// the camera they fit: FitViewport the main camera, FitViewPort and FixResolution their own
// (FixResolution leaves perspective cameras alone). They fit at their first frame and again
// whenever the window changes shape.
#pragma once
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class Camera;

class ViewFit : public Component {
 public:
  float virtualAspectRatio = 16.f / 9.f;
  int scaleMode = 2;

  template <class T>
  static void describeFit(Fields<T>& f) {
    f.field("virtualAspectRatio", &T::virtualAspectRatio).field("scaleMode", &T::scaleMode);
  }
  void start() override;
  void lateUpdate() override;

  // The factor the view is scaled by for a screen of aspect a (1: left alone).
  static float viewFactor(int scaleMode, float virtualAspect, float screenAspect);
  // Fits `c`, whose view was `size` (orthographic size or field of view) as authored.
  static void fit(Camera& c, float authored, int scaleMode, float virtualAspect, float screenAspect, bool perspective);

 protected:
  virtual Camera* target() const = 0;
  virtual bool fitsPerspective() const { return true; }

 private:
  Handle<Camera> fitted_;
  float authored_ = 0;
  float aspect_ = 0;
};

class FitViewport : public ViewFit {
  SK_COMPONENT(FitViewport)
 public:
  static void describe(Fields<FitViewport>& f) { describeFit(f); }

 protected:
  Camera* target() const override;
};

class FitViewPort : public ViewFit {
  SK_COMPONENT(FitViewPort)
 public:
  static void describe(Fields<FitViewPort>& f) { describeFit(f); }

 protected:
  Camera* target() const override;
};

class FixResolution : public ViewFit {
  SK_COMPONENT(FixResolution)
 public:
  static void describe(Fields<FixResolution>& f) { describeFit(f); }

 protected:
  Camera* target() const override;
  bool fitsPerspective() const override { return false; }
};

}  // namespace sk
