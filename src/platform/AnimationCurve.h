// A designer curve: keys of (time, value), read in between by straight lines and held flat
// before the first and after the last key. Written in content as [[time, value], ...].
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

struct AnimationCurve {
  std::vector<Vec2> keys;  // sorted by time when loaded

  bool empty() const { return keys.empty(); }
  float lastTime() const { return keys.empty() ? 0.f : keys.back().x; }
  float evaluate(float t) const;
};

template <>
struct FieldCodec<AnimationCurve> {
  static std::string read(const json& j, AnimationCurve& v, LoadContext& ctx, Component& c);
};

}  // namespace sk
