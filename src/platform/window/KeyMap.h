// Which keys and game-controller inputs drive each desktop control, remappable and kept in
// the preferences: "KeyMap_<Name>" holds key names separated by commas ("Up,W"), and
// "PadMap_<Name>" controller buttons and axes ("a,righttrigger"). Names are SDL's own key,
// button and axis names. Besides the controls of Input.h there are two tilt bindings,
// "TiltLeft" and "TiltRight", which lean the virtual device on a desktop. One key may serve
// a riding control and a menu control (Up accelerates and moves the focus up): the run reads
// the one, the screens the other.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace sk {

class Prefs;

enum class Binding : int {
  // The first ones are the Controls, in their order.
  TiltLeft = int(Control::Count),
  TiltRight,
  Count
};
constexpr int kBindingCount = int(Binding::Count);

class KeyMap {
 public:
  KeyMap() { setDefaults(); }

  // "Accelerate", "Brake", ... "Back", "TiltLeft", "TiltRight".
  static std::string bindingName(int binding);
  static std::optional<int> bindingFromName(const std::string& name);

  void setDefaults();
  // Reads the stored bindings; a stored entry naming no known key keeps the default and says so
  // in the log.
  void load(const Prefs& prefs);
  void save(Prefs& prefs) const;
  // Forgets the stored bindings (the defaults apply at the next load).
  static void clearStored(Prefs& prefs);

  // SDL's key names ("Return", "Up", "Escape") and codes; nullopt for a name SDL does not know.
  static std::optional<int32_t> keyFromName(const std::string& name);
  static std::string keyName(int32_t keycode);
  static std::string padButtonName(int button);
  static std::string padAxisName(int axis);

  // Sets the keys of a binding from "Up,W"; false (nothing changed, `err` says which name) when a
  // key name is unknown or the list is empty.
  bool setKeys(int binding, const std::string& names, std::string* err = nullptr);
  bool setPad(int binding, const std::string& names, std::string* err = nullptr);
  // "Name=Keys" (or, with `pad`, "Name=buttons") checked, set and stored in the preferences:
  // what `--bind` on the command line and a remapping screen use. False with `err` when the
  // name or a key is unknown; then nothing is stored.
  bool remap(Prefs& prefs, const std::string& binding, bool pad, std::string* err = nullptr);
  std::string keysText(int binding) const;
  std::string padText(int binding) const;

  // Look-ups by SDL key code, controller button and axis numbers.
  bool keyBound(int binding, int32_t keycode) const;
  bool padButtonBound(int binding, int button) const;
  bool padAxisBound(int binding, int axis) const;
  const std::vector<int32_t>& keys(int binding) const { return keys_[size_t(binding)]; }

 private:
  struct PadInput {
    bool axis = false;
    int index = 0;
  };
  std::array<std::vector<int32_t>, kBindingCount> keys_;
  std::array<std::vector<PadInput>, kBindingCount> pad_;
};

}  // namespace sk
