// The screens' colours by role, in two palettes: the one the game was drawn with and one that
// stays distinct for red-green and blue-yellow colour blindness (the option "ColourBlindSafe").
// Both are in content/settings/palette.json, where a designer tunes them; a role may also name
// a picture to show instead in the safe palette (the brake's own shape).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace sk {

class Engine;

struct PaletteEntry {
  Color designed{1, 1, 1, 1};
  Color safe{1, 1, 1, 1};
  std::string safeTexture;  // empty: the designed picture in both palettes
};

class Palette {
 public:
  static constexpr const char* kFile = "settings/palette.json";
  // Loaded once per engine; a missing or broken file leaves every role white, with a warning.
  static const Palette& of(const Engine& e);
  // Reads the file's text; what is wrong is described in `problems` (empty when nothing is).
  static Palette parse(const std::string& text, std::string& problems);

  // Null for a role the file does not name.
  const PaletteEntry* entry(std::string_view role) const;
  // The role's colour in one palette (white for an unknown role).
  Color colour(std::string_view role, bool safe) const;
  const std::map<std::string, PaletteEntry, std::less<>>& roles() const { return roles_; }

 private:
  std::map<std::string, PaletteEntry, std::less<>> roles_;
};

// The role's colour in the palette the player chose.
Color paletteColour(const Engine& e, std::string_view role);

}  // namespace sk
