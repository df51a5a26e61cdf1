// A small animation controller: named states, each a blend of poses of the object (local
// position and rotation) placed over two float parameters, as a 2D blend tree. Code plays a
// state and sets the parameters; every frame the object takes the blend of the poses for the
// parameters' values, the nearer a pose the more it counts (exactly a pose's own on it).
//
//   { "type": "Animator", "defaultState": "Idle", "states": [
//       { "name": "Idle", "parameters": ["X", "Y"], "poses": [
//           { "at": [0, 0], "position": [0, 1.7, -7], "rotation": [14, 0, 0] }, ... ] } ] }
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Fields.h"

namespace sk {

class Animator : public Component {
  SK_COMPONENT(Animator)
 public:
  struct Pose {
    Vec2 at;
    Vec3 position;
    Vec3 rotation;  // Euler degrees
  };
  struct State {
    std::string name;
    std::vector<std::string> parameters;  // one or two names
    std::vector<Pose> poses;
  };
  std::vector<State> states;
  std::string defaultState;

  static void describe(Fields<Animator>& f);
  void awake() override;
  void update() override;

  // False (nothing changes) when there is no such state.
  bool play(const std::string& state);
  const std::string& currentState() const { return current_; }
  void setFloat(const std::string& name, float v) { params_[name] = v; }
  float getFloat(const std::string& name) const;

  // The pose of a state for parameters `p`, without applying it.
  static bool blend(const State& s, Vec2 p, Vec3& position, Quat& rotation);

 private:
  const State* find(const std::string& name) const;
  std::string current_;
  std::map<std::string, float, std::less<>> params_;
};

template <>
struct FieldCodec<Animator::State> {
  static std::string read(const json& j, Animator::State& v, LoadContext&, Component&);
};

}  // namespace sk
