// On the body of every road segment: the environment the segment belongs to.
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"
#include "core/Enums.h"

namespace sk {

class RoadTypeEnvironment : public Component, public RoadEnvironment {
  SK_COMPONENT(RoadTypeEnvironment)
 public:
  eEnvironment environment = eEnvironment::Field;

  static void describe(Fields<RoadTypeEnvironment>& f);
  eEnvironment getEnvironment() const override { return environment; }
};

}  // namespace sk
