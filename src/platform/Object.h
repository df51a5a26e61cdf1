// Scene objects: name, tag, layer, active flag, transform hierarchy and components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Message.h"

namespace sk {

class Engine;
class GameObject;
class Component;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  // Keeps the world pose by default, as designers expect when re-parenting.
  void setParent(Transform* p, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  Transform* child(int i) const { return children_[size_t(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  // Path of child names ("Body/Wheel"); skips objects being destroyed.
  Transform* find(std::string_view path) const;
  // This transform or the first below it, depth-first, whose object has the name; skips
  // objects being destroyed (and what hangs below them).
  Transform* findInTree(std::string_view name);
  // Every such one, in the same order.
  void findAllInTree(std::string_view name, std::vector<Transform*>& out);
  Transform* root();
  bool isChildOf(const Transform* other) const;
  int siblingIndex() const;

  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void setLocalPosition(Vec3 p) { localPos_ = p; touch(); }
  void setLocalRotation(Quat q) { localRot_ = q.normalized(); touch(); }
  void setLocalScale(Vec3 s) { localScale_ = s; touch(); }
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

  Vec3 position() const { return world().position; }
  Quat rotation() const { return world().rotation; }
  Vec3 lossyScale() const { return world().scale; }
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(Vec3 p, Quat q) { setPosition(p); setRotation(q); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }
  void translate(Vec3 d, bool worldSpace = false);
  void rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void lookAt(Vec3 target, Vec3 up = Vec3::up());

  // Bumped whenever code moves this transform; the physics layer uses it to notice teleports.
  uint32_t revision() const { return revision_; }

 private:
  friend class Engine;
  friend class GameObject;
  // The world pose, worked out from the parent's when first asked for after a change here or
  // above (the same arithmetic as a walk up the hierarchy, so the values are the same).
  struct World {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
  };
  const World& world() const {
    if (stale_) refreshWorld();
    return world_;
  }
  void refreshWorld() const;
  // Marks this transform and everything below it stale; a stale one's children are all stale (a
  // transform is worked out only after its parent, so none below a stale one can be fresh).
  void invalidate() {
    if (stale_) return;
    stale_ = true;
    for (Transform* c : children_) c->invalidate();
  }
  void touch() {
    ++revision_;
    invalidate();
  }
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_;
  Quat localRot_;
  Vec3 localScale_ = Vec3::one();
  uint32_t revision_ = 0;
  mutable bool stale_ = true;
  mutable World world_;
};

class GameObject : public Tracked {
 public:
  GameObject(Engine& engine, std::string name, bool prototype = false);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Engine& engine() const { return engine_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool compareTag(std::string_view t) const { return tag == t; }
  // True once destroy was called; the object goes at the end of the frame.
  bool destroying() const { return destroying_; }
  bool isPrototype() const { return prototype_; }

  template <class T, class... A>
  T* addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  Component* addComponent(const std::string& typeName);

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get()); p && !isDying(c.get())) return p;
    return nullptr;
  }
  template <class T>
  void getComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get()); p && !isDying(c.get())) out.push_back(p);
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // Calls f(T&) for each of them, in the same order, building no list; f must not add or remove
  // components or children.
  template <class T, class F>
  void forEachComponentInChildren(const F& f, bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto p = t->gameObject().getComponent<T>()) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the named message on every component of this object that answers it; the first
  // answer is returned. No receiver: no answer.
  MsgResult sendMessage(std::string_view message, const MsgArg& arg = {});
  // The same on this object and all its descendants.
  MsgResult broadcastMessage(std::string_view message, const MsgArg& arg = {});
  bool answers(std::string_view message) const;

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend class Content;
  void attach(std::unique_ptr<Component> c);
  static bool isDying(const Component* c);
  void refreshActive(bool parentActive);

  Engine& engine_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool prototype_ = false;
  bool survivesLoad_ = false;
  bool awakeDone_ = false;  // false while the loader is still filling the tree
  bool gone_ = false;       // disable/destroy already delivered
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto p = getComponent<T>()) return p;
  for (Transform* c : transform_.children())
    if (!c->gameObject().destroying())
      if (auto p = c->gameObject().getComponentInChildren<T>(includeInactive)) return p;
  return nullptr;
}
template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  forEachComponentInChildren<T>([&out](T& c) { out.push_back(&c); }, includeInactive);
}
template <class T, class F>
void GameObject::forEachComponentInChildren(const F& f, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto p = dynamic_cast<T*>(c.get()); p && !isDying(c.get())) f(*p);
  for (Transform* c : transform_.children())
    if (!c->gameObject().destroying()) c->gameObject().forEachComponentInChildren<T>(f, includeInactive);
}

}  // namespace sk
