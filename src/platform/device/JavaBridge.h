// The bridge to the phone's Java classes: static calls on a named class with text, integer,
// long and boolean arguments, and named messages with one text argument coming back to a named
// scene object. On the desktop the Java classes are simulated peers registered by name.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sk::device {

// Java String, int, long, boolean.
using JavaArg = std::variant<std::string, int32_t, int64_t, bool>;
// What a static call returns; empty for void methods and failed calls.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, std::string>;

struct JavaCall {
  std::string className;
  std::string method;
  std::vector<JavaArg> args;
};

bool asBool(const JavaValue& v, bool fallback = false);
int32_t asInt(const JavaValue& v, int32_t fallback = 0);
int64_t asLong(const JavaValue& v, int64_t fallback = 0);
std::string asString(const JavaValue& v, const std::string& fallback = {});
std::string describe(const JavaArg& a);

// One simulated Java class.
class JavaClass {
 public:
  virtual ~JavaClass() = default;
  // Unknown methods answer `known = false`; the bridge logs them like a missing Java method.
  virtual JavaValue callStatic(const std::string& method, const std::vector<JavaArg>& args, bool& known) = 0;
};

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;
  // A failed call (no such class or method) is logged and answers an empty value.
  virtual JavaValue callStatic(const std::string& className, const std::string& method,
                               const std::vector<JavaArg>& args = {}) = 0;
};

// The desktop bridge: routes calls to registered peers and records the recent calls.
class DesktopJavaBridge : public JavaBridge {
 public:
  JavaValue callStatic(const std::string& className, const std::string& method,
                       const std::vector<JavaArg>& args = {}) override;
  void registerClass(const std::string& className, std::shared_ptr<JavaClass> peer);
  std::shared_ptr<JavaClass> findClass(const std::string& className) const;

  // The most recent calls (at least kCallsKept); older ones are forgotten, so a long session
  // does not grow with every call.
  static constexpr size_t kCallsKept = 512;
  const std::vector<JavaCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // Calls of one method, in order.
  std::vector<JavaCall> callsOf(const std::string& method) const;

 private:
  std::map<std::string, std::shared_ptr<JavaClass>> classes_;
  std::vector<JavaCall> calls_;
};

// The scene objects the plugins may send to, and the messages each one takes. The game registers
// its listeners; a plugin message naming any other object or message is dropped with a log line,
// so outside text never chooses what runs.
void listenToPlugins(const std::string& objectName, std::vector<std::string> messages);

// Delivers `message` with `text` to the active scene object `objectName` between frames (a
// posted call of the current engine), when that object listens for that message. Nothing
// happens when the object does not exist then.
void sendMessageToObject(const std::string& objectName, const std::string& message, const std::string& text = {});

// Keeps the most recent entries of a history, at least `kept` of them.
template <class T>
void keepRecent(std::vector<T>& history, size_t kept) {
  if (history.size() > 2 * kept) history.erase(history.begin(), history.end() - long(kept));
}

}  // namespace sk::device
