// The enabled components of one render type, kept by onEnable/onDisable so the renderer does
// not walk the whole scene every frame. Shared by all engines; users filter by engine.
#pragma once
#include <algorithm>
#include <vector>

#include "platform/render/Mat4.h"

namespace sk {

class Transform;

template <class T>
struct LiveList {
  static std::vector<T*>& items() {
    // Room ahead, so a light or renderer switched on mid-ride finds space.
    static std::vector<T*> v = [] {
      std::vector<T*> r;
      r.reserve(1024);
      return r;
    }();
    return v;
  }
  static void add(T* p) {
    auto& v = items();
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
  }
  static void remove(T* p) {
    auto& v = items();
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
  }
};

// The object's local-to-world matrix through its parents (scale, rotation, position).
Mat4 worldMatrix(const Transform& t);

}  // namespace sk
