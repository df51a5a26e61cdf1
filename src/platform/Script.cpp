/*
 * Turns a text of timed events into input for an engine. InputScript::parse reads the text line by
 * line, stops at the first bad one and otherwise leaves the events sorted by time. A host then
 * calls applyScript again and again with its clock and the same ScriptCursor, which remembers the
 * next event and the taps still to be lifted. Taps find their position through the locator stored
 * on the engine, and keys go to the host's ScriptKeys.
 */
#include "platform/Script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/window/KeyMap.h"

namespace sk {

namespace {
// Indexed by the enum's value in both directions, so the order here must follow TouchPhase.
constexpr const char* kPhaseNames[] = {"began", "moved", "stationary", "ended", "canceled"};
constexpr const char* kControlNames[] = {"accelerate", "brake",   "left",     "right",    "nitro",
                                         "horn",       "pause",   "camera",   "back",     "menuup",
                                         "menudown",   "menuleft", "menuright", "confirm", "cancel"};
// Catches a control added without a name, but not two names in the wrong order.
static_assert(std::size(kControlNames) == size_t(Control::Count));

bool parsePhase(const std::string& s, TouchPhase& p) {
  for (int i = 0; i < int(std::size(kPhaseNames)); ++i)
    if (s == kPhaseNames[i]) {
      p = TouchPhase(i);
      return true;
    }
  return false;
}
bool parseControl(const std::string& s, Control& c) {
  for (int i = 0; i < int(Control::Count); ++i)
    if (s == kControlNames[i]) {
      c = Control(i);
      return true;
    }
  return false;
}
bool finite(double v) { return std::isfinite(v); }

struct Locator {
  TapLocator fn;
};
}  // namespace

const char* scriptPhaseName(TouchPhase p) { return kPhaseNames[size_t(p)]; }
// The value indexes the table unchecked, so Control::Count must not be passed.
const char* scriptControlName(Control c) { return kControlNames[size_t(c)]; }

// Replaces the engine's earlier locator; with an empty one, taps are logged and skipped.
void setTapLocator(Engine& e, TapLocator locator) { e.local<Locator>().fn = std::move(locator); }

bool InputScript::parse(const std::string& text, std::string& error) {
  // After a failure this holds the lines accepted before the bad one, still in file order.
  events.clear();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    // Keeps the dot as the decimal point whatever the global locale is.
    ls.imbue(std::locale::classic());
    ScriptEvent ev;
    std::string kind;
    // This fails both for a blank line and for a word that is no number. A second stream over the
    // same line tells them apart: a line holding only a comment has no word left and is skipped,
    // while "soon back" is an error.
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
    } else if (kind == "key") {
      ev.kind = ScriptEvent::Kind::Key;
      // Key names may hold blanks ("Left Shift", "Keypad Enter"): the state is the last word.
      std::vector<std::string> words;
      for (std::string w; ls >> w;) words.push_back(w);
      ok = words.size() >= 2 && (words.back() == "down" || words.back() == "up");
      if (ok) {
        ev.down = words.back() == "down";
        // Joins all words but the last: "Left Shift down" gives the name "Left Shift" and the
        // state "down".
        for (size_t i = 0; i + 1 < words.size(); ++i) ev.name += (i ? " " : "") + words[i];
        std::optional<int32_t> code = KeyMap::keyFromName(ev.name);
        if (!code) {
          error = "line " + std::to_string(n) + ": unknown key '" + ev.name + "'";
          return false;
        }
        ev.key = *code;
      }
    } else if (kind == "tap") {
      ev.kind = ScriptEvent::Kind::Tap;
      ok = bool(ls >> ev.name);
    } else if (kind == "frame") {
      ev.kind = ScriptEvent::Kind::Frame;
      // Longer frames than this are not real frames (the hosts cap theirs well below it).
      ok = bool(ls >> ev.v.x) && finite(ev.v.x) && ev.v.x > 0 && ev.v.x <= 1;
    } else if (kind == "screen") {
      ev.kind = ScriptEvent::Kind::Screen;
      ok = bool(ls >> ev.v.x >> ev.v.y) && finite(ev.v.x) && finite(ev.v.y) && ev.v.x >= 1 && ev.v.y >= 1 &&
           ev.v.x <= 65536 && ev.v.y <= 65536;
    } else if (kind == "pause") {
      ev.kind = ScriptEvent::Kind::Pause;
    } else if (kind == "resume") {
      ev.kind = ScriptEvent::Kind::Resume;
    } else {
      error = "line " + std::to_string(n) + ": unknown event '" + kind + "'";
      return false;
    }
    std::string extra;
    // A word left over makes the line bad, as in "back now". The key branch has already read to
    // the end of its line, so nothing is left there.
    if (ok && (ls >> extra)) ok = false;
    if (!ok) {
      error = "line " + std::to_string(n) + ": bad arguments for '" + kind + "'";
      return false;
    }
    events.push_back(ev);
  }
  // Stable, so events with equal times keep their file order and a "down" written before an "up"
  // stays first. applyScript needs the sorting because it stops at the first event that is not yet
  // due.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return true;
}

void applyScript(const InputScript& s, ScriptCursor& c, double now, Engine& e, ScriptKeys* keys) {
  // Taps are lifted the frame after they landed, so the press handlers see the press first.
  for (const ScriptCursor::Release& r : c.releases) e.input().touchEvent(r.finger, TouchPhase::Ended, r.at);
  // Emptied before the events run, so a tap started below stays listed until the next call.
  c.releases.clear();
  // Runs everything due, so a late call catches up in order. The tolerance absorbs rounding in a
  // summed clock: ten steps of 0.1 add up to 0.9999999999999999, and an event at 1.0 still runs
  // then.
  while (c.next < s.events.size() && s.events[c.next].time <= now + 1e-9) {
    const ScriptEvent& ev = s.events[c.next++];
    switch (ev.kind) {
      case ScriptEvent::Kind::Touch: e.input().touchEvent(ev.finger, ev.phase, {ev.v.x, ev.v.y}); break;
      case ScriptEvent::Kind::Back: e.input().pressBack(); break;
      case ScriptEvent::Kind::Tilt: e.input().setAcceleration(ev.v); break;
      case ScriptEvent::Kind::Control: e.input().setControl(ev.control, ev.down); break;
      case ScriptEvent::Kind::Pause: e.setApplicationPaused(true); break;
      case ScriptEvent::Kind::Resume: e.setApplicationPaused(false); break;
      case ScriptEvent::Kind::Frame: c.frameTime = ev.v.x; break;
      case ScriptEvent::Kind::Screen: e.input().setScreenSize(ev.v.x, ev.v.y); break;
      case ScriptEvent::Kind::Key:
        if (keys) keys->key(ev.key, ev.name, ev.down);
        else log::warning("input script: this host takes no keys; '" + ev.name + "' ignored");
        break;
      case ScriptEvent::Kind::Tap: {
        const TapLocator& locate = e.local<Locator>().fn;
        // A missing locator counts as an object that was not found. The event is used up either
        // way and is not tried again.
        std::optional<Vec2> at = locate ? locate(e, ev.name) : std::nullopt;
        if (!at) {
          log::warning("input script: tap " + ev.name + ": nothing of that name is on screen");
          break;
        }
        // Ids run from 900 to 963 and then start over, so up to 64 taps landing in one call have
        // different fingers and each release matches its own press.
        int finger = kScriptTapFinger + (c.nextTapFinger++ % 64);
        e.input().touchEvent(finger, TouchPhase::Began, *at);
        c.releases.push_back({finger, *at});
        break;
      }
    }
  }
}

}  // namespace sk
