// Colours its object's picture, text or mesh with a palette role (core/Palette.h), following the
// player's choice of palette as it changes; the alpha stays the renderer's own, so fades and
// see-through areas keep working. In the safe palette a role may swap the picture for another
// shape. Designer field: role.
#pragma once
#include <string>

#include "platform/Fields.h"

namespace sk {

class PaletteColour : public Component {
  SK_COMPONENT(PaletteColour)
 public:
  std::string role;

  static void describe(Fields<PaletteColour>& f) { f.field("role", &PaletteColour::role); }
  void awake() override;
  void update() override;
  void apply(bool safe);

 private:
  std::string designedTexture_;
  bool applied_ = false;
  bool safe_ = false;
};

}  // namespace sk
