/*
 * Stores a material's properties, reads them from JSON and hands out shared instances by name. The
 * main colour and emission live in members, and the named colour functions redirect their two
 * property names there, so those never enter the colour map. shared() tries a living instance
 * first, then the material file, then the seed, and parse() sends the "floats" and "colors"
 * objects through the same setters that code uses.
 */
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

void Material::setFloat(const std::string& prop, float v) {
  // The member and the map are both written: the map entry makes hasFloat() true, and getFloat()
  // falls back to the member only while the map has no such entry.
  if (prop == "_Shininess") shininess = v;
  floats_[prop] = v;
}

float Material::getFloat(const std::string& prop, float def) const {
  auto it = floats_.find(prop);
  if (it != floats_.end()) return it->second;
  if (prop == "_Shininess") return shininess;
  return def;
}

void Material::setColor(const std::string& prop, Color c) {
  if (prop == "_Color") { color = c; return; }
  if (prop == "_EmissionColor") { emission = c; return; }
  colors_[prop] = c;
}

Color Material::getColor(const std::string& prop, Color def) const {
  if (prop == "_Color") return color;
  if (prop == "_EmissionColor") return emission;
  auto it = colors_.find(prop);
  return it == colors_.end() ? def : it->second;
}

bool Material::hasColor(const std::string& prop) const {
  return prop == "_Color" || prop == "_EmissionColor" || colors_.count(prop) != 0;
}

bool Material::isBlended(bool textureHasAlpha) const {
  switch (blend) {
    case BlendMode::Opaque: return false;
    case BlendMode::Transparent:
    case BlendMode::Additive: return true;
    case BlendMode::Auto:
    // A "_Cutoff" material discards fragments by alpha, so its texture's alpha does not make it
    // blended; a colour alpha below 0.999 still does.
    default: return color.a < 0.999f || (textureHasAlpha && !hasFloat("_Cutoff"));
  }
}

namespace {
// c is written after the whole array has passed, so a bad one leaves it unchanged. Three numbers
// leave alpha at 1.
bool readColor(const nlohmann::json& j, Color& c) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
  float f[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    f[i] = j[i].get<float>();
  }
  c = {f[0], f[1], f[2], f[3]};
  return true;
}
}  // namespace

// Fields are applied as they are met, so a failure part way leaves the earlier ones set.
bool Material::parse(const std::string& text, std::string& err) {
  // Exceptions are off, so bad syntax comes back as a discarded value, and comments in the file
  // are accepted.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) {
    err = "is not a JSON object";
    return false;
  }
  for (auto& [k, v] : j.items()) {
    if (k == "color" || k == "emission") {
      if (!readColor(v, k == "color" ? color : emission)) { err = k + " expects [r, g, b(, a)]"; return false; }
    } else if (k == "texture") {
      if (!v.is_string()) { err = "texture expects text"; return false; }
      texture = v.get<std::string>();
    } else if (k == "shininess") {
      if (!v.is_number()) { err = "shininess expects a number"; return false; }
      shininess = v.get<float>();
    } else if (k == "doubleSided") {
      if (!v.is_boolean()) { err = "doubleSided expects true or false"; return false; }
      doubleSided = v.get<bool>();
    } else if (k == "unlit") {
      if (!v.is_boolean()) { err = "unlit expects true or false"; return false; }
      unlit = v.get<bool>();
    } else if (k == "renderQueue") {
      if (!v.is_number_integer()) { err = "renderQueue expects a whole number"; return false; }
      renderQueue = v.get<int>();
    } else if (k == "blend") {
      std::string b = v.is_string() ? v.get<std::string>() : "";
      if (b == "auto") blend = BlendMode::Auto;
      else if (b == "opaque") blend = BlendMode::Opaque;
      else if (b == "transparent") blend = BlendMode::Transparent;
      else if (b == "additive") blend = BlendMode::Additive;
      else { err = "blend expects \"auto\", \"opaque\", \"transparent\" or \"additive\""; return false; }
    } else if (k == "floats") {
      if (!v.is_object()) { err = "floats expects an object of numbers"; return false; }
      for (auto& [fk, fv] : v.items()) {
        if (!fv.is_number()) { err = "floats." + fk + " expects a number"; return false; }
        setFloat(fk, fv.get<float>());
      }
    } else if (k == "colors") {
      if (!v.is_object()) { err = "colors expects an object of colours"; return false; }
      for (auto& [ck, cv] : v.items()) {
        Color c;
        if (!readColor(cv, c)) { err = "colors." + ck + " expects [r, g, b(, a)]"; return false; }
        setColor(ck, c);
      }
    } else {
      err = "unknown field " + k;
      return false;
    }
  }
  return true;
}

std::shared_ptr<Material> Material::shared(const std::string& name, const Material* seed) {
  // Weak pointers let a material die with its last user; the next request for that name then
  // builds it again.
  static std::map<std::string, std::weak_ptr<Material>> live;
  Engine* e = Engine::current();
  std::string root = e ? e->content().root() : std::string();
  // The content root is part of the key, so engines with different content keep separate materials
  // of the same name.
  std::string key = root + "|" + name;
  // A living material is returned as it is, and the seed is ignored.
  if (auto m = live[key].lock()) return m;
  auto m = std::make_shared<Material>(name);
  std::string file = files::join(files::join(root, "materials"), name + ".json");
  if (!root.empty() && files::exists(file)) {
    std::string err;
    auto text = files::read(file);
    if (!text || !m->parse(*text, err)) {
      log::error("material " + file + ": " + (text ? err : "cannot be read"));
      // Overwrites what a half-read file has set; without a seed those fields stay.
      if (seed) *m = *seed;
    }
  } else if (seed) {
    *m = *seed;
  }
  // Copying the seed also copied its name, so the requested one is put back.
  m->name = name;
  live[key] = m;
  return m;
}

}  // namespace sk
