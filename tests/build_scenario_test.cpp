// Level 1 played by a script that buys one tower of each kind.
#include <gtest/gtest.h>

#include "game/scenario.h"

TEST(BuildScenario, OneTowerOfEachKindStandsOnLevelOne) {
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/buy_each_tower.txt");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.json.find("\"towers\":{\"Archer\":1,\"Barrack\":1,\"Cannon\":1,\"Mage\":1}"), std::string::npos)
      << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
}
