// A bar drawn by a material whose "_Height" property (0..1) sets how much of it is filled.
// The health and nitro bars are this with their own field names.
#pragma once
#include "platform/Component.h"
#include "platform/Handle.h"

namespace sk {

class MeshRenderer;

class FillBar : public Component {
 public:
  static constexpr const char* kProperty = "_Height";
  // The fill, 0..1; values beyond are clamped.
  float health() const;
  void setHealth(float v);

 protected:
  // The renderer whose material fills; the bar's own when the designer named none.
  virtual MeshRenderer* renderer() const = 0;
  MeshRenderer* ownOr(const Handle<MeshRenderer>& h) const;
};

}  // namespace sk
