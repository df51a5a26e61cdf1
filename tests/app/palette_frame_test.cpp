// The run's screens in both palettes, rendered offscreen: the clock in its three states, the
// bars, the pedal buttons and the end screen's figures. Passed through a simulation of protanopia, deuteranopia and
// tritanopia, the clock's states stay apart in the colour-blind-safe palette; the designed
// palette stays as drawn. The pictures are kept under render_artifacts.
#include <gtest/gtest.h>

#include <filesystem>

#include "ColourVision.h"
#include "RunWindow.h"
#include "core/Configuration.h"
#include "core/Palette.h"
#include "platform/device/Device.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/window/SdlInput.h"
#include "run/GUIController.h"
#include "run/Game.h"

namespace sk::test {
namespace {

constexpr double kApart = 20;  // ΔE (CIELAB) the safe clock's states keep under every simulation

class PaletteFrame : public RunWindow {
 protected:
  PaletteFrame() : RunWindow(960, 540) {}

  // The clock's figures as drawn: the mean of the strongest pixels left of the label's anchor
  // (it is anchored at its right), which are the letters' insides, not their blended edges.
  Srgb clockColour(const Image& img) {
    GameObject* o = engine->find("LabelTimer");
    if (!o || !guiCamera()) return {0, 0, 0};
    Vec3 s = guiCamera()->worldToScreenPoint(o->transform().position());
    int x0 = int(s.x) - 60, x1 = int(s.x) + 2, y0 = int(s.y) - 12, y1 = int(s.y) + 12;
    int top = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb p = at(img, x, y);
        top = std::max(top, std::max({p.r, p.g, p.b}));
      }
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb p = at(img, x, y);
        if (std::max({p.r, p.g, p.b}) < top * 0.92) continue;
        sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, ++n;
      }
    if (!n) return {0, 0, 0};
    return {sum[0] / n / 255, sum[1] / n / 255, sum[2] / n / 255};
  }

  static Image seenWith(const Image& img, Vision v) {
    Image out = img;
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
      Srgb c = simulate({img.rgba[i] / 255.0, img.rgba[i + 1] / 255.0, img.rgba[i + 2] / 255.0}, v);
      for (size_t k = 0; k < 3; ++k) out.rgba[i + k] = uint8_t(std::lround(c[k] * 255));
    }
    return out;
  }

  // Both palettes of the frame as it stands: the clock's colour in each, pictures kept.
  std::array<Srgb, 2> shoot(const std::string& name) {
    std::array<Srgb, 2> out;
    for (bool safe : {false, true}) {
      Configuration::Instance().setColourBlindSafe(safe);
      frame();  // the screens recolour
      Image img = frame();
      std::string base = "palette_" + name + (safe ? "_safe" : "_designed");
      EXPECT_TRUE(img.savePng(artifactPath(base + ".png")));
      out[safe] = clockColour(img);
      // The whole picture as each deficiency sees it, for a person to look at.
      if (name == "clock_danger") {
        for (Vision v : kDeficiencies) {
          EXPECT_TRUE(seenWith(img, v).savePng(artifactPath(base + "_" + visionName(v) + ".png")));
        }
      }
    }
    Configuration::Instance().setColourBlindSafe(false);
    return out;
  }

};

