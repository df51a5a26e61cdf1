// Designer fields and messages, declared once per component type in a small table:
//
//   static void describe(sk::Fields<Game>& f) {
//     f.field("MaxHealth", &Game::MaxHealth).message("addTime", &Game::addTime);
//   }
//
// The content loader sets fields from data by these names and reports anything unknown or
// mistyped; messages are what the object answers to by name.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Message.h"
#include "platform/Template.h"

namespace sk {

using json = nlohmann::json;

// Collects object references while a tree loads; they are resolved once the whole tree exists.
struct LoadContext {
  // Each entry keeps a reference to the field it will fill and to this context. The list therefore
  // has to run while this context is alive and before the vectors that hold such fields are
  // resized.
  std::vector<std::function<void()>> fixups;
  std::function<GameObject*(const std::string& path, Component& from)> resolve;
};

// One field that data can set. The setter takes the Component base and casts back to the declaring
// type, so give it only a component of the type whose table it came from.
struct FieldDesc {
  std::string name;
  // Returns an empty string on success, else what was wrong.
  std::function<std::string(Component&, const json&, LoadContext&)> set;
};

struct MessageDesc {
  std::string name;
  // Bound to the declaring type in the same way as a field's setter. A method that returns nothing
  // still answers, with a default MsgArg.
  std::function<MsgResult(Component&, const MsgArg&)> call;
};

// One type's table: how to make an instance, and which names data and messages can reach.
// registerComponentType fills it, and the searches run front to back, so the first declaration of
// a repeated name answers.
struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldDesc> fields;
  std::vector<MessageDesc> messages;
  // Null means the type declares no such field. The result points into the vector, so it goes
  // stale if another field is added.
  const FieldDesc* findField(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const MessageDesc* findMessage(std::string_view n) const {
    for (auto& m : messages)
      if (m.name == n) return &m;
    return nullptr;
  }
};

// Every registered component type by name.
class ComponentRegistry {
 public:
  static ComponentRegistry& instance();
  // Makes the entry on first use. A repeated name gets the same entry back, with whatever was
  // already added to it.
  ComponentType& add(const std::string& name);
  const ComponentType* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  // The transparent comparison lets find take a string_view without building a string. Each
  // ComponentType stays at one address as the map grows, which the references kept by staticType
  // depend on.
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types_;
};

// Reading field values from JSON.
template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static std::string read(const json& j, bool& v, LoadContext&, Component&) {
    if (j.is_boolean()) { v = j.get<bool>(); return {}; }
    // A flag may also be written as 0 or 1. A 2 is refused, and so is 1.0, because the JSON
    // library holds that as a floating-point number.
    if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) { v = j.get<int64_t>() == 1; return {}; }
    return "expects true or false";
  }
};
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string read(const json& j, T& v, LoadContext&, Component&) {
    if (!j.is_number_integer()) return "expects a whole number";
    auto x = j.get<int64_t>();
    // The value is read at 64 bits and compared before it is narrowed: 300 for an 8-bit unsigned
    // field is reported here, where the cast alone would turn it into 44.
    if (x < int64_t(std::numeric_limits<T>::min()) || x > int64_t(std::numeric_limits<T>::max()))
      return "is out of range";
    v = T(x);
    return {};
  }
};
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string read(const json& j, T& v, LoadContext&, Component&) {
    // Whole numbers pass as well, so 5 in the data fills a float field with 5.0.
    if (!j.is_number()) return "expects a number";
    v = j.get<T>();
    return {};
  }
};
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static std::string read(const json& j, T& v, LoadContext&, Component&) {
    if (!j.is_number_integer()) return "expects the enumeration's number";
    v = T(j.get<int64_t>());
    return {};
  }
};
template <>
struct FieldCodec<std::string> {
  static std::string read(const json& j, std::string& v, LoadContext&, Component&) {
    if (!j.is_string()) return "expects text";
    v = j.get<std::string>();
    return {};
  }
};
template <>
struct FieldCodec<TemplateRef> {
  static std::string read(const json& j, TemplateRef& v, LoadContext&, Component&) {
    // Null clears the reference, and TemplateRef::prototype then returns null for the empty name.
    // For text, only the name is stored; this read does not look the template up.
    if (j.is_null()) { v = {}; return {}; }
    if (!j.is_string()) return "expects a template name";
    v.name = j.get<std::string>();
    return {};
  }
};
std::string readFloats(const json& j, float* out, int n);
template <>
struct FieldCodec<Vec3> {
  static std::string read(const json& j, Vec3& v, LoadContext&, Component&) {
    float f[3];
    auto e = readFloats(j, f, 3);
    // Assigned only once all three numbers are read, so a bad list leaves the field with its
    // earlier value. The other readers built on readFloats keep the same rule.
    if (e.empty()) v = {f[0], f[1], f[2]};
    return e;
  }
};
template <>
struct FieldCodec<Vec2> {
  static std::string read(const json& j, Vec2& v, LoadContext&, Component&) {
    float f[2];
    auto e = readFloats(j, f, 2);
    if (e.empty()) v = {f[0], f[1]};
    return e;
  }
};
template <>
struct FieldCodec<Quat> {  // written as Euler degrees [x, y, z]
  static std::string read(const json& j, Quat& v, LoadContext&, Component&) {
    float f[3];
    auto e = readFloats(j, f, 3);
    if (e.empty()) v = Quat::euler(f[0], f[1], f[2]);
    return e;
  }
};
template <>
struct FieldCodec<Color> {  // [r, g, b] or [r, g, b, a], 0 to 1
  static std::string read(const json& j, Color& v, LoadContext&, Component&) {
    // The fourth entry starts at 1 and a three-number list never touches it, so [1, 0, 0] becomes
    // opaque red {1, 0, 0, 1}.
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
      auto e = readFloats(j, f, 3);
      if (!e.empty()) return e;
    } else {
      // Anything but a three-item list lands here, including values that are no list at all, so
      // the message names both accepted forms.
      auto e = readFloats(j, f, 4);
      if (!e.empty()) return "expects [r, g, b] or [r, g, b, a]";
    }
    v = {f[0], f[1], f[2], f[3]};
    return {};
  }
};
// A reference to another object of the same scene or template, by path from its root.
template <>
struct FieldCodec<Handle<GameObject>> {
  static std::string read(const json& j, Handle<GameObject>& v, LoadContext& ctx, Component& c) {
    if (j.is_null()) { v = {}; return {}; }
    if (!j.is_string()) return "expects an object path";
    std::string path = j.get<std::string>();
    Handle<Component> self(&c);
    // The target may not exist yet while the tree loads, so the write is put off. The owner is
    // held by handle and checked first, because v belongs to it and must not be written once the
    // owner is gone.
    ctx.fixups.push_back([&v, path, self, &ctx]() {
      if (auto* from = self.get()) v = ctx.resolve(path, *from);
    });
    return {};
  }
};
// Data names the object, not the component: the path finds the object and the field's own type T
// picks the component on it.
template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string read(const json& j, Handle<T>& v, LoadContext& ctx, Component& c) {
    if (j.is_null()) { v = {}; return {}; }
    if (!j.is_string()) return "expects an object path";
    std::string path = j.get<std::string>();
    Handle<Component> self(&c);
    ctx.fixups.push_back([&v, path, self, &ctx]() {
      // A path that resolves to nothing leaves v as it was, unlike the object reference above,
      // which takes the null.
      if (auto* from = self.get())
        if (GameObject* o = ctx.resolve(path, *from)) v = o->getComponent<T>();
    });
    return {};
  }
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string read(const json& j, std::vector<T>& v, LoadContext& ctx, Component& c) {
    if (!j.is_array()) return "expects a list";
    // The list replaces the old contents instead of merging with them. The full size is set before
    // the loop because items that are references queue fixups holding the address of v[i], and
    // growing the vector item by item would move them.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      auto e = FieldCodec<T>::read(j[i], v[i], ctx, c);
      // Puts the position, counted from 0, before the item's own message, as in "item 2 expects a
      // number". Nested lists build up a trail such as "item 1 item 0 expects a number".
      if (!e.empty()) return "item " + std::to_string(i) + " " + e;
    }
    return {};
  }
};

