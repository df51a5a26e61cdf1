// The phone-service objects that live for the whole process besides the economy's: the
// notification bridge "NotificationsAdapter", the leaderboard reporter "LeaderBoard" and the
// cross-promotion list "CrossPromotionManager". Hosts create them once before the first
// scene; a later copy (a start-up scene carrying its own) destroys itself.
#pragma once

namespace sk {
class Engine;
}

namespace sk::Services {

// Creates the objects whose singleton is missing; the existing ones stay as they are.
void createServiceObjects(Engine& e);

}  // namespace sk::Services
