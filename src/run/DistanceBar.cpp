/*
 * Scales a bar by how much of the distance to the checkpoint is covered and keeps an indicator at
 * its end. Each update() sets the bar's x scale first and then places the indicator, which reads
 * that scale. In the race modes start() switches both objects off.
 */
#include "run/DistanceBar.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "core/Enums.h"
#include "run/Game.h"

namespace sk {

void DistanceBar::describe(Fields<DistanceBar>& f) {
  f.field("bodyBar", &DistanceBar::bodyBar)
      .field("motoIndicator", &DistanceBar::motoIndicator)
      .field("maxScaleBodyBar", &DistanceBar::maxScaleBodyBar)
      .field("imgBodyBar", &DistanceBar::imgBodyBar)
      .field("imgMotoIndicator", &DistanceBar::imgMotoIndicator)
      .message("setMaxDistance", &DistanceBar::setMaxDistance)
      .message("setDistanceNow", &DistanceBar::setDistanceNow)
      .message("recalculateScale", &DistanceBar::recalculateScale);
}

float DistanceBar::recalculateScale() const {
  // Avoids dividing by zero before a maximum distance is set.
  if (Maxdistance <= 0) return kStartScale;
  // Kept within the bar: a gate further than the full length would mirror it.
  return maxScaleBodyBar * clamp01(1 - distanceNowToCheckpoint / Maxdistance);
}

void DistanceBar::placeIndicator() {
  GameObject* body = bodyBar.get();
  GameObject* moto = motoIndicator.get();
  if (!body || !moto) return;
  float width = 0;
  // The assigned sprite wins over the body's own. A size of 2 at world scale 3 puts the indicator
  // 6 to the right of the body's position; without a sprite it sits at that position.
  if (SpriteRenderer* s = imgBodyBar.get() ? imgBodyBar.get() : body->getComponent<SpriteRenderer>())
    width = s->size.x * body->transform().lossyScale().x;
  Vec3 p = moto->transform().position();
  p.x = body->transform().position().x + width;
  moto->transform().setPosition(p);
}

void DistanceBar::start() {
  if (GameObject* g = engine().find(names::kGame))
    if (auto* game = g->getComponent<Game>()) _gameMode = int(game->getGameMode());
  if (GameObject* body = bodyBar.get()) {
    Vec3 s = body->transform().localScale();
    body->transform().setLocalScale({kStartScale, s.y, s.z});
  }
  placeIndicator();
  if (_gameMode == int(eGameMode::Race) || _gameMode == int(eGameMode::RaceT)) {
    if (GameObject* body = bodyBar.get()) body->setActive(false);
    if (GameObject* moto = motoIndicator.get()) moto->setActive(false);
  }
}

void DistanceBar::update() {
  if (GameObject* body = bodyBar.get()) {
    Vec3 s = body->transform().localScale();
    body->transform().setLocalScale({recalculateScale(), s.y, s.z});
  }
  placeIndicator();
}

SK_REGISTER_COMPONENT(DistanceBar)

}  // namespace sk
