// The controls screen, reached from the options screen: every control with its keys and its
// game-controller inputs. Pressing a control's keys (or pad) button waits for the next key (or
// pad input) and binds the control to it, stored as --bind stores it and used at once; Escape
// (or the pad's Back) gives up waiting. "Reset" puts every binding back to its default.
//
// The rows are made from `rowTemplate` for the bindings named in `leftColumn` and `rightColumn`
// ("Accelerate|Throttle": the binding's name, then the label shown), stacked downwards from the
// objects `leftRows` and `rightRows`. In each row the buttons are renamed "btn_keys_<Name>" and
// "btn_pad_<Name>".
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"
#include "platform/Template.h"
#include "ui/TouchScreen.h"

namespace sk {

class TextMesh;

class GuiControls : public TouchScreen {
  SK_COMPONENT(GuiControls)
 public:
  TemplateRef rowTemplate;
  std::vector<std::string> leftColumn;
  std::vector<std::string> rightColumn;
  Handle<GameObject> leftRows;
  Handle<GameObject> rightRows;
  float rowSpacing = 0.6f;
  Handle<TextMesh> prompt;
  std::string idleText = "Choose a control to change it";
  // The most inputs of a binding shown in its button.
  static constexpr int kShownInputs = 2;

  GuiControls();
  static void describe(Fields<GuiControls>& f);
  void start() override;
  void update() override;

  // Waits for the next key (or pad input) for a binding.
  void capture(const std::string& binding, bool pad);
  bool capturing() const { return !capturing_.empty(); }
  void resetDefaults();
  void goBack();
  // What a button shows for a binding's inputs ("Up, W"; more than two end in ", ...").
  static std::string shownInputs(const std::string& commaList);

 protected:
  void onBack() override { goBack(); }

 private:
  struct Row {
    std::string binding, label;
    Handle<TextMesh> keys, pad;
  };
  void build(const std::vector<std::string>& column, GameObject* parent);
  void refresh();
  void say(const std::string& text);
  std::vector<Row> rows_;
  std::string capturing_;  // the binding waiting for an input
  bool capturingPad_ = false;
};

}  // namespace sk
