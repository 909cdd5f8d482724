// Level 1 played through the game's own start-up: both powers cast on the
// first wave, and a mage's golem holding the road.
#include <gtest/gtest.h>

#include "game/scenario.h"
#include "spells/power_button.h"
#include "units/golem.h"

TEST(PowersScenario, BothPowersCastOnTheFirstWaveKillAndCoolDown) {
  int fighters = 0, scorched = 0;
  bool rainCooling = false, vikingCooling = false;
  float rainFill = 0;
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_powers.txt", "", [&](eng::World& w, eng::Assets&) {
    for (auto* g : w.FindObjectsOfType<units::Golem>()) fighters += !g->isGolem && !g->isKnight;
    w.ForEachActive([&](eng::GameObject* o) { scorched += o->name == "Scorch"; });
    rainCooling = spells::Spell_manager::countTime;
    vikingCooling = spells::Set_Viking::countTime;
    if (auto* b = w.FindObjectOfType<spells::Spell_manager>()) rainFill = b->_blackImage->fillAmount;
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(fighters, 2) << r.json;
  EXPECT_EQ(scorched, 3) << "one mark per meteor, still smouldering";
  EXPECT_TRUE(rainCooling);
  EXPECT_TRUE(vikingCooling);
  EXPECT_GT(rainFill, 0.8f) << "4 s into a 40 s cool-down";
  EXPECT_LT(rainFill, 0.95f);
  auto kills = r.json.find("\"kills\":");
  ASSERT_NE(kills, std::string::npos);
  EXPECT_GE(std::stoi(r.json.substr(kills + 8)), 2) << "no towers: the powers did it: " << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
}
