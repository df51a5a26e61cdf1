// Removes a one-off effect `timeOut` seconds after it appears.
#pragma once
#include "platform/Fields.h"

namespace sk {

class ParticleDestroyer : public Component {
  SK_COMPONENT(ParticleDestroyer)
 public:
  float timeOut = 2;

  static void describe(Fields<ParticleDestroyer>& f);
  void start() override;
};

}  // namespace sk
