/*
 * Every frame, switches the snow, rain and sand objects by their flags and moves the active ones
 * with the bike. The bike and its body are cached in handles and searched for again once the
 * bike's handle is empty.
 */
#include "world/WeatherController.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace sk {

SK_REGISTER_COMPONENT(WeatherController)

void WeatherController::describe(Fields<WeatherController>& f) {
  f.field("_WithSnow", &WeatherController::_WithSnow)
      .field("_WithRain", &WeatherController::_WithRain)
      .field("_WithSand", &WeatherController::_WithSand)
      .field("_Snow", &WeatherController::_Snow)
      .field("_Rain", &WeatherController::_Rain)
      .field("_Sand", &WeatherController::_Sand)
      .message("setSnow", &WeatherController::setSnow)
      .message("setRain", &WeatherController::setRain)
      .message("setSand", &WeatherController::setSand);
}

void WeatherController::update() {
  GameObject* bike = _PlayerCar.get();
  bool known = bike != nullptr;
  Vec3 p;
  float vz = 0;
  if (known) {
    p = bike->transform().position();
    if (Rigidbody* rb = _PlayerBody.get()) vz = rb->velocity().z;
  }
  struct Effect { bool on; GameObject* obj; Vec3 at; };
  // Adding vz leads the bike by one second of travel: at z = 100 and speed 30, snow sits at 145,
  // rain at 130 and sand at 140.
  const Effect effects[3] = {{_WithSnow, _Snow.get(), {p.x, 5.f, p.z + 15.f + vz}},
                             {_WithRain, _Rain.get(), {p.x, p.y, p.z + vz}},
                             {_WithSand, _Sand.get(), {0.f, 0.f, p.z + 10.f + vz}}};
  for (const Effect& e : effects) {
    if (!e.obj) continue;
    if (!e.on) {
      e.obj->setActive(false);
      continue;
    }
    e.obj->setActive(true);
    // Without a bike, p holds no real position, so an active effect is shown but left where it is.
    if (known) e.obj->transform().setPosition(e.at);
  }
  if (!known) {
    // Not made yet, or replaced at a run start or revive: placed from the next frame on.
    _PlayerCar = engine().findWithTag(tags::kPlayerCar);
    if (GameObject* b = _PlayerCar.get()) _PlayerBody = b->getComponent<Rigidbody>();
  }
}

}  // namespace sk
