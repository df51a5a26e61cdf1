/*
 * Gathers JSON values for a report, one set per engine. append and set write to the engine's own
 * Recorded while it is enabled, and drop the value otherwise. build copies those values and lets
 * the contributors, one list for the whole process, write over the copy.
 */
#include "platform/Report.h"

#include <vector>

#include "platform/Engine.h"

namespace sk::report {
namespace {
std::vector<std::pair<std::string, Contributor>>& contributors() {
  // A local static is built on first use, so a registration made during another file's static
  // initialisation finds the list ready.
  static std::vector<std::pair<std::string, Contributor>> c;
  return c;
}

struct Recorded {
  nlohmann::json values = nlohmann::json::object();
  bool enabled = false;
};
}  // namespace

bool addContributor(const std::string& name, Contributor fn) {
  auto& c = contributors();
  for (auto& [n, f] : c)
    if (n == name) {
      // A repeated name replaces the function but keeps its old place in the running order.
      f = std::move(fn);
      return true;
    }
  c.emplace_back(name, std::move(fn));
  return true;
}

bool addContributor(const std::string& name, std::function<void(nlohmann::json& out)> fn) {
  return addContributor(name, Contributor([fn = std::move(fn)](const Engine&, nlohmann::json& out) { fn(out); }));
}

void append(Engine& engine, const std::string& key, nlohmann::json value) {
  Recorded& r = engine.local<Recorded>();
  if (!r.enabled) return;
  auto& list = r.values[key];
  // A new key starts as null, so it becomes a list here; a plain value left by set is discarded.
  if (!list.is_array()) list = nlohmann::json::array();
  list.push_back(std::move(value));
}

void set(Engine& engine, const std::string& key, nlohmann::json value) {
  Recorded& r = engine.local<Recorded>();
  if (r.enabled) r.values[key] = std::move(value);
}

void append(const std::string& key, nlohmann::json value) {
  if (Engine* e = Engine::current()) append(*e, key, std::move(value));
}
void set(const std::string& key, nlohmann::json value) {
  if (Engine* e = Engine::current()) set(*e, key, std::move(value));
}

nlohmann::json build(const Engine& engine) {
  nlohmann::json out = engine.local<Recorded>().values;
  for (auto& [n, f] : contributors()) f(engine, out);
  return out;
}

void clear(Engine& engine) { engine.local<Recorded>().values = nlohmann::json::object(); }
void enable(Engine& engine, bool on) { engine.local<Recorded>().enabled = on; }
bool enabled(const Engine& engine) { return engine.local<Recorded>().enabled; }
bool enabled() {
  Engine* e = Engine::current();
  return e && enabled(*e);
}

}  // namespace sk::report
