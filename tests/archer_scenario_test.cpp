// Level 1 held by archer towers alone, built, called and upgraded through
// taps as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
  // Every purchase went through: five towers, five upgrades.
  std::sort(levels.begin(), levels.end());
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 1, 1, 2})) << r.json;
}

// The top archer tower buys the gun or poison arrows from its menu, as a
// player taps it; the info panel lists what was bought.
TEST(ArcherScenario, TheGunOrPoisonArrowsAreBoughtFromTheTopMenu) {
  struct Case {
    const char* script;
    bool gun;
    int poison;
    const char* listed;
  } cases[] = {{"/archer_gun.txt", true, 0, "Gun 1"}, {"/archer_poison.txt", false, 2, "Poison 2"}};
  for (const Case& c : cases) {
    bool gun = false;
    int poison = -1;
    std::string listed;
    auto r = game::RunScenarioFile(std::string(TD_TEST_SCENARIOS) + c.script, "", [&](eng::World& w, eng::Assets&) {
      if (auto* a = w.FindObjectOfType<towers::Archer>()) {
        gun = a->isGun;
        poison = a->AbilityLevel("Poison");
      }
      if (eng::GameObject* row = w.Find("Canvas_Info")->GetChild(0)->FindChild("Abilities"))
        listed = row->GetComponent<eng::Text>()->text;
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
    EXPECT_NE(r.json.find("\"life\":20"), std::string::npos) << c.script << r.json;
    EXPECT_EQ(gun, c.gun) << c.script;
    EXPECT_EQ(poison, c.poison) << c.script;
    EXPECT_EQ(listed, c.listed) << c.script;
  }
}
