/*
 * Turns comma-separated SDL names into the key codes and controller inputs bound to each control,
 * and back into text for the preferences. The constructor sets the defaults; load lays stored
 * entries over them, and remap changes one binding and stores it. New text passes through setKeys
 * or setPad, which check the whole list before replacing a binding, so a bad name leaves the old
 * one working. One binding number indexes the name table, the default tables and both live arrays.
 */
#include "platform/window/KeyMap.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace sk {

namespace {
// Indexed by binding number, so the order must match the controls followed by the two tilt
// bindings. The names also form the preference keys, such as KeyMap_Horn: after a rename, an entry
// stored under the old spelling is no longer found.
const char* const kNames[kBindingCount] = {"Accelerate", "Brake", "Left", "Right", "Nitro", "Horn",
                                           "Pause", "Camera", "Back", "MenuUp", "MenuDown", "MenuLeft",
                                           "MenuRight", "Confirm", "Cancel", "TiltLeft", "TiltRight"};

// The defaults a desktop player expects: arrows or WASD to ride, Q/E to lean like a phone; on
// the screens the same arrows move the focus, Enter or Space press, Escape or Backspace go back
// (on a pad: the d-pad, A, and B or Back).
const char* const kDefaultKeys[kBindingCount] = {
    "Up,W", "Down,S", "Left,A", "Right,D", "Space,Left Shift", "H", "P", "C", "Escape,AC Back",
    "Up,W", "Down,S", "Left,A", "Right,D", "Return,Space,Keypad Enter", "Escape,Backspace,AC Back", "Q", "E"};
const char* const kDefaultPad[kBindingCount] = {"a,righttrigger", "x,lefttrigger", "dpleft", "dpright", "b",
                                                "leftshoulder", "start", "y", "back", "dpup", "dpdown",
                                                "dpleft", "dpright", "a", "b,back", "", ""};

// Spaces are trimmed only at the ends of a piece, so "Left Shift" survives whole, and blank pieces
// vanish: " Up, ,W" gives Up and W.
std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    size_t a = cur.find_first_not_of(' '), b = cur.find_last_not_of(' ');
    if (a != std::string::npos) out.push_back(cur.substr(a, b - a + 1));
    cur.clear();
  };
  for (char c : s) {
    if (c == ',') flush();
    else cur += c;
  }
  flush();
  return out;
}
}  // namespace

std::string KeyMap::bindingName(int b) { return b >= 0 && b < kBindingCount ? kNames[b] : ""; }

std::optional<int> KeyMap::bindingFromName(const std::string& n) {
  for (int i = 0; i < kBindingCount; ++i)
    if (n == kNames[i]) return i;
  return std::nullopt;
}

void KeyMap::setDefaults() {
  for (int i = 0; i < kBindingCount; ++i) {
    keys_[size_t(i)].clear();
    pad_[size_t(i)].clear();
    setKeys(i, kDefaultKeys[i]);
    if (*kDefaultPad[i]) setPad(i, kDefaultPad[i]);
  }
}

bool KeyMap::setKeys(int b, const std::string& names, std::string* err) {
  if (b < 0 || b >= kBindingCount) {
    if (err) *err = "no such control";
    return false;
  }
  std::vector<int32_t> codes;
  for (auto& n : splitList(names)) {
    SDL_Keycode k = SDL_GetKeyFromName(n.c_str());
    if (k == SDLK_UNKNOWN) {
      if (err) *err = "unknown key \"" + n + "\"";
      return false;
    }
    if (std::find(codes.begin(), codes.end(), k) == codes.end()) codes.push_back(k);
  }
  if (codes.empty()) {
    if (err) *err = "no key given";
    return false;
  }
  keys_[size_t(b)] = std::move(codes);
  return true;
}

// Unlike setKeys, this accepts an empty list, which unbinds the control. The tilt bindings need
// that: by default save writes their pad text as "", and load reads it back through here.
bool KeyMap::setPad(int b, const std::string& names, std::string* err) {
  if (b < 0 || b >= kBindingCount) {
    if (err) *err = "no such control";
    return false;
  }
  std::vector<PadInput> in;
  for (auto& n : splitList(names)) {
    // A name is tried as a button first, then as an axis: "a" is stored as a button,
    // "righttrigger" as an axis.
    SDL_GameControllerButton btn = SDL_GameControllerGetButtonFromString(n.c_str());
    if (btn != SDL_CONTROLLER_BUTTON_INVALID) {
      in.push_back({false, int(btn)});
      continue;
    }
    SDL_GameControllerAxis ax = SDL_GameControllerGetAxisFromString(n.c_str());
    if (ax != SDL_CONTROLLER_AXIS_INVALID) {
      in.push_back({true, int(ax)});
      continue;
    }
    if (err) *err = "unknown controller input \"" + n + "\"";
    return false;
  }
  pad_[size_t(b)] = std::move(in);
  return true;
}

