// Level 1 held by archer towers alone, built, called and upgraded through
// taps as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/scenario.h"
#include "towers/archer.h"

TEST(ArcherScenario, Level1IsWonWithThreeStarsByArchersAlone) {
  std::vector<int> levels;
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_archers_win.txt", "", [&](eng::World& w, eng::Assets&) {
    for (auto* a : w.FindObjectsOfType<towers::Archer>()) levels.push_back(a->Archer_Index);
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.outcome, "won") << r.json;
  auto life = r.json.find("\"life\":");
  ASSERT_NE(life, std::string::npos);
  EXPECT_GE(std::stoi(r.json.substr(life + 7)), 10) << r.json;
  EXPECT_NE(r.json.find("\"Star1\":3"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << "every tap found its target: " << r.json;
  // Every purchase went through: five towers, six upgrades.
  std::sort(levels.begin(), levels.end());
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 1, 2, 2})) << r.json;
}
