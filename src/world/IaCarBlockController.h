// On the root of a traffic block: a designer group of vehicles that moves as one along the
// road (or stands, when its velocity is 0) and goes away once the rider is past its far end.
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"
#include "core/Enums.h"

namespace sk {


class IaCarBlockController : public Component, public TrafficBlock {
  SK_COMPONENT(IaCarBlockController)
 public:
  Handle<GameObject> finalPos;  // marker at the far end
  float velocity = 0;           // forward speed; 0 makes a static block
  int difficultyLevel = 1;
  bool useInBridge = false, useInCity = false, useInDesert = false, useInDesertBridge = false, useInField = false,
       useInMontain = false, useInTunnel = false;
  InterfaceHandle<RunLink> _game;  // the run
  Handle<GameObject> _playerCar;

  static void describe(Fields<IaCarBlockController>& f);
  void awake() override;
  void fixedUpdate() override;
  void update() override;

  Vec3 getFinalPos() const;
  bool getEnvironmentAcept(eEnvironment env) const;
  int getDifficultyLevel() const { return difficultyLevel; }
  void setVelocity(float v) {
    if (v > 0) velocity = v;
  }
  bool IsStaticBlock() const override { return velocity == 0; }

 private:
  GameObject* rider();
};

}  // namespace sk
