// One tower menu at a time in the shipped game: tapping tower after tower
// leaves only the last one's menu open, whatever their levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/scenario.h"
#include "towers/upgrade_menu.h"

namespace {

// Level 1 with a mage on Node4 (tapped at A) and one on Node6 (at B), each
// upgraded `upgrades` times.
const char* const kTapA = "tap 0.4 1.8\nwait 0.3\n";
const char* const kTapB = "tap 5.1 2.4\nwait 0.3\n";
std::string TwoMages(int upgrades) {
  std::string script = "seed 7\nlevel 1\nwait 0.5\ngold 20000\n";
  for (const char* node : {"Node4", "Node6"})
    script += std::string("tap-on Node ") + node + "\nwait 0.2\ntap-on Turret Mage\ntap-on Turret Mage\nwait 0.3\n";
  script += "wait 3\n";
  for (int i = 0; i < upgrades; ++i)
    for (const char* tap : {kTapA, kTapB}) script += tap + std::string("tap-on Upgrade\ntap-on Upgrade\nwait 0.3\n");
  return script;
}

// The towers whose menu is on screen and not about to close, by x rounded:
// 0 for A, 5 for B.
std::vector<long> OpenMenus(eng::World& w) {
  std::vector<long> at;
  for (auto* sell : w.FindObjectsOfType<towers::Sell>()) {
    eng::GameObject* menu = sell->gameObject()->parent();
    if (!menu->destroyPending()) at.push_back(std::lround(menu->parent()->position().x));
  }
  return at;
}

// A menu made while another was still closing counted that one's buttons as
// its own and then never closed on a tap elsewhere: the top mage's menu
// stayed open beside the next tower's.
TEST(TowerMenuScenario, TappingAnotherTowerClosesTheOpenMenu) {
  struct Case {
    int upgradesA, upgradesB;
  } cases[] = {{4, 4}, {4, 2}, {2, 4}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.upgradesA) + " and " + std::to_string(c.upgradesB) + " upgrades");
    std::string script = TwoMages(std::min(c.upgradesA, c.upgradesB));
    for (int i = std::min(c.upgradesA, c.upgradesB); i < std::max(c.upgradesA, c.upgradesB); ++i)
      script += (c.upgradesA > c.upgradesB ? kTapA : kTapB) + std::string("tap-on Upgrade\ntap-on Upgrade\nwait 0.3\n");
    struct Step {
      const char* taps;
      std::vector<long> open;
    } steps[] = {{kTapA, {0}}, {kTapB, {5}}, {kTapA, {0}}, {kTapB, {5}}};
    for (const Step& step : steps) {
      script += step.taps;
      auto r = game::RunScenario(script, "menus", "", [&](eng::World& w, eng::Assets&) {
        EXPECT_EQ(OpenMenus(w), step.open);
      });
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
    }
  }
}

}  // namespace
