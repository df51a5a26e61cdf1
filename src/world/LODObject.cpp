/*
 * Keeps a shared list of woken objects.
 */
#include "world/LODObject.h"

#include <algorithm>

#include "world/PerformanceScript.h"

namespace sk {

SK_REGISTER_COMPONENT(LODObject)

namespace {
std::vector<LODObject*>& registry() {
  static std::vector<LODObject*> v;
  return v;
}
}  // namespace

const std::vector<LODObject*>& LODObject::all() { return registry(); }

void LODObject::describe(Fields<LODObject>& f) { f.field("m_LOD", &LODObject::m_LOD); }

void LODObject::awake() { registry().push_back(this); }

// The list holds plain pointers, so an object must leave it, and the monitor that holds it, before
// it is gone; otherwise both could reach a dead object.
void LODObject::onDestroy() {
  if (PerformanceScript* p = m_filterer.get()) p->forget(this);
  auto& v = registry();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

}  // namespace sk
