/*
 * Keeps the scene tree: transforms hold the links and poses, game objects hold the active state
 * and components. Setters store local values and mark the cached world poses below them stale; the
 * next read works them out again from the parent down. Active changes also run down the tree, and
 * messages go to an object's components and, when broadcast, to its descendants. The engine is
 * told about new parents, and for objects that are not prototypes about active changes and added
 * components.
 */
#include "platform/Object.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"

namespace sk {

// ---- Transform ----

void Transform::setParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  // Walks up from the new parent, which also catches p being this transform. A loop would make
  // upward walks such as root() endless.
  for (Transform* t = p; t; t = t->parent_)
    if (t == this) {
      log::warning("cannot make " + owner_.name + " a child of its own descendant");
      return;
    }
  // Read before the links change, because afterwards a refresh would use the new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Transform* old = parent_;
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    // parent_ is already the new one, so these setters convert the old world pose into its space.
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = p ? p->lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5. Where the parent's scale
    // is almost 0, the world value is kept undivided.
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  touch();
  // Comes last, so the engine finds links and pose settled; old is null if there was no parent.
  owner_.engine().reparented(owner_, old);
}

Transform* Transform::findInTree(std::string_view name) {
  if (owner_.destroying()) return nullptr;
  if (owner_.name == name) return this;
  for (Transform* c : children_)
    if (Transform* t = c->findInTree(name)) return t;
  return nullptr;
}

// Adds to out without clearing it.
void Transform::findAllInTree(std::string_view name, std::vector<Transform*>& out) {
  if (owner_.destroying()) return;
  if (owner_.name == name) out.push_back(this);
  for (Transform* c : children_) c->findAllInTree(name, out);
}

// Takes one name per round and settles on the first living child that has it. It does not go back:
// if the first of two "Body" children has no "Wheel", "Body/Wheel" gives null even if the second
// has one. An empty path gives this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_.name == part && !c->owner_.destroying()) {
        next = c;
        break;
      }
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::refreshWorld() const {
  if (!parent_) {
    world_ = {localPos_, localRot_, localScale_};
  } else {
    // Reading the parent refreshes it first if it is stale, so a transform becomes fresh only
    // under a fresh parent, which invalidate() relies on to stop early.
    Quat pr = parent_->rotation();
    Vec3 ps = parent_->lossyScale();
    // Scale, then rotate, then move: local (1, 0, 0) under an unrotated parent at (10, 0, 0) with
    // scale 2 lands at (12, 0, 0).
    world_.position = pr * scale(ps, localPos_) + parent_->position();
    world_.rotation = pr * localRot_;
    world_.scale = scale(ps, localScale_);
  }
  stale_ = false;
}

void Transform::setPosition(Vec3 p) {
  if (!parent_) {
    localPos_ = p;
  } else {
    // Undoes the steps of refreshWorld in reverse: move, rotation, scale.
    Vec3 l = parent_->rotation().inverse() * (p - parent_->position());
    Vec3 s = parent_->lossyScale();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    localPos_ = {div(l.x, s.x), div(l.y, s.y), div(l.z, s.z)};
  }
  touch();
}

void Transform::setRotation(Quat q) {
  // Normalizing keeps rounding errors from building up over repeated turns.
  localRot_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
  touch();
}

Vec3 Transform::transformPoint(Vec3 l) const { return rotation() * scale(lossyScale(), l) + position(); }
Vec3 Transform::inverseTransformPoint(Vec3 w) const {
  Vec3 l = rotation().inverse() * (w - position());
  Vec3 s = lossyScale();
  auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
  return {div(l.x, s.x), div(l.y, s.y), div(l.z, s.z)};
}

void Transform::translate(Vec3 d, bool worldSpace) {
  // The distance is in world units either way; only the direction follows the object's rotation,
  // not its scale.
  setPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::rotate(Vec3 e, bool worldSpace) {
  Quat q = Quat::euler(e);
  // Multiplying on the left turns about the world's axes, on the right about the object's own.
  if (worldSpace) setRotation(q * rotation());
  else setLocalRotation(localRot_ * q);
}

void Transform::lookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // A target at this very position gives no direction, so the rotation stays.
  if (d.sqrLength() > 1e-12f) setRotation(Quat::lookRotation(d, up));
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string n, bool prototype)
    : name(std::move(n)), engine_(engine), transform_(*this), prototype_(prototype) {}
GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  bool parentActive = !transform_.parent() || transform_.parent()->gameObject().activeInHierarchy();
  refreshActive(parentActive);
}

// Sets the flag before telling the engine, and reports a parent before its children. A child
// switched off itself stays inactive when its parent comes back.
void GameObject::refreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  bool changed = now != activeInHierarchy_;
  activeInHierarchy_ = now;
  if (changed && !prototype_) engine_.activeChanged(*this, now);
  for (Transform* c : transform_.children_) c->gameObject().refreshActive(now);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // The owner is set and the component stored by now, so the engine can reach the object through
  // it.
  if (!prototype_) engine_.onComponentAttached(raw);
}

Component* GameObject::addComponent(const std::string& typeName) {
  const ComponentType* t = ComponentRegistry::instance().find(typeName);
  if (!t) {
    log::error("no component type named " + typeName);
    return nullptr;
  }
  auto c = t->create();
  Component* raw = c.get();
  attach(std::move(c));
  return raw;
}

// Lets the templates in the header ask this while Component is only declared there.
bool GameObject::isDying(const Component* c) { return c->destroying_; }

MsgResult GameObject::sendMessage(std::string_view message, const MsgArg& arg) {
  MsgResult first;
  // Index loop: a receiver may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroying_) continue;
    MsgResult r = c->receive(message, arg);
    // Only the first answer is kept, but the remaining components are still called.
    if (r && !first) first = std::move(r);
  }
  return first;
}

// This object comes first, then each child's whole subtree in order, so an answer from higher up
// wins. A child being destroyed is skipped with everything below it.
MsgResult GameObject::broadcastMessage(std::string_view message, const MsgArg& arg) {
  MsgResult first = sendMessage(message, arg);
  for (size_t i = 0; i < transform_.children_.size(); ++i) {
    GameObject& c = transform_.children_[i]->gameObject();
    if (c.destroying()) continue;
    MsgResult r = c.broadcastMessage(message, arg);
    if (r && !first) first = std::move(r);
  }
  return first;
}

// Only asks; nothing is delivered.
bool GameObject::answers(std::string_view message) const {
  for (auto& c : components_)
    if (!c->destroying_ && c->answers(message)) return true;
  return false;
}

}  // namespace sk
