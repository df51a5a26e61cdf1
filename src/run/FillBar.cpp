/*
 * Derived bars choose the renderer, and the fill is read from and written to its material; without
 * a renderer, reading gives 0 and writing does nothing.
 */
#include "run/FillBar.h"

#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"

namespace sk {

MeshRenderer* FillBar::ownOr(const Handle<MeshRenderer>& h) const {
  if (MeshRenderer* r = h.get()) return r;
  return gameObject().getComponentInChildren<MeshRenderer>(true);
}

float FillBar::health() const {
  MeshRenderer* r = renderer();
  return r ? r->material().getFloat(kProperty, 0) : 0.f;
}

void FillBar::setHealth(float v) {
  if (MeshRenderer* r = renderer()) r->material().setFloat(kProperty, clamp01(v));
}

}  // namespace sk
