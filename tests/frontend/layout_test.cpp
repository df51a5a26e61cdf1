// Every screen, the in-run screen included, at 800x600, 1280x720, 2560x1080 and a tall 720x1280:
// each button a finger can reach and each text lies on screen, no two buttons overlap, and no
// text runs into a button or another text that is not its own. Each case also leaves an
// offscreen picture (render_artifacts/layout_*.png) for a person to look at.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <sstream>

#include "FrontKit.h"
#include "frontend/GuiMainMenu.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gl/GlRenderer.h"
#include "run/Game.h"
#include "run/GuiEndRace.h"
#include "run/ShadowTextController.h"
#include "run/ShowBar.h"
#include "services/SpriteButtonClicked.h"

namespace sk::test {
namespace {

// A box on the screen in pixels, with lo the smaller and hi the larger corner on both axes.
struct Rect {
  Vec2 lo, hi;
  // Boxes overlap only if they share more than the slack on both axes. With slack 1, spans 0 to
  // 100 and 99 to 200 do not overlap, since 99 + 1 is not below 100; a start at 98 would.
  bool overlaps(const Rect& o, float slack) const {
    return lo.x + slack < o.hi.x && o.lo.x + slack < hi.x && lo.y + slack < o.hi.y && o.lo.y + slack < hi.y;
  }
  // Here the slack is generous the other way: a box may stick out by that many pixels on each side
  // and still count as inside.
  bool inside(float w, float h, float slack) const {
    return lo.x >= -slack && lo.y >= -slack && hi.x <= w + slack && hi.y <= h + slack;
  }
};

std::string show(const Rect& r) {
  std::ostringstream s;
  s << "[" << int(r.lo.x) << "," << int(r.lo.y) << " .. " << int(r.hi.x) << "," << int(r.hi.y) << "]";
  return s.str();
}

// Looks for a camera with the interface camera's name that also sees the object's layer, and gives
// null if there is none. Callers skip such objects, so things drawn only by other cameras are not
// checked. If several match, the last one is taken.
Camera* cameraFor(Engine& e, const GameObject& o) {
  Camera* found = nullptr;
  for (Camera* c : Camera::allCameras(e))
    if (c->gameObject().name == gui::kGuiCameraName && c->sees(o.layer)) found = c;
  return found;
}

// Measures the text as laid out, by putting each vertex of its mesh through the object's transform
// and the camera. Returns false, with out untouched, if no camera sees the text or it has no
// vertices.
bool textRect(Engine& e, TextMesh& t, Rect& out) {
  Camera* cam = cameraFor(e, t.gameObject());
  const Mesh* m = cam ? t.layoutMesh() : nullptr;
  if (!m || m->vertices.empty()) return false;
  // The box starts inside out, so the first vertex sets all four sides.
  out.lo = {1e9f, 1e9f};
  out.hi = {-1e9f, -1e9f};
  for (const Vec3& v : m->vertices) {
    Vec3 s = cam->worldToScreenPoint(t.transform().transformPoint(v));
    out.lo = {std::min(out.lo.x, s.x), std::min(out.lo.y, s.y)};
    out.hi = {std::max(out.hi.x, s.x), std::max(out.hi.y, s.y)};
  }
  return true;
}

// A null root stands for the whole screen, so everything passes. Otherwise the object must be the
// root itself or lie below it.
bool under(const GameObject& o, const GameObject* root) {
  if (!root) return true;
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->gameObject() == root) return true;
  return false;
}

// Text on its own button, or a button inside another, overlaps by design. Such pairs are left out
// when one is an ancestor of the other.
bool related(const GameObject& a, const GameObject& b) {
  return a.transform().isChildOf(&b.transform()) || b.transform().isChildOf(&a.transform()) || &a == &b;
}

// Figures that slide in when they change are out of sight the rest of the time, by design.
bool slidOut(const GameObject& o) {
  // The bar may be the object itself or an ancestor. One hidden bar on the way up is enough to
  // leave the text out.
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (auto* bar = t->gameObject().getComponent<ShowBar>(); bar && !bar->_show) return true;
  return false;
}

bool isButton(const GameObject& o) {
  // rfind with position 0 compares only the beginning of the name, so this is a prefix test.
  return o.name.rfind("btn_", 0) == 0 || o.name == "Sprite_Tutorial" || o.getComponent<SpriteButtonClicked>();
}

// What a case checks, and the faults found.
std::vector<std::string> inspect(FrontWorld& w, const GameObject* root) {
  Engine& e = *w.engine;
  float W = e.input().screenWidth(), H = e.input().screenHeight();
  std::vector<std::string> faults;
  struct Item {
    GameObject* o;
    Rect r;
  };
  std::vector<Item> buttons, texts;
  for (SpriteRenderer* s : SpriteRenderer::all()) {
    // The list is not limited to this engine, so sprites of another one are passed over, as are
    // null entries, inactive sprites and those that take no touches.
    if (!s || &s->engine() != &e || !s->isActiveAndEnabled() || !s->raycastTarget) continue;
    GameObject& o = s->gameObject();
    Camera* cam = cameraFor(e, o);
    if (!cam || !isButton(o) || !under(o, root)) continue;
    Rect r;
    float depth;
    if (!gui::screenRect(*cam, *s, r.lo, r.hi, depth)) continue;
    // Only what a finger can reach: a pop-up's cover hides what lies under it.
    Vec2 c{(r.lo.x + r.hi.x) / 2, (r.lo.y + r.hi.y) / 2};
    // The button's centre is tested with a ray: if something else is hit first, a finger cannot
    // reach the button. A centre outside the screen skips this test, so that the button is kept
    // and reported as off screen.
    if (c.x >= 0 && c.y >= 0 && c.x <= W && c.y <= H && gui::raycast(*cam, c, 1e6f).object != &o) continue;
    buttons.push_back({&o, r});
  }
  for (TextMesh* t : TextMesh::all()) {
    if (!t || &t->engine() != &e || !t->isActiveAndEnabled() || t->text.empty() || !under(t->gameObject(), root)) continue;
    if (t->gameObject().getComponent<ShadowTextController>()) continue;  // drawn under its own text
    if (slidOut(t->gameObject())) continue;
    Rect r;
    if (textRect(e, *t, r)) texts.push_back({&t->gameObject(), r});
  }
  // One pixel of tolerance here and in the overlap checks keeps rounding from counting as a fault.
  for (auto& b : buttons)
    if (!b.r.inside(W, H, 1)) faults.push_back("button " + b.o->name + " off screen " + show(b.r));
  for (auto& t : texts)
    if (!t.r.inside(W, H, 1)) faults.push_back("text '" + t.o->getComponent<TextMesh>()->text + "' off screen " + show(t.r));
  // Starting j after i compares each pair of buttons once and no button with itself.
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j)
      if (!related(*buttons[i].o, *buttons[j].o) && buttons[i].r.overlaps(buttons[j].r, 1))
        faults.push_back("buttons " + buttons[i].o->name + " and " + buttons[j].o->name + " overlap");
  for (auto& t : texts) {
    for (auto& b : buttons)
      if (!related(*t.o, *b.o) && t.r.overlaps(b.r, 1))
        faults.push_back("text '" + t.o->getComponent<TextMesh>()->text + "' runs into " + b.o->name);
    // Comparing the object addresses has the same use here: each pair of texts is reported once,
    // and a text is not compared with itself.
    for (auto& u : texts)
      if (t.o < u.o && !related(*t.o, *u.o) && t.r.overlaps(u.r, 1))
        faults.push_back("texts '" + t.o->getComponent<TextMesh>()->text + "' and '" +
                         u.o->getComponent<TextMesh>()->text + "' overlap");
  }
  return faults;
}

