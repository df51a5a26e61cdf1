/*
 * Interpolates linearly between keys and holds the end values outside them; read() sorts by time
 * because evaluate() uses a binary search.
 */
#include "platform/AnimationCurve.h"

#include <algorithm>

namespace sk {

float AnimationCurve::evaluate(float t) const {
  if (keys.empty()) return 1.f;
  if (t <= keys.front().x) return keys.front().y;
  if (t >= keys.back().x) return keys.back().y;
  // Finds the first key later than t. Keys (0, 0) and (2, 10) at t = 0.5 give 2.5.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Vec2& k) { return x < k.x; });
  auto lo = hi - 1;
  float span = hi->x - lo->x;
  if (span <= 0) return hi->y;
  return lo->y + (hi->y - lo->y) * ((t - lo->x) / span);
}

std::string FieldCodec<AnimationCurve>::read(const json& j, AnimationCurve& v, LoadContext& ctx, Component& c) {
  auto err = FieldCodec<std::vector<Vec2>>::read(j, v.keys, ctx, c);
  if (!err.empty()) return err + " (curve keys are [time, value])";
  std::stable_sort(v.keys.begin(), v.keys.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
  return {};
}

}  // namespace sk
