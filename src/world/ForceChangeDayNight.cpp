#include "world/ForceChangeDayNight.h"

#include "run/Configuration.h"

namespace sk {

SK_REGISTER_COMPONENT(ForceChangeDayNight)

void ForceChangeDayNight::awake() { Configuration::Instance().setNightMode(false); }

}  // namespace sk
