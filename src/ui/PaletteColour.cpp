/*
 * Applies one palette role to whichever of the three renderers the object has. awake() records the
 * original texture and colours once; update() polls the setting and calls apply() again when it
 * differs.
 */
#include "ui/PaletteColour.h"

#include "core/Configuration.h"
#include "core/Palette.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace sk {

SK_REGISTER_COMPONENT(PaletteColour)

void PaletteColour::awake() {
  // Taken before apply() can replace it, so leaving the safe palette can bring it back.
  if (auto* s = gameObject().getComponent<SpriteRenderer>()) designedTexture_ = s->texture;
  if (!Palette::of(engine()).entry(role)) log::warning("PaletteColour on " + gameObject().name + ": no palette role '" + role + "'");
  apply(Configuration::Instance().getColourBlindSafe());
}

void PaletteColour::update() {
  bool safe = Configuration::Instance().getColourBlindSafe();
  if (!applied_ || safe != safe_) apply(safe);
}

void PaletteColour::apply(bool safe) {
  // Set before the role lookup, so an unknown role is not tried again until the setting changes.
  applied_ = true;
  safe_ = safe;
  const PaletteEntry* e = Palette::of(engine()).entry(role);
  if (!e) return;
  const Color c = safe ? e->safe : e->designed;
  auto tint = [&](Color& to) { to = {c.r, c.g, c.b, to.a}; };
  if (auto* s = gameObject().getComponent<SpriteRenderer>()) {
    tint(s->color);
    s->texture = safe && !e->safeTexture.empty() ? e->safeTexture : designedTexture_;
  }
  if (auto* t = gameObject().getComponent<TextMesh>()) tint(t->color);
  if (auto* m = gameObject().getComponent<MeshRenderer>()) tint(m->material().color);
}

}  // namespace sk
