// The campaign's levels played end to end through the game's start-up: with
// nothing built a level is lost, a sensible mixed build wins it with three
// stars, and a plausible one-kind build does worse. On the last two levels
// the mixed build's player has the perks three stars everywhere buy; the
// same play without perks does worse, and so do archers alone or mages
// alone, even with all five perks of their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "battle/wave_spawner.h"
#include "game/scenario.h"
#include "game/template_paths.h"
#include "platform/backend.h"
#include "platform/engine.h"
#include "session_fixture.h"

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
      {"level9_archers_only", 9, "lost", 0, 0},
      {"level9_archers_perks", 9, "lost", 0, 0},
      {"level9_mages_perks", 9, "lost", 0, 0},
      {"level10_no_towers", 10, "lost", 0, 0},
      {"level10_mixed_win", 10, "won", 3, 3},
      {"level10_few_perks", 10, "lost", 0, 0},
      {"level10_archers_only", 10, "lost", 0, 0},
      {"level10_archers_perks", 10, "lost", 0, 0},
      {"level10_mages_perks", 10, "won", 1, 2},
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
// its edge, and only along the drag; a level the screen holds stays put.
TEST(CampaignScenario, ALevelLargerThanTheScreenScrollsToItsEdgeWhenDragged) {
  const struct {
    int level;
    bool sideways;
    float halfMap;  // on the dragged axis
  } cases[] = {{6, false, 7}, {7, true, 16}, {2, false, 5}};
  for (auto c : cases) {
    eng::Vec3 opened, camera;
    float halfView = 0;
    std::string drag = c.sideways ? "press -8 0\ndrag -4 0\ndrag 0 0\ndrag 4 0\ndrag 8 0\nrelease 8 0\n"
                                  : "press 0 -3\ndrag 0 -1\ndrag 0 1\ndrag 0 3\nrelease 0 3\n";
    std::string open = "level " + std::to_string(c.level) + "\nwait 0.5\n";
    auto r = game::RunScenario(open, "open", "", [&](eng::World& w, eng::Assets&) {
      opened = w.mainCamera()->gameObject()->position();
    });
    ASSERT_TRUE(r.ok) << r.error;
    r = game::RunScenario(open + drag, "drag", "", [&](eng::World& w, eng::Assets&) {
      eng::Camera* cam = w.mainCamera();
      camera = cam->gameObject()->position();
      halfView = c.sideways ? cam->halfWidth() : cam->orthographicSize;
    });
    ASSERT_TRUE(r.ok) << r.error;
    float travel = std::max(0.f, c.halfMap - halfView);
    EXPECT_FLOAT_EQ(std::fabs(c.sideways ? camera.x : camera.y), travel) << "level " << c.level;
    EXPECT_EQ(c.sideways ? camera.y : camera.x, c.sideways ? opened.y : opened.x) << "level " << c.level;
  }
}

// The first wave's call icons are where the player looks at the start: in
// the view the level opens on and clear of the HUD plates, on every level
// from 4:3 to 21:9.
TEST(CampaignScenario, TheFirstCallIconsAreInViewAndClearOfTheHud) {
  const struct {
    int w, h;
  } shapes[] = {{1024, 768}, {1280, 720}, {2520, 1080}};
  int levels = 0;
  for (int level = 1; eng::Assets(TD_ASSETS_DIR).TemplateExists(paths::Level(level)); ++level, ++levels) {
    for (auto s : shapes) {
      SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
      testing_world::PlayedSession game(level, s.w, s.h);
      game.Frames(90);
      eng::ScreenFrame f = game.world().screen();
      eng::PixelRect safe = f.safeArea();
      auto icons = game.world().FindObjectsOfType<battle::Circle_Spawn>();
      ASSERT_FALSE(icons.empty());
      for (auto* icon : icons) {
        eng::PixelRect r = eng::WidgetBounds(icon->gameObject(), f);
        std::string name = icon->gameObject()->name;
        EXPECT_GE(r.x, safe.x) << name;
        EXPECT_GE(r.y, safe.y) << name;
        EXPECT_LE(r.x + r.w, safe.x + safe.w) << name;
        EXPECT_LE(r.y + r.h, safe.y + safe.h) << name;
        for (const eng::Plate& p : eng::HudPlates(game.world(), f))
          EXPECT_LT(eng::OverlapArea(r, p.rect), 1) << name << " under a HUD plate at " << p.rect.x << ", " << p.rect.y;
      }
    }
  }
  EXPECT_GE(levels, 10);
}

// The campaign in a row, as the game starts: each level won by its winning
// script, the victory panel leads to the map, where the next level's flag
// is there and opens the next battle; after the last level the map comes
// back. (Level 1's own flag opens it: see the whole path in menus_test.)
TEST(CampaignScenario, EachLevelWonLeadsToTheMapWhereTheNextLevelsFlagOpensIt) {
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::ifstream in(std::string(TD_TEST_SCENARIOS "/") +
                     (level == 1 ? "level1_archers_win" : "level" + std::to_string(level) + "_mixed_win") + ".txt");
    ASSERT_TRUE(in);
    std::stringstream won;
    won << in.rdbuf();
    std::string next = level < 10 ? "tap-on Level Flag" + std::to_string(level + 1) +
                                        "\nwait 0.5\ntap-button Battle\nwait 1.5\n"
                                  : "";
    auto r = game::RunScenario(won.str() + "wait 2.5\ntap-button SelectLV\nwait 1.5\n" + next,
                               "level " + std::to_string(level) + " and on");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
    EXPECT_NE(r.json.find("\"Lock\":" + std::to_string(level + 1)), std::string::npos) << r.json;
    if (level < 10)
      EXPECT_NE(r.json.find("\"scene\":2,\"level\":" + std::to_string(level + 1) + ","), std::string::npos) << r.json;
    else
      EXPECT_NE(r.json.find("\"scene\":1,"), std::string::npos) << r.json;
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
