// Level 1 played through the game's own start-up: both powers cast on the
// first wave, and a mage's golem holding the road.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/enemy_controller.h"
#include "game/scenario.h"
#include "spells/power_button.h"
#include "towers/mage.h"
#include "units/golem.h"

// Plays scripted battles through game::RunScenarioFile and judges each from two sides. A probe
// lambda reads live objects into locals, because the world is only reachable inside it, and the
// returned result gives ok, an error and a JSON summary to search. The counters are summed, so the
// expected totals hold for one call of the probe. Each test asserts r.ok first, as the other
// values mean little after a failed run.
TEST(PowersScenario, BothPowersCastOnTheFirstWaveKillAndCoolDown) {
  int fighters = 0, scorched = 0;
  bool rainCooling = false, vikingCooling = false;
  float rainFill = 0;
  std::set<std::string> heard;
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_powers.txt", "", [&](eng::World& w, eng::Assets&) {
    // The comparison adds 1 when true, so a Golem with either flag set is left out of the expected
    // two.
    for (auto* g : w.FindObjectsOfType<units::Golem>()) fighters += !g->isGolem && !g->isKnight;
    w.ForEachActive([&](eng::GameObject* o) { scorched += o->name == "Scorch"; });
    rainCooling = spells::Spell_manager::countTime;
    vikingCooling = spells::Set_Viking::countTime;
    if (auto* b = w.FindObjectOfType<spells::Spell_manager>()) rainFill = b->_blackImage->fillAmount;
    // With any other kind of sink the cast gives null and heard stays empty, so the clip checks
    // below fail instead of crashing.
    if (auto* rec = dynamic_cast<eng::RecordingAudioSink*>(&w.audio()))
      for (auto& e : rec->events) heard.insert(e.clip);
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(fighters, 2) << r.json;
  EXPECT_EQ(scorched, 3) << "one mark per meteor, still smouldering";
  EXPECT_TRUE(rainCooling);
  EXPECT_TRUE(vikingCooling);
  // A fill that falls evenly from 1 stands at 1 - 4/40 = 0.9 here; the two bounds accept 2 to 8
  // seconds of cooling.
  EXPECT_GT(rainFill, 0.8f) << "4 s into a 40 s cool-down";
  EXPECT_LT(rainFill, 0.95f);
  auto kills = r.json.find("\"kills\":");
  ASSERT_NE(kills, std::string::npos);
  // The searched text is 8 characters long, so the substring starts at the digits and stoi stops
  // after them. The npos assertion has to come first, since npos + 8 wraps round to a small
  // offset.
  EXPECT_GE(std::stoi(r.json.substr(kills + 8)), 2) << "no towers: the powers did it: " << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
  for (const char* clip : {"meteor_fall", "meteor_impact", "reinforce_horn"}) EXPECT_TRUE(heard.count(clip)) << clip;
}

TEST(PowersScenario, AMagesGolemWalksToItsMovedPostAndHoldsTheRoad) {
  int summoners = 0, held = 0;
  bool fighting = false;
  eng::Vec3 button;
  // Starts far out of range, so a summoner without a golem fails the distance check.
  float fromPost = 99;
  eng::Vec3 post;
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_mage_golem.txt", "", [&](eng::World& w, eng::Assets&) {
    for (auto* m : w.FindObjectsOfType<units::Mage_Golem>()) {
      ++summoners;
      post = m->Flag->position();
      units::Golem* g = m->golem();
      if (!g) continue;
      fighting = static_cast<bool>(g->target);
      fromPost = (g->gameObject()->position() - post).magnitude();
      // Both conditions must hold: an enemy paired with this golem but not yet attacking adds
      // nothing.
      for (auto* e : w.FindObjectsOfType<battle::EnemyController>())
        held += e->_KnightToFight.get() == g->gameObject() && e->StartAttack;
    }
    if (auto* b = w.FindObjectOfType<spells::Spell_manager>()) button = b->gameObject()->localPosition();
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(summoners, 1) << "the mage's fourth level summons";
  EXPECT_TRUE(eng::SamePosition(post, {-0.3f, -3.2f, 0})) << "moved by the two taps";
  EXPECT_LT(fromPost, 1) << "fighting beside its post";
  EXPECT_TRUE(fighting);
  EXPECT_GE(held, 1) << "an enemy stands and fights it";
  // The early call's bonus text is found by its place among the interface's
  // children; the power buttons must not take it.
  EXPECT_TRUE(eng::SamePosition(button, {-6.45f, -4.15f, 0})) << button.x << " " << button.y;
  EXPECT_NE(r.json.find("\"life\":20"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
}

TEST(PowersScenario, TheMagesLastUpgradeKeepsTheGolemsPost) {
  std::vector<int> towers;
  // The golem starts far from any expected post, so finding none cannot pass as standing on it.
  eng::Vec3 post, golem{99, 99, 0};
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/mage_golem_post_kept_on_upgrade.txt", "",
                                 [&](eng::World& w, eng::Assets&) {
                                   for (auto* m : w.FindObjectsOfType<units::Mage_Golem>()) {
                                     if (auto* mage = m->gameObject()->GetComponent<towers::Mage>()) towers.push_back(mage->Mage_index);
                                     post = m->Flag->position();
                                     if (units::Golem* g = m->golem()) golem = g->gameObject()->position();
                                   }
                                 });
  ASSERT_TRUE(r.ok) << r.error;
  // One entry is added per summoning mage, so this comparison checks the number of mages and the
  // level together.
  ASSERT_EQ(towers, std::vector<int>{4}) << "one mage, at its top level";
  EXPECT_TRUE(eng::SamePosition(post, {-0.3f, -3.2f, 0})) << post.x << " " << post.y;
  EXPECT_LT((golem - post).magnitude(), 0.05f) << "the new golem comes out at the player's post";
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
}
