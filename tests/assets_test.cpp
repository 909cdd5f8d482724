// Everything the game ships loads: every template, animation and scene.
#include <gtest/gtest.h>

#include "test_world.h"

TEST(ShippedData, EveryTemplateAnimationAndSceneLoads) {
  testing_world::TestWorld t(TD_ASSETS_DIR);
  EXPECT_NO_THROW(t.assets().ValidateAll(t.world()));
}
