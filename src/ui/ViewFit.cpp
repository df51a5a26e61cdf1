#include "ui/ViewFit.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/render/Camera.h"

namespace sk {

SK_REGISTER_COMPONENT(FitViewport)
SK_REGISTER_COMPONENT(FitViewPort)
SK_REGISTER_COMPONENT(FixResolution)

Camera* FitViewport::target() const { return Camera::main(engine()); }
Camera* FitViewPort::target() const { return gameObject().getComponent<Camera>(); }
Camera* FixResolution::target() const { return gameObject().getComponent<Camera>(); }

float ViewFit::viewFactor(int scaleMode, float v, float a) {
  if (v <= 0 || a <= 0) return 1;
  if (scaleMode == 1 || (scaleMode == 2 && a < v)) return v / a;
  return 1;
}

void ViewFit::fit(Camera& c, float authored, int scaleMode, float v, float a, bool perspective) {
  if (scaleMode == 0) {
    c.fixedAspect = v;
    return;
  }
  float k = viewFactor(scaleMode, v, a);
  if (c.orthographic) {
    c.orthographicSize = authored * k;
  } else if (perspective) {
    // The view's height grows by k: the tangent of half the angle does, so even a tall phone
    // keeps a sane field of view (multiplying the angle itself would pass 180 degrees).
    float half = std::atan(std::tan(authored * kDeg2Rad * 0.5f) * k);
    c.fieldOfView = std::min(170.f, 2 * half / kDeg2Rad);
  }
}

void ViewFit::start() { lateUpdate(); }

void ViewFit::lateUpdate() {
  Camera* c = target();
  if (!c) return;
  const Input& in = engine().input();
  float a = in.screenHeight() > 0 ? in.screenWidth() / in.screenHeight() : 0;
  if (c != fitted_.get()) {
    fitted_ = c;
    authored_ = c->orthographic ? c->orthographicSize : c->fieldOfView;
    aspect_ = 0;
  }
  if (a == aspect_) return;  // nothing changed since the last fit
  aspect_ = a;
  fit(*c, authored_, scaleMode, virtualAspectRatio, a, fitsPerspective());
}

}  // namespace sk
