// Small components that record what the engine does to them.
#pragma once
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Singleton.h"

namespace sk::test {

// One list shared by the whole program, so the order of calls across several probes is kept.
// Entries stay until a test clears them.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public Component {
  SK_COMPONENT(Probe)
 public:
  float speed = 0;
  int count = 0;
  std::string label;
  Handle<GameObject> target;
  int updates = 0;
  int pings = 0;
  bool recordFrames = false;

  static void describe(Fields<Probe>& f) {
    f.field("speed", &Probe::speed)
        .field("count", &Probe::count)
        .field("label", &Probe::label)
        .field("target", &Probe::target)
        .message("ping", &Probe::ping)
        .message("add", &Probe::add)
        .message("getLabel", &Probe::getLabel);
  }
  // The label is read at the moment of the call: a probe labelled only after awake has already
  // written ":awake".
  void note(const std::string& what) { journal().push_back(label + ":" + what); }
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void fixedUpdate() override {
    if (recordFrames) note("fixed");
  }
  void update() override {
    // Counted whether or not frames are recorded, so a test can check updates without filling the
    // journal.
    ++updates;
    if (recordFrames) note("update");
  }
  void lateUpdate() override {
    if (recordFrames) note("late");
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void ping() { ++pings; }
  // Returns the new total, not the amount added: with count at 2, add(3) leaves and returns 5.
  int add(int n) { return count += n; }
  std::string getLabel() const { return label; }
};

class ServiceProbe : public Component {
  SK_COMPONENT(ServiceProbe)
 public:
  static ServiceProbe* Instance() { return singletonInstance<ServiceProbe>(); }
  void awake() override {
    // An instance for which this returns false is not counted: its own loads stays 0.
    if (!keepFirstInstance(this)) return;
    ++loads;
  }
  int loads = 0;
};

}  // namespace sk::test
