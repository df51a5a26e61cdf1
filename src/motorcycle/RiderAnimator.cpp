/*
 * Rebuilds the rider's pose on each pass from rest transforms, a blended state pose and
 * corrections laid on top. evaluate() fixes the order: applyPose writes local transforms,
 * applyTurn adds the roll, listeners set their goals, then applyLook and reach work from the
 * transforms as they stand by then. The shared state is parts_, filled by part(), which takes a
 * part's transform at first lookup as its rest pose, so a part should be looked up before anything
 * moves it. Play() only sets up a blend; the next evaluate() moves the body.
 */
#include "motorcycle/RiderAnimator.h"

#include <cmath>

#include "motorcycle/AnimatorIK.h"
#include "platform/Engine.h"

namespace sk {

namespace {

// Returns an empty string on success; on an error it returns the text and leaves out unchanged.
std::string readVec3(const json& j, Vec3& out) {
  float f[3];
  std::string e = readFloats(j, f, 3);
  if (e.empty()) out = {f[0], f[1], f[2]};
  return e;
}

}  // namespace

// The angle comes from the dot product and the axis from the cross product: +x onto +y gives c =
// 0, so 90 degrees about +z. A zero vector gives no rotation.
Quat fromToRotation(Vec3 a, Vec3 b) {
  a = a.normalized();
  b = b.normalized();
  if (a.sqrLength() == 0 || b.sqrLength() == 0) return {};
  // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
  float c = std::clamp(dot(a, b), -1.f, 1.f);
  Vec3 axis = cross(a, b);
  if (axis.sqrLength() < 1e-12f) {
    if (c > 0) return {};
    // Opposite: any axis normal to a.
    axis = std::fabs(a.x) < 0.9f ? cross(a, Vec3::right()) : cross(a, Vec3::up());
  }
  return Quat::angleAxis(std::acos(c) * kRad2Deg, axis);
}

std::string FieldCodec<RiderPose>::read(const json& j, RiderPose& v, LoadContext&, Component&) {
  if (!j.is_object()) return "expects a state object";
  if (!j.contains("name") || !j["name"].is_string()) return "state needs a \"name\"";
  v.name = j["name"].get<std::string>();
  v.parts.clear();
  // Unknown keys are errors, so a misspelt field is reported instead of silently ignored.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "name" && it.key() != "parts") return "state has no field \"" + it.key() + "\"";
  if (!j.contains("parts")) return {};
  if (!j["parts"].is_object()) return "state \"" + v.name + "\": \"parts\" expects an object";
  for (auto it = j["parts"].begin(); it != j["parts"].end(); ++it) {
    RiderPartPose p;
    p.part = it.key();
    const json& pj = *it;
    std::string e;
    if (pj.is_array()) {
      e = readVec3(pj, p.rotation);
    } else if (pj.is_object()) {
      for (auto f = pj.begin(); f != pj.end() && e.empty(); ++f) {
        if (f.key() == "rotation") e = readVec3(*f, p.rotation);
        else if (f.key() == "position") { e = readVec3(*f, p.position); p.hasPosition = true; }
        else e = "has no field \"" + f.key() + "\"";
      }
    } else {
      e = "expects [x, y, z] or {rotation, position}";
    }
    if (!e.empty()) return "state \"" + v.name + "\" part \"" + p.part + "\" " + e;
    v.parts.push_back(p);
  }
  return {};
}

void RiderAnimator::describe(Fields<RiderAnimator>& f) {
  f.field("states", &RiderAnimator::states)
      .field("blendTime", &RiderAnimator::blendTime)
      .field("turnPart", &RiderAnimator::turnPart)
      .field("turnDegrees", &RiderAnimator::turnDegrees)
      .field("headPart", &RiderAnimator::headPart)
      .field("faceAxis", &RiderAnimator::faceAxis)
      .field("lookLimit", &RiderAnimator::lookLimit)
      .field("rightArm", &RiderAnimator::rightArm)
      .field("leftArm", &RiderAnimator::leftArm)
      .message("Play", &RiderAnimator::PlayState)
      .message("SetLookAtWeight", &RiderAnimator::SetLookAtWeight);
}

// The lookups are made for their side effect: part() stores each rest transform.
void RiderAnimator::start() {
  // Every part this animator moves, as the template built it.
  for (auto& s : states)
    for (auto& pp : s.parts) part(pp.part);
  part(turnPart);
  part(headPart);
  for (auto& n : rightArm) part(n);
  for (auto& n : leftArm) part(n);
}

const RiderPose* RiderAnimator::findPose(std::string_view name) const {
  for (auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

float RiderAnimator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

Transform* RiderAnimator::part(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = parts_.find(name);
  // A handle whose object is gone is dropped and the name searched again, so a replacement part
  // gets its own rest pose.
  if (it != parts_.end()) {
    if (GameObject* o = it->second.object.get()) return &o->transform();
    parts_.erase(it);
  }
  Transform* t = transform().findInTree(name);
  if (!t) return nullptr;
  Vec3 p = t->localPosition();
  Quat q = t->localRotation();
  parts_[name] = Part{&t->gameObject(), p, p, p, q, q, q};
  return t;
}

void RiderAnimator::Play(std::string_view s, int layer) {
  // Asking for the current state again does nothing, so repeated calls do not restart the blend.
  if (layer != 0 || s == state_) return;
  state_ = s;
  blend_ = blendTime > 0 ? 0.f : 1.f;
  if (const RiderPose* pose = findPose(s))
    for (auto& pp : pose->parts) part(pp.part);
  // Blend from the pose shown now.
  for (auto& [name, p] : parts_) {
    // Taken from the base pose, not the live transform: that one also holds lean, look and reach,
    // which are added again on each pass and would count twice during the blend.
    p.fromPosition = p.basePosition;
    p.fromRotation = p.baseRotation;
  }
}

bool RiderAnimator::IsInState(int layer, std::string_view s) const { return layer == 0 && state_ == s; }

void RiderAnimator::update() { evaluate(engine().time().deltaTime); }

// Every part the animator moves starts the frame from the pose, so the lean, the look and the
// reach never pile up from frame to frame.
void RiderAnimator::applyPose(float dt) {
  // With blendTime 0.25 and dt 0.05 the blend grows by 0.2 a pass, so it takes about five.
  if (blend_ < 1) blend_ = blendTime > 0 ? std::min(1.f, blend_ + dt / blendTime) : 1.f;
  const RiderPose* pose = findPose(state_);
  for (auto it = parts_.begin(); it != parts_.end();) {
    Part& p = it->second;
    GameObject* o = p.object.get();
    if (!o) {
      it = parts_.erase(it);
      continue;
    }
    // Rest is the default target: parts the state leaves out go back to it, as does the whole body
    // when no pose has the state's name.
    Vec3 toPos = p.restPosition;
    Quat toRot = p.restRotation;
    if (pose)
      for (auto& pp : pose->parts)
        if (pp.part == it->first) {
          toRot = Quat::euler(pp.rotation);
          if (pp.hasPosition) toPos = pp.position;
        }
    p.baseRotation = blend_ >= 1 ? toRot : Quat::slerp(p.fromRotation, toRot, blend_);
    p.basePosition = blend_ >= 1 ? toPos : lerp(p.fromPosition, toPos, blend_);
    o->transform().setLocalRotation(p.baseRotation);
    o->transform().setLocalPosition(p.basePosition);
    ++it;
  }
}

void RiderAnimator::applyTurn() {
  Transform* t = part(turnPart);
  if (!t) return;
  float turn = GetFloat("Turn");
  if (turn == 0) return;
  // Multiplying on the right rolls about the part's own z axis, on top of the pose: Turn 0.5 with
  // turnDegrees 18 gives 9 degrees.
  t->setLocalRotation(t->localRotation() * Quat::euler(0, 0, turn * turnDegrees));
}

void RiderAnimator::applyLook() {
  if (lookWeight_ <= 0) return;
  Transform* head = part(headPart);
  if (!head) return;
  Vec3 toTarget = lookAt_ - head->position();
  if (toTarget.sqrLength() < 1e-8f) return;
  Quat parentRot = head->parent() ? head->parent()->rotation() : Quat{};
  // Both directions are expressed in the parent's space, where the head's local rotation applies.
  Vec3 want = parentRot.inverse() * toTarget.normalized();
  Vec3 face = head->localRotation() * faceAxis;
  Quat turn = fromToRotation(face, want);
  float angle = angleBetween(Quat{}, turn);
  // Never further than a neck turns.
  float limit = angle > lookLimit && angle > 0 ? lookLimit / angle : 1.f;
  // Slerp from no rotation scales the angle: a 140 degree turn with lookLimit 70 and weight 0.5
  // becomes 140 * 0.5 * 0.5 = 35 degrees.
  turn = Quat::slerp(Quat{}, turn, limit * lookWeight_);
  head->setLocalRotation(turn * head->localRotation());
}

void RiderAnimator::reach(const std::vector<std::string>& arm, const Goal& g) {
  if (arm.size() < 3 || (g.positionWeight <= 0 && g.rotationWeight <= 0)) return;
  Transform* upper = part(arm[0]);
  Transform* fore = part(arm[1]);
  Transform* hand = part(arm[2]);
  if (!upper || !fore || !hand) return;
  if (g.positionWeight > 0) {
    Vec3 s = upper->position(), e = fore->position(), h = hand->position();
    float l1 = (e - s).length(), l2 = (h - e).length();
    Vec3 target = h + (g.position - h) * g.positionWeight;
    Vec3 toT = target - s;
    float d = toT.length();
    if (l1 > 1e-4f && l2 > 1e-4f && d > 1e-4f) {
      Vec3 dir = toT / d;
      // Keeps the triangle solvable: bones of 0.3 and 0.25 hold d between 0.051 and 0.549, so a
      // goal too far away gives a nearly straight arm pointing at it.
      d = std::clamp(d, std::fabs(l1 - l2) + 1e-3f, l1 + l2 - 1e-3f);
      // Law of cosines for the angle at the shoulder: l1 = l2 = d = 1 gives 0.5, so 60 degrees off
      // the line to the target.
      float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.f, 1.f);
      // Bend the elbow on the side it already bends to.
      Vec3 hint = (e - s) - dir * dot(e - s, dir);
      // A straight arm has no bend side to keep, so a perpendicular is picked.
      if (hint.sqrLength() < 1e-8f) hint = cross(dir, Vec3::right());
      hint = hint.normalized();
      Vec3 elbow = s + dir * (l1 * cosA) + hint * (l1 * std::sqrt(std::max(0.f, 1 - cosA * cosA)));
      upper->setRotation(fromToRotation(e - s, elbow - s) * upper->rotation());
      // Read again because turning the upper arm carries the forearm and hand with it.
      Vec3 e2 = fore->position(), h2 = hand->position();
      Vec3 reachTo = s + dir * d;
      fore->setRotation(fromToRotation(h2 - e2, reachTo - e2) * fore->rotation());
    }
  }
  // Comes last, since turning the arm bones turns the hand too.
  if (g.rotationWeight > 0) hand->setRotation(Quat::slerp(hand->rotation(), g.rotation, g.rotationWeight));
}

void RiderAnimator::evaluate(float dt) {
  applyPose(dt);
  applyTurn();
  // Gathered anew on each pass, so listeners added or removed meanwhile are noticed; the vector is
  // reused.
  listeners_.clear();
  gameObject().getComponents<AnimatorIK>(listeners_);
  for (AnimatorIK* l : listeners_)
    if (auto* c = dynamic_cast<Component*>(l); c && c->isActiveAndEnabled()) l->OnAnimatorIK(0);
  applyLook();
  reach(rightArm, goal(AvatarIKGoal::RightHand));
  reach(leftArm, goal(AvatarIKGoal::LeftHand));
}

SK_REGISTER_COMPONENT(RiderAnimator)

}  // namespace sk
