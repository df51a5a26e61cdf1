/*
 * Loads named states from JSON and, every frame, moves the object to a weighted mix of the current
 * state's poses. The codec fills the states and returns an error text, empty when all is well. The
 * current state is kept by name, so awake and play only store a name, and update looks the state
 * up again before it reads the parameters and hands them to blend. A name that matches no state
 * leaves the transform as it is.
 */
#include "platform/Animator.h"

#include <cmath>

namespace sk {

SK_REGISTER_COMPONENT(Animator)

void Animator::describe(Fields<Animator>& f) {
  f.field("states", &Animator::states)
      .field("defaultState", &Animator::defaultState)
      .message("play", &Animator::play);
}

std::string FieldCodec<Animator::State>::read(const json& j, Animator::State& v, LoadContext& ctx, Component& c) {
  if (!j.is_object()) return "expects a state {\"name\", \"parameters\", \"poses\"}";
  for (auto& [key, value] : j.items())
    if (key != "name" && key != "parameters" && key != "poses") return "has an unknown key '" + key + "'";
  if (!j.contains("name") || !j["name"].is_string()) return "needs a \"name\"";
  v.name = j["name"].get<std::string>();
  if (j.contains("parameters")) {
    std::string e = FieldCodec<std::vector<std::string>>::read(j["parameters"], v.parameters, ctx, c);
    if (!e.empty()) return "\"parameters\" " + e;
    if (v.parameters.size() > 2) return "\"parameters\" takes one or two names";
  }
  v.poses.clear();
  if (!j.contains("poses")) return {};
  if (!j["poses"].is_array()) return "\"poses\" expects a list";
  for (const json& p : j["poses"]) {
    if (!p.is_object()) return "each pose expects {\"at\", \"position\", \"rotation\"}";
    Animator::Pose pose;
    for (auto& [key, value] : p.items()) {
      std::string e;
      if (key == "at") {
        // A bare number places the pose on the first axis: "at": 3 becomes (3, 0). That fits
        // update, which reads 0 for a second parameter the state does not name.
        if (value.is_number()) pose.at = {value.get<float>(), 0};
        else e = FieldCodec<Vec2>::read(value, pose.at, ctx, c);
      } else if (key == "position") {
        e = FieldCodec<Vec3>::read(value, pose.position, ctx, c);
      } else if (key == "rotation") {
        e = FieldCodec<Vec3>::read(value, pose.rotation, ctx, c);
      } else {
        e = "is not a pose key";
      }
      if (!e.empty()) return "pose \"" + key + "\" " + e;
    }
    v.poses.push_back(pose);
  }
  return {};
}

const Animator::State* Animator::find(const std::string& name) const {
  for (const State& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::awake() {
  // A state played before awake wins over the default one.
  if (current_.empty() && !defaultState.empty()) play(defaultState);
}

bool Animator::play(const std::string& state) {
  if (!find(state)) return false;
  current_ = state;
  return true;
}

float Animator::getFloat(const std::string& name) const {
  auto it = params_.find(name);
  return it == params_.end() ? 0.f : it->second;
}

// Leaves both outputs untouched when it returns false. Example: poses at (0, 0) and (3, 0) with p
// = (1, 0) have squared distances 1 and 4, so weights 1 and 0.25; over the total of 1.25 they
// count 0.8 and 0.2.
bool Animator::blend(const State& s, Vec2 p, Vec3& position, Quat& rotation) {
  if (s.poses.empty()) return false;
  // Inverse square distance: smooth between poses, exactly a pose on it.
  float total = 0;
  Vec3 pos;
  float q[4] = {0, 0, 0, 0};
  Quat first = Quat::euler(s.poses.front().rotation);
  for (const Pose& pose : s.poses) {
    Vec2 d = p - pose.at;
    float d2 = d.x * d.x + d.y * d.y;
    // The limit is on the squared distance, so it catches points within 0.00001 of a pose, where 1
    // / d2 would blow up or divide by zero.
    if (d2 < 1e-10f) {
      position = pose.position;
      rotation = Quat::euler(pose.rotation);
      return true;
    }
    float w = 1.f / d2;
    total += w;
    pos = pos + pose.position * w;
    Quat r = Quat::euler(pose.rotation);
    // The same hemisphere as the first, so the sum does not cancel out.
    float dot = r.x * first.x + r.y * first.y + r.z * first.z + r.w * first.w;
    float sign = dot < 0 ? -1.f : 1.f;
    q[0] += sign * w * r.x;
    q[1] += sign * w * r.y;
    q[2] += sign * w * r.z;
    q[3] += sign * w * r.w;
  }
  position = pos * (1.f / total);
  // The sum of weighted quaternions is not of unit length; normalizing also makes a division by
  // total needless here.
  rotation = Quat(q[0], q[1], q[2], q[3]).normalized();
  return true;
}

void Animator::update() {
  const State* s = find(current_);
  if (!s) return;
  Vec2 p{s->parameters.size() > 0 ? getFloat(s->parameters[0]) : 0.f,
         s->parameters.size() > 1 ? getFloat(s->parameters[1]) : 0.f};
  Vec3 pos;
  Quat rot;
  if (!blend(*s, p, pos, rot)) return;
  transform().setLocalPosition(pos);
  transform().setLocalRotation(rot);
}

}  // namespace sk
