#include "core/Common.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

namespace {
constexpr const char* kIdentifiersFile = "settings/identifiers.json";

using Table = std::map<std::string, std::string, std::less<>>;  // found by views

Table readTable(const std::string& root) {
  Table t;
  std::string path = files::join(root, kIdentifiersFile);
  auto text = files::read(path);
  if (!text) {
    log::warning(path + ": cannot be read; games-service and store identifiers are empty");
    return t;
  }
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (!j.is_object()) {
    log::warning(path + ": expects an object of names and texts; identifiers are empty");
    return t;
  }
  for (auto& [k, v] : j.items()) {
    if (v.is_string()) t[k] = v.get<std::string>();
    else log::warning(path + ": '" + k + "' expects text");
  }
  return t;
}

// One table per content folder (tests run engines on their own folders); std::map keeps the
// returned references valid.
Table& tableOfCurrentContent() {
  static std::map<std::string, Table, std::less<>> tables;
  const std::string& shipped = files::shippedContentDir();
  Engine* e = Engine::current();
  const std::string& root = e ? e->content().root() : shipped;
  auto it = tables.find(root);
  if (it == tables.end()) it = tables.emplace(root, readTable(root)).first;
  return it->second;
}
}  // namespace

void Common::loadIdentifiers() { (void)tableOfCurrentContent(); }

const std::string& Common::identifier(std::string_view name) {
  Table& table = tableOfCurrentContent();
  auto v = table.find(name);
  if (v != table.end()) return v->second;
  // A missing one is said once and then kept as empty.
  log::warning(std::string(kIdentifiersFile) + ": no identifier '" + std::string(name) + "'");
  return table.emplace(std::string(name), std::string()).first->second;
}

}  // namespace sk
