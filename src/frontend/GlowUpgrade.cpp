/*
 * Pulses the glow sprites by writing their alpha each frame from one sine wave, after start() has
 * given them the first sprite's colour.
 */
#include "frontend/GlowUpgrade.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace sk {

SK_REGISTER_COMPONENT(GlowUpgrade)

void GlowUpgrade::describe(Fields<GlowUpgrade>& f) { f.field("_glows", &GlowUpgrade::_glows); }

void GlowUpgrade::start() {
  started_ = engine().time().time;
  SpriteRenderer* first = _glows.empty() ? nullptr : _glows[0].get();
  if (!first) return;
  _originColor = first->color;
  _originColor.a = 1;
  for (auto& g : _glows)
    if (SpriteRenderer* s = g.get()) s->color = _originColor;
}

void GlowUpgrade::update() {
  // One full pulse takes 2π/3, about 2.1 seconds.
  alpha = float(std::sin(3 * (engine().time().time - started_)));
  float offset = 0;
  for (auto& g : _glows) {
    if (SpriteRenderer* s = g.get()) s->color.a = alpha + offset;
    // Grows past a missing sprite too, so the others keep their offsets. At a sine of -0.5 the
    // first three get -0.5, 0 and 0.5.
    offset += 0.5f;
  }
}

}  // namespace sk
