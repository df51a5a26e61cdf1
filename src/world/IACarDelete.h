// A trigger volume travelling with the rider that gives passed traffic back to the pool and
// removes passed crossing cars. On the bike it rides as a child; placed on its own
// (`followPlayer`), it keeps itself at the player's bike.
#pragma once
#include "platform/Fields.h"

namespace sk {

class Game;
class Collider;

class IACarDelete : public Component {
  SK_COMPONENT(IACarDelete)
 public:
  bool followPlayer = false;
  Vec3 followOffset{0, 0, 0};

  static void describe(Fields<IACarDelete>& f);
  void awake() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

 private:
  GameObject* rider();
  Handle<Game> _game;
  Handle<GameObject> rider_;
};

}  // namespace sk
