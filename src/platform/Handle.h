// Weak handles: a reference to an object or component that goes empty when the target is
// destroyed. Anything kept across frames points through one of these.
#pragma once
#include <memory>

namespace sk {

class Tracked {
 public:
  Tracked() : ctl_(std::make_shared<Tracked*>(this)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { *ctl_ = nullptr; }
  const std::shared_ptr<Tracked*>& control() const { return ctl_; }

 private:
  std::shared_ptr<Tracked*> ctl_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : ctl_(p ? static_cast<const Tracked*>(p)->control() : nullptr) {}
  template <class U>
  Handle(const Handle<U>& o) : Handle(static_cast<T*>(o.get())) {}
  T* get() const { return ctl_ && *ctl_ ? static_cast<T*>(static_cast<Tracked*>(*ctl_)) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { ctl_.reset(); }

 private:
  std::shared_ptr<Tracked*> ctl_;
};

// A weak reference to a component through an interface it implements, for code that knows
// the interface but not the component (a lower layer reaching a higher one): empty once the
// component is gone.
template <class I>
class InterfaceHandle {
 public:
  InterfaceHandle() = default;
  InterfaceHandle(std::nullptr_t) {}
  InterfaceHandle(I* p) {
    if (auto* t = dynamic_cast<Tracked*>(p)) {
      ctl_ = t->control();
      iface_ = p;
    }
  }
  I* get() const { return ctl_ && *ctl_ ? iface_ : nullptr; }
  I* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ctl_.reset();
    iface_ = nullptr;
  }

 private:
  std::shared_ptr<Tracked*> ctl_;
  I* iface_ = nullptr;
};

}  // namespace sk
