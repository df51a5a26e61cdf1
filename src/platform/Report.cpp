#include "platform/Report.h"

#include <map>
#include <vector>

namespace sk::report {
namespace {
struct State {
  std::vector<std::pair<std::string, Contributor>> contributors;
  nlohmann::json recorded = nlohmann::json::object();
  bool enabled = false;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

bool addContributor(const std::string& name, Contributor fn) {
  auto& c = state().contributors;
  for (auto& [n, f] : c)
    if (n == name) {
      f = std::move(fn);
      return true;
    }
  c.emplace_back(name, std::move(fn));
  return true;
}

void append(const std::string& key, nlohmann::json value) {
  if (!state().enabled) return;
  auto& r = state().recorded[key];
  if (!r.is_array()) r = nlohmann::json::array();
  r.push_back(std::move(value));
}

void set(const std::string& key, nlohmann::json value) {
  if (!state().enabled) return;
  state().recorded[key] = std::move(value);
}

nlohmann::json build() {
  nlohmann::json out = state().recorded;
  for (auto& [n, f] : state().contributors) f(out);
  return out;
}

void clear() { state().recorded = nlohmann::json::object(); }
void enable(bool on) { state().enabled = on; }
bool enabled() { return state().enabled; }

}  // namespace sk::report
