// A cow that wanders across the road from one side. Traffic brakes for it; the rider's bike
// sends it flying at the camera (the screen cracks), traffic knocks it over.
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"

namespace sk {


class CowController : public Component {
  SK_COMPONENT(CowController)
 public:
  Handle<GameObject> _animator;  // receives the "Cow Trigger" animation trigger, if it answers
  bool _AIzq = false;            // entered from the left side (walks towards +x)
  bool CollisionOn = false;      // hit by the rider
  bool CollisionOn2 = false;     // hit by traffic
  Handle<GameObject> _camara;
  InterfaceHandle<RunLink> _game;  // the run
  bool YaRoto = false;           // the broken glass has been shown
  bool transversaldetect = false;
  float TimerDestroy = 0;

  static void describe(Fields<CowController>& f);
  void awake() override;
  void update() override;
  void onCollisionEnter(const Collision& c) override;

  bool AIzqCow() const { return _AIzq; }

 private:
  GameObject* rider();
  void trigger();
  Handle<GameObject> rider_;
};

}  // namespace sk
