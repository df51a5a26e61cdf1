#include "platform/Script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/Engine.h"

namespace sk {

namespace {
bool parsePhase(const std::string& s, TouchPhase& p) {
  static const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
  for (int i = 0; i < 5; ++i)
    if (s == names[i]) {
      p = TouchPhase(i);
      return true;
    }
  return false;
}
bool parseControl(const std::string& s, Control& c) {
  static const char* names[] = {"accelerate", "brake", "left", "right", "nitro", "horn", "pause", "camera", "back"};
  for (int i = 0; i < int(Control::Count); ++i)
    if (s == names[i]) {
      c = Control(i);
      return true;
    }
  return false;
}
bool finite(double v) { return std::isfinite(v); }
}  // namespace

bool InputScript::parse(const std::string& text, std::string& error) {
  events.clear();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    ls.imbue(std::locale::classic());
    ScriptEvent ev;
    std::string kind;
    if (!(ls >> ev.time)) {
      std::string rest;
      if (std::istringstream(line) >> rest) {
        error = "line " + std::to_string(n) + ": expected a time in seconds";
        return false;
      }
      continue;  // blank
    }
    if (!finite(ev.time) || ev.time < 0) {
      error = "line " + std::to_string(n) + ": time must be a non-negative number";
      return false;
    }
    if (!(ls >> kind)) {
      error = "line " + std::to_string(n) + ": expected an event";
      return false;
    }
    bool ok = true;
    if (kind == "touch") {
      ev.kind = ScriptEvent::Kind::Touch;
      std::string phase;
      ok = bool(ls >> ev.finger >> phase >> ev.v.x >> ev.v.y) && parsePhase(phase, ev.phase) &&
           finite(ev.v.x) && finite(ev.v.y);
    } else if (kind == "back") {
      ev.kind = ScriptEvent::Kind::Back;
    } else if (kind == "tilt") {
      ev.kind = ScriptEvent::Kind::Tilt;
      ok = bool(ls >> ev.v.x >> ev.v.y >> ev.v.z) && finite(ev.v.x) && finite(ev.v.y) && finite(ev.v.z);
    } else if (kind == "control") {
      ev.kind = ScriptEvent::Kind::Control;
      std::string name, state;
      ok = bool(ls >> name >> state) && parseControl(name, ev.control) && (state == "down" || state == "up");
      ev.down = state == "down";
    } else if (kind == "pause") {
      ev.kind = ScriptEvent::Kind::Pause;
    } else if (kind == "resume") {
      ev.kind = ScriptEvent::Kind::Resume;
    } else {
      error = "line " + std::to_string(n) + ": unknown event '" + kind + "'";
      return false;
    }
    std::string extra;
    if (ok && (ls >> extra)) ok = false;
    if (!ok) {
      error = "line " + std::to_string(n) + ": bad arguments for '" + kind + "'";
      return false;
    }
    events.push_back(ev);
  }
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return true;
}

void applyScript(const InputScript& s, size_t& next, double now, Engine& e) {
  while (next < s.events.size() && s.events[next].time <= now + 1e-9) {
    const ScriptEvent& ev = s.events[next++];
    switch (ev.kind) {
      case ScriptEvent::Kind::Touch: e.input().touchEvent(ev.finger, ev.phase, {ev.v.x, ev.v.y}); break;
      case ScriptEvent::Kind::Back: e.input().pressBack(); break;
      case ScriptEvent::Kind::Tilt: e.input().setAcceleration(ev.v); break;
      case ScriptEvent::Kind::Control: e.input().setControl(ev.control, ev.down); break;
      case ScriptEvent::Kind::Pause: e.setApplicationPaused(true); break;
      case ScriptEvent::Kind::Resume: e.setApplicationPaused(false); break;
    }
  }
}

}  // namespace sk
