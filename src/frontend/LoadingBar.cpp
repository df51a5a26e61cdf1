/*
 * Turns a progress figure into the bar's width, the glow's place and the percentage text. Callers
 * push values through updateProgress, which resizes the body first and then has placeGlow read
 * that new scale. Once the progress reaches 1 it sets `animate`, and from then on update() runs
 * the closing glow from frame time alone.
 */
#include "frontend/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Report.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace sk {

SK_REGISTER_COMPONENT(LoadingBar)

void LoadingBar::describe(Fields<LoadingBar>& f) {
  f.field("bodyBar", &LoadingBar::bodyBar)
      .field("minimalGlow", &LoadingBar::minimalGlow)
      .field("tailBar", &LoadingBar::tailBar)
      .field("totalGlow", &LoadingBar::totalGlow)
      .field("percentTextDisplay", &LoadingBar::percentTextDisplay)
      .field("bodyBarTargetScale", &LoadingBar::bodyBarTargetScale)
      .message("updateProgress", &LoadingBar::updateProgress);
}

std::string LoadingBar::progressText(float progress) {
  // Written as a negated comparison because a NaN fails every ordering test, so it lands on 0 with
  // the negatives.
  if (!(progress > 0)) progress = 0;  // also a NaN
  progress = std::min(progress, 1.f);
  if (progress >= 1) return "100 %";
  // Rounds to nearest: 1/6 gives "17 %", and 0.996 already reads "100 %".
  return std::to_string(int(std::lround(progress * 100))) + " %";
}

void LoadingBar::cache() {
  if (GameObject* o = bodyBar.get()) imgBodyBar = o->getComponentInChildren<SpriteRenderer>(true);
  if (GameObject* o = minimalGlow.get()) imgMinimalGlow = o->getComponentInChildren<SpriteRenderer>(true);
  if (GameObject* o = totalGlow.get()) imgTotalGlow = o->getComponentInChildren<SpriteRenderer>(true);
}

void LoadingBar::placeGlow() {
  GameObject* body = bodyBar.get();
  GameObject* glow = minimalGlow.get();
  SpriteRenderer* img = imgBodyBar.get();
  if (!body || !glow || !img) return;
  // The body's picture grows to the right from its left edge; the glow sits at its right end.
  float width = img->size.x * body->transform().localScale().x;
  // Only x follows the body: a picture 4 wide at scale 0.5 puts the glow 2 to the right of the
  // body's x.
  Vec3 at = glow->transform().localPosition();
  glow->transform().setLocalPosition({body->transform().localPosition().x + width, at.y, at.z});
}

void LoadingBar::start() {
  cache();
  if (SpriteRenderer* g = imgTotalGlow.get()) g->color.a = 0;
  if (GameObject* body = bodyBar.get()) {
    Vec3 s = body->transform().localScale();
    body->transform().setLocalScale({0.001f, s.y, s.z});
  }
  placeGlow();
  animate = false;
  started_ = true;
}

void LoadingBar::updateProgress(float progress) {
  // A caller may get here before start() has run; placeGlow needs the renderer cached there.
  if (!started_) start();
  if (!(progress > 0)) progress = 0;
  progress = std::min(progress, 1.f);
  std::string text = progressText(progress);
  if (TextMesh* t = percentTextDisplay.get()) t->text = text;
  // Reports only a changed text, so repeated calls with a full bar add nothing.
  if (text != shown_) {
    shown_ = text;
    report::append(engine(), "loading_progress", text);
  }
  if (progress >= 1) {
    if (GameObject* tail = tailBar.get()) tail->setActive(true);
    animate = true;
  }
  if (GameObject* body = bodyBar.get()) {
    Vec3 s = body->transform().localScale();
    // With a target scale of 2, half progress gives 1; the floor keeps the width above zero.
    body->transform().setLocalScale({std::max(0.001f, progress * bodyBarTargetScale), s.y, s.z});
  }
  placeGlow();
}

void LoadingBar::update() {
  if (!animate) return;
  if (setColor <= 1) {
    // A fifth of a second: the end glow fades out as the whole bar lights up.
    setColor += 5 * engine().time().deltaTime;
    // The last step can carry `setColor` past 1, so both alphas are clamped.
    if (SpriteRenderer* g = imgMinimalGlow.get()) g->color.a = std::max(0.f, 1 - setColor);
    if (SpriteRenderer* g = imgTotalGlow.get()) g->color.a = std::min(1.f, setColor);
  } else if (SpriteRenderer* g = imgTotalGlow.get()) {
    // Swings between 0 and 1, about every 0.79 s (2π / 8).
    g->color.a = 0.5f + 0.5f * std::cos(8 * float(engine().time().time));
  }
}

}  // namespace sk