// One screen to check. The scene is loaded first, then reach brings up the wanted state, and root,
// if given, limits the check to the object of that name. The function in before sets stored values
// ahead of the scene.
struct Case {
  const char* name;
  const char* scene;
  std::function<void(FrontWorld&)> reach;  // frames and inputs that bring the screen up
  const char* root = nullptr;              // only this part is checked (a pop-up over a screen)
  std::function<void(Engine&)> before = nullptr;
};

eGameState state(FrontWorld& w) { return w.engine->find("Game")->getComponent<Game>()->getGameState(); }

// Returns a function that writes the controls into the stored settings. It captures by value
// because it is kept in the static list of cases and called long after this call has ended. The
// tutorial counts as seen unless asked otherwise, since it would hold up the ride.
std::function<void(Engine&)> scheme(eInputMode turn, eInputMode accelerate, bool tutorialSeen = true) {
  return [=](Engine& e) {
    e.prefs().setInt("TurnMode", int(turn));
    e.prefs().setInt("AccelerationMode", int(accelerate));
    e.prefs().setInt("TutorialShow", tutorialSeen ? 1 : 0);
  };
}

// Brings the run to the play state. The spawner, if there is one, is removed first so that it
// takes no part in the ride, and ten more frames then let the screen settle.
void rideToPlay(FrontWorld& w) {
  if (GameObject* spawner = w.engine->find("IACarSpawner")) w.engine->destroy(spawner);
  w.until([&] { return state(w) == eGameState::play; }, 6);
  w.frames(10);
}

