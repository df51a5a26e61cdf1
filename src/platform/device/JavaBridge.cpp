/*
 * Carries calls in both directions between the game and its simulated Java classes. Going out,
 * callStatic logs the call, finds the peer registered under the class name and returns its answer,
 * or an empty value that the as... helpers turn into a fallback. Coming back, sendMessageToObject
 * checks the listener table and posts the message to the current engine, so listenToPlugins must
 * have named the object and message beforehand.
 */
#include "platform/device/JavaBridge.h"

#include <set>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace sk::device {

// No conversion between types: an integer 1 gives the fallback, not true.
bool asBool(const JavaValue& v, bool fallback) {
  if (auto p = std::get_if<bool>(&v)) return *p;
  return fallback;
}
int32_t asInt(const JavaValue& v, int32_t fallback) {
  if (auto p = std::get_if<int32_t>(&v)) return *p;
  return fallback;
}
int64_t asLong(const JavaValue& v, int64_t fallback) {
  if (auto p = std::get_if<int64_t>(&v)) return *p;
  // Widening an int loses nothing; asInt does not accept a long in return.
  if (auto p = std::get_if<int32_t>(&v)) return *p;
  return fallback;
}
std::string asString(const JavaValue& v, const std::string& fallback) {
  if (auto p = std::get_if<std::string>(&v)) return *p;
  return fallback;
}
std::string describe(const JavaArg& a) {
  struct V {
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    // The suffix tells a long from an int: 5L against 5.
    std::string operator()(int64_t i) const { return std::to_string(i) + "L"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
  };
  return std::visit(V{}, a);
}

JavaValue DesktopJavaBridge::callStatic(const std::string& className, const std::string& method,
                                        const std::vector<JavaArg>& args) {
  // Recorded before the lookup, so calls to missing classes are listed too.
  calls_.push_back({className, method, args});
  // Cuts only past twice the limit: the 1025th entry trims the list to the latest 512.
  keepRecent(calls_, kCallsKept);
  auto it = classes_.find(className);
  // A class registered with a null peer counts as not found.
  if (it == classes_.end() || !it->second) {
    log::warning("Java class not found: " + className);
    return {};
  }
  bool known = true;
  // Keep the peer alive while it answers, even if it replaces itself.
  auto peer = it->second;
  JavaValue v = peer->callStatic(method, args, known);
  if (!known) log::warning("Java method not found: " + className + "." + method);
  return v;
}

void DesktopJavaBridge::registerClass(const std::string& className, std::shared_ptr<JavaClass> peer) {
  classes_[className] = std::move(peer);
}

std::shared_ptr<JavaClass> DesktopJavaBridge::findClass(const std::string& className) const {
  auto it = classes_.find(className);
  return it == classes_.end() ? nullptr : it->second;
}

std::vector<JavaCall> DesktopJavaBridge::callsOf(const std::string& method) const {
  std::vector<JavaCall> out;
  for (auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

namespace {
std::map<std::string, std::set<std::string>, std::less<>>& listeners() {
  static std::map<std::string, std::set<std::string>, std::less<>> l;
  return l;
}
}  // namespace

void listenToPlugins(const std::string& objectName, std::vector<std::string> messages) {
  // Adds to what the object already listens for; repeated names have no effect.
  listeners()[objectName].insert(messages.begin(), messages.end());
}

void sendMessageToObject(const std::string& objectName, const std::string& message, const std::string& text) {
  auto it = listeners().find(objectName);
  if (it == listeners().end() || !it->second.count(message)) {
    log::warning("a plugin message " + message + " for " + objectName + " is dropped: nothing listens for it there");
    return;
  }
  Engine* e = Engine::current();
  if (!e) return;
  // Captures copies, since the call runs after this function returned. The object is looked up
  // only then, as it may have come or gone meanwhile.
  e->post([e, objectName, message, text] {
    GameObject* o = e->find(objectName);
    if (!o) {
      log::debug("message " + message + " for missing object " + objectName);
      return;
    }
    o->sendMessage(message, MsgArg(text));
  });
}

}  // namespace sk::device
