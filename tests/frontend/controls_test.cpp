// The controls screen: a control's button waits for the next key and binds the control to it,
// stored as --bind stores it and used at once; Escape gives up; Defaults puts everything back.
#include <gtest/gtest.h>

#include <SDL.h>

#include "FrontKit.h"
#include "frontend/GuiControls.h"
#include "platform/render/TextMesh.h"
#include "platform/window/KeyMap.h"

namespace sk::test {
namespace {

std::string shown(FrontWorld& w, const char* button) {
  GameObject* b = w.engine->find(button);
  auto* t = b ? b->getComponentInChildren<TextMesh>() : nullptr;
  return t ? t->text : "?";
}

// A frame in which a key goes down (or up), as the host's script would give it.
void keyFrame(FrontWorld& w, const char* name, bool down) {
  w.engine->input().beginFrame();
  w.headless->key(SDL_GetKeyFromName(name), name, down);
  w.engine->frame(kFrame);
}

void pressKey(FrontWorld& w, const char* name) {
  keyFrame(w, name, true);
  keyFrame(w, name, false);
}

TEST(ControlsScreen, AControlTakesTheNextKeyEscapeGivesUpDefaultsRestore) {
  FrontWorld w("SceneControls");
  w.frames(2);
  EXPECT_EQ(shown(w, "btn_keys_Accelerate"), "Up, W");
  EXPECT_EQ(shown(w, "btn_pad_Nitro"), "b");
  EXPECT_EQ(GuiControls::shownInputs("Escape,Backspace,AC Back"), "Escape, Backspace, ...");
  auto* screen = w.engine->findObjectOfType<GuiControls>();
  ASSERT_NE(screen, nullptr);

  ASSERT_TRUE(w.tap("btn_keys_Accelerate"));
  EXPECT_TRUE(screen->capturing());
  pressKey(w, "I");
  EXPECT_FALSE(screen->capturing());
  EXPECT_EQ(shown(w, "btn_keys_Accelerate"), "I");
  EXPECT_EQ(w.engine->prefs().getString("KeyMap_Accelerate"), "I") << "stored as --bind stores it";
  // Used at once: I now opens the throttle, Up no longer does.
  keyFrame(w, "I", true);
  EXPECT_TRUE(w.engine->input().control(Control::Accelerate));
  keyFrame(w, "I", false);
  keyFrame(w, "Up", true);
  EXPECT_FALSE(w.engine->input().control(Control::Accelerate));
  keyFrame(w, "Up", false);

  ASSERT_TRUE(w.tap("btn_keys_Horn"));
  pressKey(w, "Escape");
  EXPECT_FALSE(screen->capturing());
  EXPECT_EQ(shown(w, "btn_keys_Horn"), "H") << "Escape gave up";
  EXPECT_EQ(w.engine->sceneName(), "SceneControls") << "and did not leave the screen";

  ASSERT_TRUE(w.tap("btn_reset"));
  EXPECT_EQ(shown(w, "btn_keys_Accelerate"), "Up, W");
  EXPECT_FALSE(w.engine->prefs().hasKey("KeyMap_Accelerate"));
  w.back();
  EXPECT_TRUE(w.untilScene("SceneOptions", 1));
}

}  // namespace
}  // namespace sk::test