const std::vector<Case>& cases() {
  using M = eInputMode;
  // Built once and used for all the sizes, so a case must not keep anything from one run to the
  // next.
  static const std::vector<Case> list = {
      {"loading", "SceneLoading", [](FrontWorld& w) { w.frames(3); }},
      {"main_menu", "SceneWorkShop", [](FrontWorld& w) { w.frames(3); }},
      {"main_menu_free_coins", "SceneWorkShop",
       [](FrontWorld& w) {
         w.frames(2);
         // The pop-up is raised by calling the menu directly, with no tap and no real reward
         // behind it.
         w.engine->findObjectOfType<GuiMainMenu>()->FreeCoinsOK(true);
         w.frames(2);
       },
       "GUIFreeCoins"},
      {"main_menu_leave", "SceneWorkShop",
       [](FrontWorld& w) {
         w.frames(2);
         w.back();
         w.frames(2);
       },
       "GUIAreYouSure"},
      {"main_menu_tutorial", "SceneWorkShop",
       [](FrontWorld& w) {
         w.frames(2);
         w.tap("btn_Tutorial");
         w.frames(4);
       },
       "Sprite_Tutorial"},
      {"mode", "SceneModeSelection", [](FrontWorld& w) { w.frames(3); }},
      {"difficulty", "SceneDifficultySelection", [](FrontWorld& w) { w.frames(3); }},
      {"input", "SceneInputSelection", [](FrontWorld& w) { w.frames(3); }},
      {"race_level", "SceneMode1Vs1", [](FrontWorld& w) { w.frames(3); }},
      {"time", "SceneTimeSelection", [](FrontWorld& w) { w.frames(3); }},
      {"options", "SceneOptions", [](FrontWorld& w) { w.frames(3); }},
      {"options_consent", "SceneOptions",
       [](FrontWorld& w) {
         w.frames(2);
         w.tap("btn_consent");
         w.frames(2);
       },
       "PopupConsent"},
      {"controls", "SceneControls", [](FrontWorld& w) { w.frames(3); }},
      {"run_buttons", "SceneInGame", rideToPlay, nullptr, scheme(M::turnTouchButton, M::accelerateTouchButton)},
      {"run_tilt", "SceneInGame", rideToPlay, nullptr, scheme(M::turnAccelerometer, M::accelerateTouchArea)},
      {"run_touch_areas", "SceneInGame", rideToPlay, nullptr, scheme(M::turnTouchArea, M::accelerateAutomatic)},
      {"run_tutorial", "SceneInGame", [](FrontWorld& w) { w.frames(5); }, "Tutorial",
       scheme(M::turnTouchButton, M::accelerateTouchButton, false)},
      {"pause", "SceneInGame",
       [](FrontWorld& w) {
         rideToPlay(w);
         w.back();
         w.frames(3);
       },
       nullptr, scheme(M::turnTouchButton, M::accelerateTouchButton)},
      {"race_end", "SceneInGame",
       [](FrontWorld& w) {
         // The ride is started first because the end screen needs the player's motorcycle, which
         // is passed to it as the winner. If the screen cannot be made, the case fails later, when
         // its root is not found.
         rideToPlay(w);
         // In place of the in-run screen, as the screen switcher would show it.
         w.engine->destroy(w.engine->find("GuiInGame"));
         GameObject* screen = w.engine->instantiate(TemplateRef{"gui/GuiEndRace"}, {0, 10, 0});
         GameObject* bike = w.engine->find("Game")->getComponent<Game>()->getPlayerCar();
         if (screen && bike) screen->getComponent<GuiEndRace>()->setWinner(componentOf(bike->getComponent<RunMotorcycle>()));
         w.frames(3);
       },
       "GuiEndRace", scheme(M::turnTouchButton, M::accelerateTouchButton)},
  };
  return list;
}

struct Size {
  int w, h;
};

class ScreenLayout : public ::testing::TestWithParam<Size> {};

TEST_P(ScreenLayout, EveryScreenFitsAndNothingOverlaps) {
  Size size = GetParam();
  for (const Case& c : cases()) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
    // Every case gets a world of its own, so nothing carries over. It starts without a scene,
    // which leaves time to switch drawing off before the scene is loaded.
    FrontWorld w("", FrontSetup().sized(size.w, size.h).inWindow().before(c.before));
    // Without a window there is no renderer. The layout is still checked then, and only the
    // picture is left out.
    GlRenderer* gl = w.window ? w.window->renderer() : nullptr;
    if (gl) gl->setSkipping(true);  // only the last frame is drawn
    w.engine->loadSceneNow(c.scene);
    c.reach(w);
    if (gl) gl->setSkipping(false);
    // Drawing is on again for this one frame, which is the one the screenshot shows.
    w.frame();
    const GameObject* root = c.root ? w.engine->find(c.root) : nullptr;
    if (c.root) {
      // A missing root must stop the test here: a null root would make inspect() check the whole
      // screen instead of the pop-up. The cases after it are then not run at this size.
      ASSERT_NE(root, nullptr) << c.root << " is not up";
    }
    // Each fault is added as a failure that does not stop the test, so one run lists the faults of
    // all the screens.
    for (const std::string& f : inspect(w, root)) ADD_FAILURE() << f;
    if (gl)
      gl->screenshot(artifactPath("layout_" + std::string(c.name) + "_" + std::to_string(size.w) + "x" +
                                  std::to_string(size.h) + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenLayout,
                         ::testing::Values(Size{800, 600}, Size{1280, 720}, Size{2560, 1080}, Size{720, 1280}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           // Names each size in the test's name, such as 800x600, in place of a
                           // bare index. GoogleTest accepts only letters, digits and underscores
                           // there, which is why the parts are joined by an x.
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
}  // namespace sk::test
