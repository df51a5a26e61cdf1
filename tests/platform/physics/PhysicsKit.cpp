#include "PhysicsKit.h"

namespace sk::test {
SK_REGISTER_COMPONENT(ContactLog)
}  // namespace sk::test
