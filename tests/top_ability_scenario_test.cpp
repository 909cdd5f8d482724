// The top mage tower and barracks buy their abilities from their menus in
// the shipped game, tapped as a player would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenario.h"
#include "towers/mage.h"
#include "units/barracks.h"
#include "units/golem.h"

namespace {

// Runs a script file and hands the final world to atEnd. A failed run or a skipped count other
// than 0 fails the test, but the result is still returned.
game::ScenarioResult Play(const char* script, const game::ScenarioEnd& atEnd) {
  auto r = game::RunScenarioFile(std::string(TD_TEST_SCENARIOS) + script, "", atEnd);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << script << r.json;
  return r;
}

TEST(TopAbilityScenario, TheMageBuysAStrongerRayAndCastsRays) {
  // A failed ASSERT inside the callback leaves only the callback, so -1 stays and the level check
  // below fails too.
  int level = -1;
  std::string listed;
  Play("/mage_ray.txt", [&](eng::World& w, eng::Assets&) {
    auto* m = w.FindObjectOfType<towers::Mage>();
    ASSERT_NE(m, nullptr);
    level = m->AbilityLevel("Ray");
    EXPECT_TRUE(m->CastsRay());
    EXPECT_EQ(m->RayBonus(), 45);
    listed = w.Find("Canvas_Info")->GetChild(3)->FindChild("Abilities")->GetComponent<eng::Text>()->text;
  });
  EXPECT_EQ(level, 2);
  EXPECT_EQ(listed, "Ray 2");
}

TEST(TopAbilityScenario, TheMageRaisesItsGolemToLevelThree) {
  int level = -1;
  // Stays 0 when the summoner has no golem at the end, which fails the health check.
  float heal = 0;
  Play("/mage_golem.txt", [&](eng::World& w, eng::Assets&) {
    auto* summoner = w.FindObjectOfType<units::Mage_Golem>();
    ASSERT_NE(summoner, nullptr);
    level = summoner->levelgolem;
    if (units::Golem* g = summoner->golem()) heal = g->maxHeal;
  });
  EXPECT_EQ(level, 3);
  EXPECT_EQ(heal, 400) << "the golem's level-3 health";
}

// The shipped top soldier has 150 health and 13 damage.
TEST(TopAbilityScenario, TheBarracksStrengthensItsSoldiers) {
  // Each script must raise one value and leave the other: health 150 + 90 = 240 with damage still
  // 13, or damage 13 + 4 = 17 with health still 150.
  struct Case {
    const char* script;
    float heal;
    int dame;
  } cases[] = {{"/barracks_health.txt", 150 + 90, 13}, {"/barracks_blades.txt", 150, 13 + 4}};
  for (const Case& c : cases) {
    std::vector<std::pair<float, int>> soldiers;
    Play(c.script, [&](eng::World& w, eng::Assets&) {
      auto* b = w.FindObjectOfType<units::Barrack>();
      ASSERT_NE(b, nullptr);
      // Soldiers are numbered from 1, and a number without a soldier is skipped. Their values are
      // copied out for the checks after the run.
      for (int n = 1; n <= 3; ++n)
        if (units::KnightController* k = b->knight(n)) soldiers.push_back({k->maxHeal, k->dame});
    });
    // With no soldiers the loop below would check nothing and pass.
    ASSERT_FALSE(soldiers.empty()) << c.script;
    for (auto& [heal, dame] : soldiers) {
      EXPECT_EQ(heal, c.heal) << c.script;
      EXPECT_EQ(dame, c.dame) << c.script;
    }
  }
}

}  // namespace
