/*
 * Lists the bindings in two columns and lets each be changed. start() builds the rows first, since
 * refresh() and capture() work on rows_. The state that matters is capturing_: while it is empty
 * update() reads touches, and once capture() fills it update() watches for an input instead and
 * passes it to the engine's KeyBindings. The texts are then read back from those bindings, so the
 * screen shows what is really in force.
 */
#include "frontend/GuiControls.h"

#include "core/Names.h"
#include "core/SceneRequest.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/TextMesh.h"
#include "platform/window/KeyMap.h"

namespace sk {

SK_REGISTER_COMPONENT(GuiControls)

GuiControls::GuiControls() : TouchScreen(touch_variants::kPopupBuy) {}

void GuiControls::describe(Fields<GuiControls>& f) {
  describeScheme(f);
  f.field("rowTemplate", &GuiControls::rowTemplate)
      .field("leftColumn", &GuiControls::leftColumn)
      .field("rightColumn", &GuiControls::rightColumn)
      .field("leftRows", &GuiControls::leftRows)
      .field("rightRows", &GuiControls::rightRows)
      .field("rowSpacing", &GuiControls::rowSpacing)
      .field("prompt", &GuiControls::prompt)
      .field("idleText", &GuiControls::idleText)
      .message("resetDefaults", &GuiControls::resetDefaults)
      .message("goBack", &GuiControls::goBack);
}

// "Up,W,Z" gives "Up, W, ...": the third item finds n at 2 and ends the list. Empty items are
// skipped, and a list with nothing in it gives "-".
std::string GuiControls::shownInputs(const std::string& list) {
  std::string out;
  int n = 0;
  size_t start = 0;
  // start may equal the size after a trailing comma: for "Up," it becomes 3, substr gives an empty
  // item and the loop ends.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) {
      if (n == kShownInputs) return out + ", ...";
      out += (n ? ", " : "") + item;
      ++n;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out.empty() ? "-" : out;
}

// Makes nothing without a parent or a template. With a spacing of 0.6 the rows sit at 0, -0.6,
// -1.2; y moves only after a row was made, so a failed one leaves no gap.
void GuiControls::build(const std::vector<std::string>& column, GameObject* parent) {
  if (!parent || rowTemplate.empty()) return;
  float y = 0;
  for (const std::string& entry : column) {
    // "Accelerate|Throttle" splits into binding "Accelerate" and label "Throttle". Without a bar
    // the whole entry serves as both.
    size_t bar = entry.find('|');
    Row row;
    row.binding = entry.substr(0, bar);
    row.label = bar == std::string::npos ? row.binding : entry.substr(bar + 1);
    GameObject* o = engine().instantiate(rowTemplate, &parent->transform());
    if (!o) continue;
    o->name = "Row_" + row.binding;
    o->transform().setLocalPosition({0, y, 0});
    y -= rowSpacing;
    if (Transform* l = o->transform().find("Label"))
      if (auto* t = l->gameObject().getComponent<TextMesh>()) t->text = row.label;
    // Once for the keys button, once for the pad button. All rows come from one template, so the
    // buttons need the binding in their names for onButton to tell them apart. A template without
    // one of them leaves that handle empty, which refresh() skips.
    for (bool pad : {false, true}) {
      Transform* b = o->transform().find(pad ? "btn_pad" : "btn_keys");
      if (!b) continue;
      b->gameObject().name = std::string(pad ? "btn_pad_" : "btn_keys_") + row.binding;
      (pad ? row.pad : row.keys) = b->gameObject().getComponentInChildren<TextMesh>(true);
      // Copied for the callback, which runs long after this local row is gone.
      std::string binding = row.binding;
      onButton(b->gameObject().name, [this, binding, pad] { capture(binding, pad); });
    }
    rows_.push_back(row);
  }
}

void GuiControls::start() {
  build(leftColumn, leftRows.get());
  build(rightColumn, rightRows.get());
  onButton("btn_reset", [this] { resetDefaults(); });
  onLeavingButton("btn_back", [this] { goBack(); });
  refresh();
  say(idleText);
}

// Rewrites every row from the current bindings. A name that KeyMap does not know, or an engine
// without bindings, shows "-".
void GuiControls::refresh() {
  KeyBindings* b = engine().input().bindings();
  for (Row& r : rows_) {
    auto index = KeyMap::bindingFromName(r.binding);
    if (TextMesh* t = r.keys.get()) t->text = b && index ? shownInputs(b->keysText(*index)) : "-";
    if (TextMesh* t = r.pad.get()) t->text = b && index ? shownInputs(b->padText(*index)) : "-";
  }
}

void GuiControls::say(const std::string& text) {
  if (TextMesh* t = prompt.get()) t->text = text;
}

// Only starts the wait; update() finishes it. The prompt uses the row's label and falls back to
// the binding's name if no row has it.
void GuiControls::capture(const std::string& binding, bool pad) {
  capturing_ = binding;
  capturingPad_ = pad;
  std::string label = binding;
  for (const Row& r : rows_)
    if (r.binding == binding) label = r.label;
  say(pad ? "Press a controller button for " + label + " (Back on the pad or Escape: cancel)"
          : "Press a key for " + label + " (Escape: cancel)");
}

void GuiControls::resetDefaults() {
  if (KeyBindings* b = engine().input().bindings()) b->resetToDefaults();
  refresh();
  say("Every control is back to its default");
}

void GuiControls::goBack() { scenes::request(engine(), sceneNames::kOptions); }

void GuiControls::update() {
  if (!capturing()) {
    readTouches();
    return;
  }
  // Waiting for an input: the keys do nothing else meanwhile.
  const Input& in = engine().input();
  const std::string& key = in.keyPressedName();
  const std::string& padInput = in.padPressedName();
  // The pad's "back" cancels only while a pad input is awaited, so it can never be bound here;
  // during a wait for a key it is ignored.
  bool cancel = key == "Escape" || (capturingPad_ && padInput == "back");
  // Only the awaited device counts: a pad press does not end a wait for a key, nor a key other
  // than Escape a wait for the pad.
  std::string chosen = capturingPad_ ? padInput : key;
  if (!cancel && chosen.empty()) return;
  // Copied because capturing_ is cleared before the result is known. The wait ends even if the
  // input is refused, and the row's button must be pressed again for another try.
  std::string binding = capturing_;
  capturing_.clear();
  if (cancel) {
    say(idleText);
    return;
  }
  std::string err;
  KeyBindings* b = engine().input().bindings();
  // Inputs are kept as a comma-separated list, so a name with a comma in it would read as two. The
  // checks stop at the first failure, which keeps remap from being called on null bindings.
  if (chosen.find(',') != std::string::npos) err = "that key cannot be bound";
  else if (!b) err = "no keys here";
  else if (!b->remap(binding + "=" + chosen, capturingPad_, &err)) err = err.empty() ? "refused" : err;
  refresh();
  if (err.empty()) say(binding + ": " + chosen);
  else {
    log::warning("controls: " + binding + "=" + chosen + ": " + err);
    say(binding + ": " + err);
  }
}

}  // namespace sk
