// Every scene and template the game ships must load: a designer's typo fails here, naming the
// file, object, component and field, instead of at run time.
#include <gtest/gtest.h>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace sk {
namespace {

TEST(ShippedContent, EveryTemplateLoads) {
  Engine engine;
  auto names = engine.content().listTemplates();
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    try {
      GameObject* o = engine.content().buildTemplate(engine, name, nullptr, /*prototype=*/true);
      EXPECT_NE(o, nullptr);
    } catch (const ContentError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(ShippedContent, EverySceneLoads) {
  Engine engine;
  auto names = engine.content().listScenes();
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    try {
      auto roots = engine.content().buildScene(engine, name);
      EXPECT_FALSE(roots.empty());
      for (GameObject* r : roots) engine.discard(r);  // never woken: built only to check the data
    } catch (const ContentError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
}  // namespace sk