std::string KeyMap::keysText(int b) const {
  std::string out;
  for (int32_t k : keys_[size_t(b)]) {
    if (!out.empty()) out += ",";
    out += SDL_GetKeyName(k);
  }
  return out;
}

std::string KeyMap::padText(int b) const {
  std::string out;
  for (auto& p : pad_[size_t(b)]) {
    if (!out.empty()) out += ",";
    const char* n = p.axis ? SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(p.index))
                           : SDL_GameControllerGetStringForButton(SDL_GameControllerButton(p.index));
    out += n ? n : "";
  }
  return out;
}

bool KeyMap::remap(Prefs& prefs, const std::string& binding, bool pad, std::string* err) {
  // Only the first equals sign splits, so the = key itself can be bound: "Horn==" gives the
  // control Horn and the key =.
  size_t eq = binding.find('=');
  if (eq == std::string::npos) {
    if (err) *err = "expected CONTROL=KEYS, as in Accelerate=Up,W";
    return false;
  }
  std::string name = binding.substr(0, eq);
  auto b = bindingFromName(name);
  if (!b) {
    std::string known;
    for (int i = 0; i < kBindingCount; ++i) known += std::string(i ? ", " : "") + kNames[i];
    if (err) *err = "unknown control \"" + name + "\" (" + known + ")";
    return false;
  }
  std::string names = binding.substr(eq + 1);
  if (!(pad ? setPad(*b, names, err) : setKeys(*b, names, err))) return false;
  // Stores the text rebuilt from the bound codes, not the text passed in: "up, up,w" is kept as
  // "Up,W".
  if (pad) prefs.setString(std::string("PadMap_") + kNames[*b], padText(*b));
  else prefs.setString(std::string("KeyMap_") + kNames[*b], keysText(*b));
  return true;
}

// Changes only bindings that have a stored entry; the others keep what is bound at the moment,
// which on a fresh map is the default. Keys and pad inputs are judged apart, so a bad key entry
// does not cost the pad entry.
void KeyMap::load(const Prefs& prefs) {
  for (int i = 0; i < kBindingCount; ++i) {
    std::string key = std::string("KeyMap_") + kNames[i];
    if (prefs.hasKey(key)) {
      std::string err;
      if (!setKeys(i, prefs.getString(key), &err)) log::warning("preference " + key + ": " + err + "; the default stays");
    }
    std::string pad = std::string("PadMap_") + kNames[i];
    if (prefs.hasKey(pad)) {
      std::string err;
      if (!setPad(i, prefs.getString(pad), &err)) log::warning("preference " + pad + ": " + err + "; the default stays");
    }
  }
}

// Leaves the live bindings alone, which is why SdlInput::resetToDefaults calls setDefaults as
// well.
void KeyMap::clearStored(Prefs& prefs) {
  for (int i = 0; i < kBindingCount; ++i) {
    prefs.deleteKey(std::string("KeyMap_") + kNames[i]);
    prefs.deleteKey(std::string("PadMap_") + kNames[i]);
  }
}

std::optional<int32_t> KeyMap::keyFromName(const std::string& name) {
  SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
  if (k == SDLK_UNKNOWN) return std::nullopt;
  return int32_t(k);
}

std::string KeyMap::keyName(int32_t keycode) {
  const char* n = SDL_GetKeyName(SDL_Keycode(keycode));
  return n ? n : "";
}

std::string KeyMap::padButtonName(int button) {
  const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button));
  return n ? n : "";
}

std::string KeyMap::padAxisName(int axis) {
  const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(axis));
  return n ? n : "";
}

// Writes untouched defaults too, so from then on load takes the stored entries over the built-in
// tables.
void KeyMap::save(Prefs& prefs) const {
  for (int i = 0; i < kBindingCount; ++i) {
    prefs.setString(std::string("KeyMap_") + kNames[i], keysText(i));
    prefs.setString(std::string("PadMap_") + kNames[i], padText(i));
  }
}

// The binding must lie in 0 to kBindingCount - 1, as for the other look-ups; the index is used as
// given.
bool KeyMap::keyBound(int b, int32_t code) const {
  auto& v = keys_[size_t(b)];
  return std::find(v.begin(), v.end(), code) != v.end();
}

// Buttons and axes are both numbered from 0, so the axis flag must match as well as the number.
bool KeyMap::padButtonBound(int b, int button) const {
  for (auto& p : pad_[size_t(b)])
    if (!p.axis && p.index == button) return true;
  return false;
}

bool KeyMap::padAxisBound(int b, int axis) const {
  for (auto& p : pad_[size_t(b)])
    if (p.axis && p.index == axis) return true;
  return false;
}

}  // namespace sk
