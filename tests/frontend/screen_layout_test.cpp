// The shipped screens at 4:3, 16:9 and 21:9: every button and panel lies wholly on screen and
// no two buttons overlap. Each screen is also drawn offscreen at each size and kept as a
// picture to look at (sk_screens_<screen>_<w>x<h>.png in the temporary folder).
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "FrontScene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/window/WindowHost.h"
#include "ui/GuiRaycast.h"

namespace sk::test {
namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{960, 720}, {1280, 720}, {1680, 720}};

struct Rect {
  std::string name;
  Vec2 lo, hi;
};

bool under(const GameObject& o, const GameObject* root) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->gameObject() == root) return true;
  return false;
}

// The pictures the GUI camera draws that a player reads or touches: everything on layer 5 (below
// `root` when one is given) but full-screen backdrops.
std::vector<Rect> pictures(Engine& e, const GameObject* root) {
  std::vector<Rect> out;
  GameObject* cam = e.find("GUI Camera");
  Camera* camera = cam ? cam->getComponent<Camera>() : nullptr;
  if (!camera) return out;
  for (SpriteRenderer* s : SpriteRenderer::all()) {
    if (&s->engine() != &e || !s->isActiveAndEnabled() || s->gameObject().layer != 5) continue;
    if (s->size.x >= 30) continue;  // dims the whole view
    if (s->gameObject().name == "area_rotation") continue;  // the drag area over the model
    if (root && !under(s->gameObject(), root)) continue;
    Vec2 lo, hi;
    float depth = 0;
    if (!gui::screenRect(*camera, *s, lo, hi, depth)) continue;
    out.push_back({s->gameObject().name, lo, hi});
  }
  return out;
}

bool isButton(const std::string& n) {
  return n.rfind("btn_", 0) == 0 || n.rfind("Buy", 0) == 0 || n == "Back" || n == "Rewarded" || n == "RemoveAds" ||
         n == "UnlockAll" || n.rfind("bt-", 0) == 0 || n == "popup-reward" || n == "Unlock";
}

void checkLayout(Engine& e, Size size, const GameObject* root) {
  std::vector<Rect> all = pictures(e, root);
  ASSERT_FALSE(all.empty());
  std::vector<Rect> buttons;
  for (const Rect& r : all) {
    EXPECT_GE(r.lo.x, -0.5f) << r.name << " is cut off on the left";
    EXPECT_LE(r.hi.x, size.w + 0.5f) << r.name << " is cut off on the right";
    EXPECT_GE(r.lo.y, -0.5f) << r.name << " is cut off at the bottom";
    EXPECT_LE(r.hi.y, size.h + 0.5f) << r.name << " is cut off at the top";
    if (isButton(r.name)) buttons.push_back(r);
  }
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const Rect &a = buttons[i], &b = buttons[j];
      bool overlap = a.lo.x < b.hi.x - 1 && b.lo.x < a.hi.x - 1 && a.lo.y < b.hi.y - 1 && b.lo.y < a.hi.y - 1;
      EXPECT_FALSE(overlap) << a.name << " and " << b.name << " overlap";
    }
}

// A scene, or a screen template over an empty GUI camera, at one size; drawn when a GL context
// can be had.
// `open` sets the screen up and returns the root of what is checked (null: everything).
void layout(const std::string& what, Size size, const std::function<GameObject*(FrontScene&)>& open) {
  SCOPED_TRACE(what + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  FrontScene s("SceneStore", [size](Engine& e) { e.input().setScreenSize(float(size.w), float(size.h)); });
  Handle<GameObject> root(open(s));
  s.frames(75);  // the models have dropped onto their turntables, the white flash has faded
  s.engine->input().setScreenSize(float(size.w), float(size.h));
  checkLayout(*s.engine, size, root.get());
  WindowHost host(*s.engine);
  WindowOptions o;
  o.width = size.w;
  o.height = size.h;
  o.hidden = true;
  o.vsync = false;
  std::string err;
  if (!host.open(o, err)) return;  // no GL here: the layout is checked all the same
  s.engine->input().setScreenSize(float(size.w), float(size.h));
  s.frames(1);
  auto png = std::filesystem::temp_directory_path() /
             ("sk_screens_" + what + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png");
  EXPECT_TRUE(s.engine->renderer().screenshot(png.string()));
}

// The in-run screens over a camera placed as the riding scene places it.
GameObject* overRun(FrontScene& s, const char* screen, Vec3 at) {
  Configuration::Instance().setTutorialShowed();
  s.engine->loadSceneNow("SceneInGame");
  if (GameObject* spawner = s.engine->find("IACarSpawner")) s.engine->destroy(spawner);
  s.frames(2);
  // The screen switcher takes the in-run screen away as it shows these.
  if (GameObject* hud = s.engine->find("GuiInGame")) s.engine->destroy(hud);
  return s.engine->instantiate(TemplateRef{screen}, at, Quat{});
}

TEST(ScreenLayout, TheEndAndReviveScreensFitEveryWidth) {
  for (Size size : kSizes) {
    layout("end", size, [](FrontScene& s) { return overRun(s, "gui/GuiEndGame", {0, 0, 0}); });
    layout("revive", size, [](FrontScene& s) { return overRun(s, "gui/GuiRevive", {0, 10, -9.2f}); });
  }
}

TEST(ScreenLayout, TheShopAndTheSelectionScreensFitEveryWidth) {
  for (Size size : kSizes) {
    layout("shop", size, [](FrontScene&) { return nullptr; });
    layout("cars", size, [](FrontScene& s) {
      s.store().setCoins(0);
      s.engine->loadSceneNow("SceneCarSelection");
      return nullptr;
    });
    layout("cars_owned", size, [](FrontScene& s) {
      s.store().setCoins(1e6);
      s.engine->prefs().setInt(Configuration::kIndexCarSelection, 5);  // the starter motorcycle
      s.engine->loadSceneNow("SceneCarSelection");
      return nullptr;
    });
    layout("riders", size, [](FrontScene& s) {
      s.engine->loadSceneNow("SceneConductorSelection");
      return nullptr;
    });
  }
}


// The garage's panels over the showroom (the menu, its main panel, is checked with the menus).
TEST(ScreenLayout, TheGaragePanelsAndItsPopupFitEveryWidth) {
  auto garage = [](FrontScene& s, const std::vector<const char*>& taps) -> GameObject* {
    s.engine->loadSceneNow("SceneWorkShop");
    s.frames(2);
    for (const char* name : taps) {
      s.tap(name);
      s.seconds(0.3f);
    }
    return s.engine->find("GuiWorkShop");
  };
  for (Size size : kSizes) {
    layout("garage", size, [&](FrontScene& s) { return garage(s, {"btn_Motorcycle"}); });
    layout("garage_unowned", size, [&](FrontScene& s) { return garage(s, {"btn_Motorcycle", "btn_NextCar"}); });
    layout("garage_rider", size, [&](FrontScene& s) { return garage(s, {"btn_Driver"}); });
    layout("garage_popup", size, [&](FrontScene& s) {
      garage(s, {"btn_Motorcycle", "btn_UpgradeSpeed"});
      return s.engine->find("GuiPopupBuy");
    });
  }
}

}  // namespace
}  // namespace sk::test
