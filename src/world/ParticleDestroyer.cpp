/*
 * Hands its object to the engine's delayed destroy once, at start, and keeps no countdown itself.
 */
#include "world/ParticleDestroyer.h"

#include "platform/Engine.h"

namespace sk {

SK_REGISTER_COMPONENT(ParticleDestroyer)

void ParticleDestroyer::describe(Fields<ParticleDestroyer>& f) { f.field("timeOut", &ParticleDestroyer::timeOut); }

void ParticleDestroyer::start() { engine().destroy(&gameObject(), timeOut); }

}  // namespace sk