namespace detail {
// Turns a message's argument into the type the receiving method takes. The target type alone picks
// the conversion, so sender and receiver need not agree on the kind of number.
template <class A>
bool msgTo(const MsgArg& m, A& out) {
  using D = std::decay_t<A>;
  // bool has to be tested first, since it also counts as an integral type and would otherwise go
  // through toInt.
  if constexpr (std::is_same_v<D, bool>) { out = msg::toBool(m); return true; }
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) { out = D(msg::toInt(m)); return true; }
  else if constexpr (std::is_floating_point_v<D>) { out = D(msg::toFloat(m)); return true; }
  else if constexpr (std::is_same_v<D, std::string>) { out = msg::toString(m); return true; }
  else if constexpr (std::is_same_v<D, GameObject*>) {
    // A message carrying something other than an object gives null, so a method taking a
    // GameObject pointer must be ready for it.
    auto p = std::get_if<GameObject*>(&m);
    out = p ? *p : nullptr;
    return true;
  } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Component, std::remove_pointer_t<D>>) {
    auto p = std::get_if<Component*>(&m);
    // The message holds a plain Component pointer, so the cast checks the real type: a component
    // of another type arrives as null.
    out = p ? dynamic_cast<D>(*p) : nullptr;
    return true;
  } else {
    // The condition depends on D, so it fails only when this branch is compiled for a type that
    // none of the cases above accept.
    static_assert(sizeof(D) == 0, "unsupported message argument type");
  }
}
// The way back from msgTo: wraps a method's result for the sender. Enumerations and integers other
// than bool travel as int, floating-point values as float, and component pointers as their
// Component base.
template <class R>
MsgArg msgFrom(R&& r) {
  using D = std::decay_t<R>;
  if constexpr (std::is_same_v<D, bool>) return MsgArg(bool(r));
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return MsgArg(int(r));
  else if constexpr (std::is_floating_point_v<D>) return MsgArg(float(r));
  else if constexpr (std::is_same_v<D, std::string>) return MsgArg(std::string(r));
  else if constexpr (std::is_same_v<D, GameObject*>) return MsgArg(r);
  else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Component, std::remove_pointer_t<D>>)
    return MsgArg(static_cast<Component*>(r));
  else static_assert(sizeof(D) == 0, "unsupported message result type");
}
}  // namespace detail

