// A trigger volume travelling with the rider that gives passed traffic back to the pool and
// removes passed crossing cars. On the bike it rides as a child; placed on its own
// (`followPlayer`), it keeps itself at the player's bike.
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"

namespace sk {

class Collider;

class IACarDelete : public Component {
  SK_COMPONENT(IACarDelete)
 public:
  bool followPlayer = false;
  Vec3 followOffset{0, 0, 0};

  static void describe(Fields<IACarDelete>& f);
  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

 private:
  GameObject* rider();
  InterfaceHandle<RunLink> _game;  // the run
  Handle<GameObject> rider_;
};

}  // namespace sk
