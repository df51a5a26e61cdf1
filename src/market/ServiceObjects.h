// The economy's service objects that live for the whole process: the plugin bridge "VdAds",
// the inventory "Store" and the purchase manager "IAPManager". Hosts create them once before
// the first scene; a later copy (a start-up scene carrying its own) destroys itself.
#pragma once

namespace sk {
class Engine;
}

namespace sk::Market {

// Creates the objects whose singleton is missing; the existing ones stay as they are.
void createServiceObjects(Engine& e);

}  // namespace sk::Market
