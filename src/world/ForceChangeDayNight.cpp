/*
 * Switches the shared configuration's night mode off as the component awakes.
 */
#include "world/ForceChangeDayNight.h"

#include "core/Configuration.h"

namespace sk {

SK_REGISTER_COMPONENT(ForceChangeDayNight)

void ForceChangeDayNight::awake() { Configuration::Instance().setNightMode(false); }

}  // namespace sk
