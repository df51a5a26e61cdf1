/*
 * Holds the table of component types by name, the shared reader for fixed-length number lists, and
 * the step from a template reference to its prototype in the current engine.
 */
#include "platform/Fields.h"

#include "platform/Engine.h"

namespace sk {

// Built on the first call, so registrations that run during static initialization find it whatever
// the order of source files.
ComponentRegistry& ComponentRegistry::instance() {
  static ComponentRegistry r;
  return r;
}

ComponentType& ComponentRegistry::add(const std::string& name) {
  auto& slot = types_[name];
  if (!slot) slot = std::make_unique<ComponentType>();
  slot->name = name;
  return *slot;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : types_) out.push_back(n);
  return out;
}

// On an error, out may be partly filled, so callers copy from it only after an empty result.
std::string readFloats(const json& j, float* out, int n) {
  if (!j.is_array() || int(j.size()) != n) return "expects a list of " + std::to_string(n) + " numbers";
  for (int i = 0; i < n; ++i) {
    if (!j[size_t(i)].is_number()) return "expects a list of " + std::to_string(n) + " numbers";
    out[i] = j[size_t(i)].get<float>();
  }
  return {};
}

GameObject* TemplateRef::prototype() const {
  Engine* e = Engine::current();
  if (!e || name.empty()) return nullptr;
  return e->prototype(name);
}

}  // namespace sk