// Passed to a component's describe to fill in its ComponentType. Each call appends one entry and
// returns the builder, so calls can be chained.
template <class T>
class Fields {
 public:
  explicit Fields(ComponentType& t) : t_(t) {}
  // `B` is T or a base of it: a component may declare the fields it inherits.
  template <class M, class B>
    requires std::is_base_of_v<B, T>
  Fields& field(const char* name, M B::*member) {
    // The closure keeps the pointer to the member, not an object, so one entry serves every
    // instance of T. The codec is chosen at compile time from the member's type M, so a type
    // without a FieldCodec does not compile.
    t_.fields.push_back({name, [member](Component& c, const json& j, LoadContext& ctx) {
                           return FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx, c);
                         }});
    return *this;
  }
  template <class R, class B, class... A>
    requires std::is_base_of_v<B, T>
  Fields& message(const char* name, R (B::*fn)(A...)) {
    return addMessage<R, A...>(name, fn);
  }
  // Same as above for const methods, whose pointers are a different type and would not match the
  // first overload.
  template <class R, class B, class... A>
    requires std::is_base_of_v<B, T>
  Fields& message(const char* name, R (B::*fn)(A...) const) {
    return addMessage<R, A...>(name, fn);
  }

 private:
  template <class R, class... A, class F>
  Fields& addMessage(const char* name, F fn) {
    // A MsgArg carries a single value, so there would be nothing to fill a second parameter from.
    static_assert(sizeof...(A) <= 1, "messages take at most one argument");
    t_.messages.push_back({name, [fn](Component& c, const MsgArg& m) -> MsgResult {
                             T& self = static_cast<T&>(c);
                             if constexpr (sizeof...(A) == 0) {
                               if constexpr (std::is_void_v<R>) { std::invoke(fn, self); return MsgArg{}; }
                               else return detail::msgFrom(std::invoke(fn, self));
                             } else {
                               // Decayed types give the argument storage of its own: a method
                               // taking const std::string& is handed a reference to the string
                               // held here, which lasts until the call returns.
                               std::tuple<std::decay_t<A>...> args;
                               detail::msgTo(m, std::get<0>(args));
                               if constexpr (std::is_void_v<R>) { std::invoke(fn, self, std::get<0>(args)); return MsgArg{}; }
                               else return detail::msgFrom(std::invoke(fn, self, std::get<0>(args)));
                             }
                           }});
    return *this;
  }
  ComponentType& t_;
};

// Adds T to the registry under name and fills its table. SK_REGISTER_COMPONENT calls this through
// a function-local static, so it runs once per type; a second run would append the fields and
// messages again.
template <class T>
const ComponentType& registerComponentType(const char* name) {
  ComponentType& t = ComponentRegistry::instance().add(name);
  t.create = [] { return std::unique_ptr<Component>(new T()); };
  // A type without a describe is registered with no fields or messages. One inherited from a base
  // and taking Fields of that base does not match Fields<T>, so a derived type needs its own
  // describe that lists the inherited members it wants.
  if constexpr (requires(Fields<T>& f) { T::describe(f); }) {
    Fields<T> f(t);
    T::describe(f);
  }
  return t;
}

}  // namespace sk

// In the class body.
#define SK_COMPONENT(T)                           \
 public:                                          \
  static const ::sk::ComponentType& staticType(); \
  const ::sk::ComponentType& type() const override { return staticType(); }

// In the .cpp, in the class's namespace.
#define SK_REGISTER_COMPONENT(T)                                                   \
  const ::sk::ComponentType& T::staticType() {                                     \
    static const ::sk::ComponentType& t = ::sk::registerComponentType<T>(#T);      \
    return t;                                                                      \
  }                                                                                \
  [[maybe_unused]] static const bool sk_registered_##T = (T::staticType(), true);
