/*
 * Holds the layer names, the layer collision matrix and the world figures, and fills them from a
 * JSON file in a content folder. forContent reads a folder's file once, hands the text to parse
 * and keeps the result. parse works on a fresh object and copies it over this one only after all
 * checks pass, so a broken file leaves the earlier values whole. Layers are read before the
 * ignored pairs, which refer to them by name.
 */
#include "platform/physics/PhysicsSettings.h"

#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

PhysicsSettings::PhysicsSettings() {
  layerNames[0] = "Default";
  layerNames[1] = "TransparentFX";
  layerNames[2] = "Ignore Raycast";
  layerNames[4] = "Water";
  layerNames[5] = "UI";
  // All bits set: every pair collides until it is switched off.
  collides.fill(0xffffffffu);
}

int PhysicsSettings::nameToLayer(std::string_view name) const {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them,
  // layer 3 by default.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layerNames[size_t(i)] == name) return i;
  return -1;
}

bool PhysicsSettings::layersCollide(int a, int b) const {
  // Out-of-range layers count as colliding; shifting by a negative number or by 32 and more would
  // be undefined.
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return true;
  return (collides[size_t(a)] >> b) & 1u;
}

void PhysicsSettings::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  if (collide) {
    // Both rows are written to keep the matrix symmetric: for layers 4 and 5, bit 5 of row 4 and
    // bit 4 of row 5.
    collides[size_t(a)] |= 1u << b;
    collides[size_t(b)] |= 1u << a;
  } else {
    collides[size_t(a)] &= ~(1u << b);
    collides[size_t(b)] &= ~(1u << a);
  }
}

bool PhysicsSettings::parse(const std::string& text, std::string& error) {
  using json = nlohmann::json;
  json j;
  try {
    j = json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    error = e.what();
    return false;
  }
  if (!j.is_object()) {
    error = "expects an object";
    return false;
  }
  // Starts from the defaults, so a key absent from the text resets to its default rather than
  // keeping this object's value.
  PhysicsSettings s;
  if (auto it = j.find("layers"); it != j.end()) {
    if (!it->is_object()) {
      error = "\"layers\" expects an object of layer number to name";
      return false;
    }
    for (auto& [key, value] : it->items()) {
      int n = -1;
      try {
        size_t used = 0;
        n = std::stoi(key, &used);
        // stoi stops at the first character that is not a digit, so "3x" would pass as 3 without
        // this check. It throws on text without a number or on overflow, which the catch turns
        // into -1.
        if (used != key.size()) n = -1;
      } catch (...) {
        n = -1;
      }
      if (n < 0 || n >= kLayerCount || !value.is_string()) {
        error = "layer \"" + key + "\" needs a number 0-31 and a name";
        return false;
      }
      s.layerNames[size_t(n)] = value.get<std::string>();
    }
  }
  if (auto it = j.find("ignore"); it != j.end()) {
    if (!it->is_array()) {
      error = "\"ignore\" expects a list of layer name pairs";
      return false;
    }
    for (auto& pair : *it) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        error = "\"ignore\" entries are [\"layer\", \"layer\"]";
        return false;
      }
      // Looked up in `s`, so names given in this same text are already known.
      int a = s.nameToLayer(pair[0].get<std::string>()), b = s.nameToLayer(pair[1].get<std::string>());
      if (a < 0 || b < 0) {
        error = "\"ignore\" names an unknown layer: " + pair.dump();
        return false;
      }
      s.setLayersCollide(a, b, false);
    }
  }
  if (auto it = j.find("gravity"); it != j.end()) {
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
      error = "\"gravity\" expects [x, y, z]";
      return false;
    }
    s.gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  }
  auto number = [&](const char* key, auto& out, double lo, double hi) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
      error = std::string("\"") + key + "\" is not a number in range";
      return false;
    }
    // Whole-number targets lose the fraction: 10.7 iterations become 10.
    out = static_cast<std::decay_t<decltype(out)>>(it->get<double>());
    return true;
  };
  if (!number("solverIterations", s.solverIterations, 1, 200)) return false;
  if (!number("sleepLinear", s.sleepLinear, 0, 100)) return false;
  if (!number("sleepAngular", s.sleepAngular, 0, 100)) return false;
  if (auto it = j.find("queriesHitTriggers"); it != j.end()) {
    if (!it->is_boolean()) {
      error = "\"queriesHitTriggers\" expects true or false";
      return false;
    }
    s.queriesHitTriggers = it->get<bool>();
  }
  *this = s;
  return true;
}

const PhysicsSettings& PhysicsSettings::forContent(const std::string& root) {
  static std::map<std::string, std::unique_ptr<PhysicsSettings>> cache;
  // Each settings object lives behind its own pointer, so returned references stay valid as the
  // cache grows.
  auto& slot = cache[root];
  if (!slot) {
    slot = std::make_unique<PhysicsSettings>();
    std::string path = files::join(root, "physics.json");
    if (auto text = files::read(path)) {
      std::string err;
      // The slot stays cached after a failed parse, so the error is logged once per folder.
      if (!slot->parse(*text, err)) log::error(path + ": " + err + "; using the default layers");
    }
  }
  return *slot;
}

}  // namespace sk
