// Hash for string-keyed unordered containers that are looked up with a string_view: finding a
// key builds no std::string (and so allocates nothing).
#pragma once
#include <functional>
#include <string_view>

namespace sk {

struct StringViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace sk
