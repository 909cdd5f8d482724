// The campaign's levels played end to end through the game's start-up: with
// nothing built a level is lost, a sensible mixed build wins it with three
// stars, and a plausible one-kind build does worse. On the last two levels
// the mixed build's player has the perks three stars everywhere buy; the
// same play without perks does worse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "game/scenario.h"
#include "platform/backend.h"
#include "platform/engine.h"

namespace {

struct Case {
  const char* script;
  int level;
  const char* outcome;
  int minStars, maxStars;  // on a win
};

// The stars a won scenario wrote, or -1.
int StarsIn(const std::string& json, int level) {
  std::string key = "\"Star" + std::to_string(level) + "\":";
  size_t at = json.find(key);
  return at == std::string::npos ? -1 : std::stoi(json.substr(at + key.size()));
}

TEST(CampaignScenario, NoTowersLosesAMixedBuildWinsThreeStarsAOneKindBuildDoesWorse) {
  const Case cases[] = {
      {"level2_no_towers", 2, "lost", 0, 0},
      {"level2_mixed_win", 2, "won", 3, 3},
      {"level2_archers_only", 2, "won", 1, 2},
      {"level3_no_towers", 3, "lost", 0, 0},
      {"level3_mixed_win", 3, "won", 3, 3},
      {"level3_mages_only", 3, "won", 1, 2},
      {"level4_no_towers", 4, "lost", 0, 0},
      {"level4_mixed_win", 4, "won", 3, 3},
      {"level4_cannons_only", 4, "lost", 0, 0},
      {"level5_no_towers", 5, "lost", 0, 0},
      {"level5_mixed_win", 5, "won", 3, 3},
      {"level5_archers_only", 5, "won", 1, 2},
      {"level6_no_towers", 6, "lost", 0, 0},
      {"level6_mixed_win", 6, "won", 3, 3},
      {"level6_archers_only", 6, "lost", 0, 0},
      {"level7_no_towers", 7, "lost", 0, 0},
      {"level7_mixed_win", 7, "won", 3, 3},
      {"level7_archers_only", 7, "lost", 0, 0},
      {"level8_no_towers", 8, "lost", 0, 0},
      {"level8_mixed_win", 8, "won", 3, 3},
      {"level8_mages_only", 8, "lost", 0, 0},
      {"level9_no_towers", 9, "lost", 0, 0},
      {"level9_mixed_win", 9, "won", 3, 3},
      {"level9_few_perks", 9, "won", 1, 2},
      {"level9_archers_only", 9, "won", 1, 2},
      {"level10_no_towers", 10, "lost", 0, 0},
      {"level10_mixed_win", 10, "won", 3, 3},
      {"level10_few_perks", 10, "lost", 0, 0},
      {"level10_archers_only", 10, "lost", 0, 0},
  };
  for (const Case& c : cases) {
    auto r = game::RunScenarioFile(std::string(TD_TEST_SCENARIOS "/") + c.script + ".txt");
    ASSERT_TRUE(r.ok) << c.script << ": " << r.error;
    EXPECT_EQ(r.outcome, c.outcome) << c.script << ": " << r.json;
    EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << c.script << ": " << r.json;
    if (std::string(c.outcome) == "won") {
      int stars = StarsIn(r.json, c.level);
      EXPECT_GE(stars, c.minStars) << c.script << ": " << r.json;
      EXPECT_LE(stars, c.maxStars) << c.script << ": " << r.json;
    } else {
      EXPECT_NE(r.json.find("\"life\":0"), std::string::npos) << c.script << ": " << r.json;
    }
  }
}

// A level larger than the screen scrolls as the player drags the field, up to
// its edge; a level the screen holds stays put.
TEST(CampaignScenario, ALevelLargerThanTheScreenScrollsToItsEdgeWhenDragged) {
  const struct {
    int level;
    bool sideways;
    float halfMap;  // on the dragged axis
  } cases[] = {{6, false, 7}, {7, true, 16}, {2, false, 5}};
  for (auto c : cases) {
    eng::Vec3 camera;
    float halfView = 0;
    std::string drag = c.sideways ? "press -8 0\ndrag -4 0\ndrag 0 0\ndrag 4 0\ndrag 8 0\nrelease 8 0\n"
                                  : "press 0 -3\ndrag 0 -1\ndrag 0 1\ndrag 0 3\nrelease 0 3\n";
    auto r = game::RunScenario("level " + std::to_string(c.level) + "\nwait 0.5\n" + drag, "drag", "",
                               [&](eng::World& w, eng::Assets&) {
                                 eng::Camera* cam = w.mainCamera();
                                 camera = cam->gameObject()->position();
                                 halfView = c.sideways ? cam->halfWidth() : cam->orthographicSize;
                               });
    ASSERT_TRUE(r.ok) << r.error;
    float travel = std::max(0.f, c.halfMap - halfView);
    EXPECT_FLOAT_EQ(std::fabs(c.sideways ? camera.x : camera.y), travel) << "level " << c.level;
    EXPECT_EQ(c.sideways ? camera.y : camera.x, 0) << "level " << c.level;
  }
}

}  // namespace

// Level 2's hunters shoot the barracks' soldiers and its walkers strike them:
// both are heard.
TEST(CampaignScenario, EnemiesAreHeardShootingAndStrikingAlliedUnits) {
  std::set<std::string> heard;
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level2_mixed_win.txt", "", [&](eng::World& w, eng::Assets&) {
    if (auto* rec = dynamic_cast<eng::RecordingAudioSink*>(&w.audio()))
      for (auto& e : rec->events) heard.insert(e.clip);
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(heard.count("enemy_shot"));
  EXPECT_TRUE(heard.count("enemy_strike"));
}
