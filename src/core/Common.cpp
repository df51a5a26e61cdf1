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

using Table = std::map<std::string, std::string>;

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
}  // namespace

const std::string& Common::identifier(const std::string& name) {
  // One table per content folder (tests run engines on their own folders); std::map keeps the
  // returned references valid.
  static std::map<std::string, Table> tables;
  static std::map<std::string, std::string> missing;
  Engine* e = Engine::current();
  std::string root = e ? e->content().root() : std::string(SK_CONTENT_DIR);
  auto it = tables.find(root);
  if (it == tables.end()) it = tables.emplace(root, readTable(root)).first;
  auto v = it->second.find(name);
  if (v != it->second.end()) return v->second;
  auto [m, inserted] = missing.emplace(root + "\n" + name, std::string());
  if (inserted) log::warning(std::string(kIdentifiersFile) + ": no identifier '" + name + "'");
  return m->second;
}

}  // namespace sk
