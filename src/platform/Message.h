// Named messages: a component declares the messages it answers; a message with no receiver
// is fine and simply has no answer.
#pragma once
#include <optional>
#include <string>
#include <variant>

namespace sk {

class GameObject;
class Component;

using MsgArg = std::variant<std::monostate, bool, int, float, std::string, GameObject*, Component*>;
using MsgResult = std::optional<MsgArg>;

namespace msg {
// Lenient conversions: numbers convert among themselves, anything else gives the fallback.
inline float toFloat(const MsgArg& a, float fallback = 0) {
  if (auto p = std::get_if<float>(&a)) return *p;
  if (auto p = std::get_if<int>(&a)) return float(*p);
  if (auto p = std::get_if<bool>(&a)) return *p ? 1.f : 0.f;
  return fallback;
}
inline int toInt(const MsgArg& a, int fallback = 0) {
  if (auto p = std::get_if<int>(&a)) return *p;
  if (auto p = std::get_if<float>(&a)) return int(*p);
  if (auto p = std::get_if<bool>(&a)) return *p ? 1 : 0;
  return fallback;
}
inline bool toBool(const MsgArg& a, bool fallback = false) {
  if (auto p = std::get_if<bool>(&a)) return *p;
  if (auto p = std::get_if<int>(&a)) return *p != 0;
  return fallback;
}
inline std::string toString(const MsgArg& a) {
  if (auto p = std::get_if<std::string>(&a)) return *p;
  return {};
}
}  // namespace msg

}  // namespace sk
