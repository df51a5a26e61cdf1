/*
 * Reads the screens' colours from a JSON file and answers lookups by role. paletteColour takes the
 * engine's cached palette, loaded on the first request, and picks the designed or the safe colour
 * from the player's setting at each call, so switching the option needs no reload.
 */
#include "core/Palette.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/Configuration.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

namespace {
// Kept in the engine's local storage, so a fresh engine reads the file again.
struct Loaded {
  bool done = false;
  Palette palette;
};

// [r, g, b] or [r, g, b, a], each 0..1.
bool readColour(const nlohmann::json& j, Color& out) {
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour.
  float v[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    double d = j[i].get<double>();
    if (!std::isfinite(d) || d < 0 || d > 1) return false;
    v[i] = float(d);
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}
}  // namespace

Palette Palette::parse(const std::string& text, std::string& problems) {
  Palette p;
  problems.clear();
  // With exceptions off, broken text yields a discarded value, which fails the object test below.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (!j.is_object()) {
    problems = "not a JSON object of roles";
    return p;
  }
  for (const auto& [role, v] : j.items()) {
    PaletteEntry e;
    bool ok = v.is_object() && readColour(v.value("designed", nlohmann::json()), e.designed);
    if (ok) {
      // A role without "safe" looks the same in both palettes.
      e.safe = e.designed;
      if (v.contains("safe")) ok = readColour(v["safe"], e.safe);
      // A safeTexture that is not a string rejects the whole role, even if its colours are good.
      if (v.contains("safeTexture")) ok = ok && v["safeTexture"].is_string();
      if (ok && v.contains("safeTexture")) e.safeTexture = v["safeTexture"].get<std::string>();
    }
    if (!ok) {
      problems += (problems.empty() ? "" : "; ") + std::string("role '") + role +
                  "' needs \"designed\" (and may have \"safe\") as [r, g, b] from 0 to 1";
      // Only the faulty role is dropped; the others still load.
      continue;
    }
    p.roles_[role] = e;
  }
  return p;
}

const Palette& Palette::of(const Engine& e) {
  auto& l = const_cast<Engine&>(e).local<Loaded>();
  if (!l.done) {
    // Set before reading, so a failed load is not retried and its warning appears once per engine.
    l.done = true;
    std::string path = files::join(const_cast<Engine&>(e).content().root(), kFile);
    std::string problems;
    if (auto text = files::read(path, 1 << 16)) l.palette = parse(*text, problems);
    else problems = "cannot be read";
    if (!problems.empty()) log::warning(path + ": " + problems + "; those screens keep white");
  }
  return l.palette;
}

const PaletteEntry* Palette::entry(std::string_view role) const {
  auto it = roles_.find(role);
  return it == roles_.end() ? nullptr : &it->second;
}

Color Palette::colour(std::string_view role, bool safe) const {
  const PaletteEntry* e = entry(role);
  if (!e) return {1, 1, 1, 1};
  return safe ? e->safe : e->designed;
}

Color paletteColour(const Engine& e, std::string_view role) {
  return Palette::of(e).colour(role, Configuration::Instance().getColourBlindSafe());
}

}  // namespace sk