TEST_F(PaletteFrame, TheClocksStatesStayApartForColourBlindPlayersInTheSafePalette) {
  engine->loadSceneNow("SceneInGame");
  Game* game = engine->find("Game")->getComponent<Game>();
  ASSERT_NE(game, nullptr);
  GlRenderer* gl = host->renderer();
  gl->setSkipping(true);
  for (int i = 0; i < 600 && game->getGameState() != eGameState::play; ++i) host->step(1.f / 60.f);
  ASSERT_EQ(game->getGameState(), eGameState::play);
  // The clock runs down with the motorcycle standing: normal, then the warning, then danger.
  std::array<std::array<Srgb, 2>, 3> clock;
  const float until[3] = {game->getTimer() - 1, 19, 9};
  const char* names[3] = {"clock_normal", "clock_warning", "clock_danger"};
  for (int s = 0; s < 3; ++s) {
    for (int i = 0; i < 60 * 60 && game->getTimer() > until[s]; ++i) host->step(1.f / 60.f);
    ASSERT_LE(game->getTimer(), until[s]);
    gl->setSkipping(false);
    clock[size_t(s)] = shoot(names[s]);
    gl->setSkipping(true);
  }
  // The designed palette is the game as drawn.
  const Srgb designed[3] = {{1, 1, 1}, {1, 0.85, 0.1}, {1, 0.15, 0.1}};
  for (int s = 0; s < 3; ++s)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(clock[size_t(s)][0][size_t(c)], designed[s][c], 0.1) << names[s];
  // In the safe palette every pair of states stays apart under every deficiency.
  for (Vision v : kDeficiencies)
    for (int a = 0; a < 3; ++a)
      for (int b = a + 1; b < 3; ++b) {
        double d = deltaE(simulate(clock[size_t(a)][1], v), simulate(clock[size_t(b)][1], v));
        EXPECT_GT(d, kApart) << names[a] << " and " << names[b] << " under " << visionName(v);
      }
}

// The end screen's coin figures and the checkpoint bonus beside them: drawn in the palette's
// colours (the designed ones as the screen was drawn), pictures kept as each deficiency sees them.
TEST_F(PaletteFrame, TheEndScreensCoinsAndBonusTakeThePalettesColours) {
  engine->loadSceneNow("SceneInGame");
  host->step(1.f / 60.f);
  auto* gui = engine->findObjectOfType<GUIController>();
  ASSERT_NE(gui, nullptr);
  gui->llamarEndConDelay();
  for (int i = 0; i < 30; ++i) host->step(1.f / 60.f);
  GameObject* money = engine->find("Money");
  GameObject* bonus = engine->find("MoneyCheckpoints");
  ASSERT_NE(money, nullptr);
  ASSERT_NE(bonus, nullptr);
  const Palette& palette = Palette::of(*engine);
  for (bool safe : {false, true}) {
    Configuration::Instance().setColourBlindSafe(safe);
    frame();
    Image img = frame();
    std::string base = std::string("palette_end_") + (safe ? "safe" : "designed");
    EXPECT_TRUE(img.savePng(artifactPath(base + ".png")));
    for (Vision v : kDeficiencies) EXPECT_TRUE(seenWith(img, v).savePng(artifactPath(base + "_" + visionName(v) + ".png")));
    for (auto [object, role] : {std::pair{money, "end.coins"}, std::pair{bonus, "end.bonus"}}) {
      const Color& c = object->getComponent<TextMesh>()->color;
      Color want = palette.colour(role, safe);
      EXPECT_NEAR(c.r, want.r, 1e-4) << role << (safe ? " safe" : " designed");
      EXPECT_NEAR(c.g, want.g, 1e-4) << role;
      EXPECT_NEAR(c.b, want.b, 1e-4) << role;
    }
  }
  Configuration::Instance().setColourBlindSafe(false);
  // The designed palette keeps the screen as it was drawn.
  EXPECT_NEAR(palette.colour("end.bonus", false).g, 1.f, 1e-4);
}

TEST_F(PaletteFrame, TheBrakeTakesItsOwnShapeInTheSafePaletteAndBackWhenSwitchedOff) {
  engine->loadSceneNow("SceneInGame");
  host->step(1.f / 60.f);
  GameObject* brake = engine->find("btn_brake");
  ASSERT_NE(brake, nullptr);
  auto* icon = brake->transform().find("Icon")->gameObject().getComponent<SpriteRenderer>();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->texture, "gui/arrow.png");
  Color designed = icon->color;
  Configuration::Instance().setColourBlindSafe(true);
  host->step(1.f / 60.f);
  EXPECT_EQ(icon->texture, Palette::of(*engine).entry("brake")->safeTexture);
  EXPECT_NE(icon->color, designed);
  EXPECT_EQ(icon->color.a, designed.a);
  Configuration::Instance().setColourBlindSafe(false);
  host->step(1.f / 60.f);
  EXPECT_EQ(icon->texture, "gui/arrow.png");
  EXPECT_EQ(icon->color, designed);
}

}  // namespace
}  // namespace sk::test
