/*
 * Picks a side and a heading on waking, then chooses what to do each frame from the distance to
 * the rider: the cow is destroyed at 80 units behind, waits while more than 800 ahead, and
 * otherwise walks or flies. onCollisionEnter() only fires the animation and sets flags, which
 * update() acts on. A hit by the rider wins over one by traffic, since its branch returns before
 * the walking code.
 */
#include "world/CowController.h"

#include "core/Names.h"
#include "platform/Engine.h"
#include "core/Links.h"
#include "platform/physics/Contact.h"

namespace sk {

SK_REGISTER_COMPONENT(CowController)

void CowController::describe(Fields<CowController>& f) {
  f.field("_animator", &CowController::_animator).message("AIzqCow", &CowController::AIzqCow);
}

void CowController::awake() {
  _game = findRun(engine());
  _camara = engine().find(names::kMainCamera);
  Random& r = engine().random();
  _AIzq = r.range(1, 3) == 2;
  Vec3 p = transform().position();
  transform().setPosition({_AIzq ? -8.f : 28.f, 0.f, p.z});
  // Both ranges lean towards lower z, so the cow crosses while nearing a rider who comes from
  // behind it in z; at 135 it moves equally towards +x and -z.
  float heading = _AIzq ? float(r.range(90, 135)) : float(r.range(215, 270));
  transform().setEulerAngles({0, heading, 0});
}

// The run's own bike comes first; the tag search is the fallback, repeated only while its handle
// is empty.
GameObject* CowController::rider() {
  if (RunLink* g = _game.get())
    if (GameObject* p = g->getPlayerCar()) return p;
  if (!rider_) rider_ = engine().findWithTag(tags::kPlayerCar);
  return rider_.get();
}

void CowController::update() {
  GameObject* r = rider();
  if (!r) return;
  Transform& t = transform();
  float dt = engine().time().deltaTime;
  float riderZ = r->transform().position().z;
  float z = t.position().z;
  if (z <= riderZ - 80.f) {
    engine().destroy(&gameObject());
    return;
  }
  if (z - riderZ > 800.f) return;  // too far ahead to matter yet
  if (CollisionOn) {
    t.rotate({2.5f, 5.f, 0}, false);
    if (!_camara) _camara = engine().find(names::kMainCamera);
    GameObject* cam = _camara.get();
    if (!cam) return;
    Vec3 target = cam->transform().position();
    Vec3 p = t.position();
    Vec3 d = target - p;
    float step = 30.f * dt;
    // Snapping on the last step avoids overshooting the camera and normalizing a zero vector. A
    // 0.02 s frame gives a step of 0.6 units.
    if (d.length() <= step) {
      t.setPosition(target);
      if (!YaRoto) {
        YaRoto = true;
        if (RunLink* g = _game.get()) g->setCrashGlass(true);
        engine().destroy(&gameObject());
      }
    } else {
      t.setPosition(p + d.normalized() * step);
    }
    return;
  }
  Vec3 p = t.position();
  if (p.y > 0) t.setPosition({p.x, p.y - 0.05f, p.z});
  else t.setPosition({p.x, 0.f, p.z});
  t.translate(Vec3::forward() * (2.f * dt), false);
  if (CollisionOn2) {
    float roll = t.eulerAngles().z;
    // Tips the cow a little each frame and stops once its roll has passed 90 degrees.
    if (roll <= 90.f) t.rotate({0, 0.1f, 1.f}, false);
  }
}

void CowController::trigger() {
  if (GameObject* a = _animator.get()) a->sendMessage("SetTrigger", std::string("Cow Trigger"));
}

void CowController::onCollisionEnter(const Collision& c) {
  GameObject* o = otherObject(c);
  if (!o) return;
  if (o->tag == tags::kPlayerCar) {
    trigger();
    CollisionOn = true;
  } else if (o->tag == tags::kIACar) {
    trigger();
    CollisionOn2 = true;
  }
}

}  // namespace sk
