// Level 1 played end to end by scenario scripts.
#include <gtest/gtest.h>

#include "battle/manager.h"
#include "game/scenario.h"

// Plays the scenario script, copies the panel and clock state out through the callback, then
// checks both along with the reported outcome and life.
TEST(Level1Scenario, WithNoTowersTheBattleIsLostAndTimeStops) {
  bool panelUp = false;
  // Starts at -1 so that a callback that never ran cannot pass for stopped time.
  float timeScale = -1;
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_no_towers.txt", "",
                                 [&](eng::World& w, eng::Assets&) {
                                   auto* m = battle::Manager::_instance.get();
                                   // A missing manager or panel fails the expectation below
                                   // instead of crashing.
                                   panelUp = m && m->panel_Over && m->panel_Over->activeInHierarchy();
                                   timeScale = w.time().timeScale;
                                 });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.outcome, "lost") << r.json;
  EXPECT_NE(r.json.find("\"life\":0"), std::string::npos) << r.json;
  EXPECT_TRUE(panelUp);
  EXPECT_EQ(timeScale, 0.f);
}
