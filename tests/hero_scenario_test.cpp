// Heroes in real battles, started the way the game starts them: chosen by
// their saved key, selected by a tap on them or on their portrait, sent
// down the road; alone they lose level 1, beside a modest build they win
// it where the build alone loses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "battle/spawn_level.h"
#include "game/scenario.h"
#include "units/hero.h"
#include "spells/power_button.h"
#include "units/hero_button.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so a wrong path shows up only
// through what the scenario then does.
std::string Read(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each name is also the saved key that chooses the hero: a script line such as "set-key Hero1 1"
// ahead of the level puts that one in the battle.
const char* const kHeroes[] = {"Hero1", "Hero2"};

// Takes the number straight after the field's name, whose quotes and colon make the 8 characters
// skipped; std::stoi stops at the first character that is no digit, so "kills":12, gives 12. A
// result line without the field gives -1.
int Kills(const std::string& json) {
  auto at = json.find("\"kills\":");
  return at == std::string::npos ? -1 : std::stoi(json.substr(at + 8));
}

TEST(HeroScenario, AloneTheHeroLosesLevel1ButKillsMoreThanNobody) {
  std::string script = Read(TD_TEST_SCENARIOS "/level1_hero_alone.txt");
  // The same script runs first with no hero key set, as the measure for both heroes. The one line
  // put in front of it below is the only difference between the runs.
  auto nobody = game::RunScenario(script, "nobody");
  ASSERT_TRUE(nobody.ok) << nobody.error;
  for (const char* hero : kHeroes) {
    auto r = game::RunScenario("set-key " + std::string(hero) + " 1\n" + script, hero);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outcome, "lost") << hero << " " << r.json;
    // The margin of five keeps a stray kill or two from counting as the hero's work: if the level
    // alone yields 3 kills, the hero's run needs at least 8.
    EXPECT_GE(Kills(r.json), Kills(nobody.json) + 5) << hero << " " << r.json << " against " << nobody.json;
  }
}

TEST(HeroScenario, AModestBuildWinsLevel1WithEitherHeroAndLosesWithout) {
  std::string script = Read(TD_TEST_SCENARIOS "/level1_hero_with_archers.txt");
  for (const char* hero : kHeroes) {
    auto r = game::RunScenario("set-key " + std::string(hero) + " 1\n" + script, hero);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outcome, "won") << hero << " " << r.json;
  }
  // The same build without a key has to lose, or the wins above would say nothing about the
  // heroes.
  auto r = game::RunScenario(script, "no hero");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.outcome, "lost") << r.json;
}

TEST(HeroScenario, ATapOnTheHeroOrItsPortraitSendsItToThePlaceTappedOnTheRoad) {
  const char* selects[] = {"tap-on Hero", "tap-button SelectHero"};
  for (const char* hero : kHeroes) {
    for (const char* select : selects) {
      // One selection has to outlast a refused tap: the first place is off the road, the second on
      // it, and the hero is not selected again in between. The last five seconds are for the walk.
      std::string text = "set-key " + std::string(hero) + " 1\nlevel 1\nwait 1\n" + select +
                         "\nwait 0.2\ntap -6.5 -3\nwait 0.3\ntap 0.45 2.5\nwait 5\n";
      eng::Vec3 at, post;
      float health = -1;
      // The world is read inside the callback and only plain values are carried out to the checks.
      // Health starts at -1, so a missing portrait fails the comparison with a full bar.
      auto r = game::RunScenario(text, "send", "", [&](eng::World& w, eng::Assets&) {
        if (auto* h = w.FindObjectOfType<units::Hero>()) {
          at = h->gameObject()->position();
          post = h->positionFlag;
        }
        if (auto* b = w.FindObjectOfType<units::HeroButton>()) health = b->HealthFill->fillAmount;
      });
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_NEAR(post.x, 0.45f, 0.01f) << hero << " " << select << ": a tap off the road changes nothing";
      EXPECT_NEAR(post.y, 2.5f, 0.01f) << hero << " " << select;
      // The post changes as soon as the order is taken; this checks that the hero has also
      // finished walking there.
      EXPECT_TRUE(eng::SamePosition(at, post)) << hero << " " << select << " stands at " << at.x << "," << at.y;
      EXPECT_FLOAT_EQ(health, 1) << hero << " " << select;
    }
  }
}

// The pages are fixed template text: they must follow the heroes' numbers.
TEST(HeroScenario, EachHerosInfoPageShowsItsOwnDamageAndHealth) {
  for (int n : {1, 2}) {
    std::string damage, health, armor, want_damage, want_health, want_armor;
    auto r = game::RunScenario("set-key Hero" + std::to_string(n) + " 1\nlevel 1\nwait 0.5\n", "page", "",
                               [&](eng::World& w, eng::Assets&) {
                                 auto* h = w.FindObjectOfType<units::Hero>();
                                 eng::GameObject* info = w.Find("Canvas_Info");
                                 // A failed ASSERT leaves only the lambda, yet it still marks the
                                 // test as failed. More than five children are needed because hero
                                 // 2's page is child 3 + 2 = 5, and hero 1's is child 4.
                                 ASSERT_TRUE(h && info && info->childCount() > 5);
                                 eng::GameObject* rows = info->GetChild(3 + n)->FindChild("Rows");
                                 ASSERT_TRUE(rows);
                                 damage = rows->FindChild("Damage/Value")->GetComponent<eng::Text>()->text;
                                 health = rows->FindChild("Health/Value")->GetComponent<eng::Text>()->text;
                                 // The armour row is optional. A page without it leaves both
                                 // armour strings empty, and they compare equal.
                                 if (auto* a = rows->FindChild("Armor/Value")) {
                                   armor = a->GetComponent<eng::Text>()->text;
                                   want_armor = std::to_string(h->armor);
                                 }
                                 want_damage = std::to_string(h->dame);
                                 // The cast drops the decimals std::to_string would print for a
                                 // float: 250 has to read "250", not "250.000000".
                                 want_health = std::to_string(static_cast<int>(h->maxHeal));
                               });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(damage, want_damage) << "hero " << n;
    EXPECT_EQ(health, want_health) << "hero " << n;
    EXPECT_EQ(armor, want_armor) << "hero " << n;
  }
}

TEST(HeroScenario, ADragOfTheViewIsNoPlaceForTheHero) {
  // Starts far from any real post, so a run that finds no hero cannot pass. The press in the
  // script lands on 0.45, 2.5, a place a plain tap is accepted at, which leaves the drag as the
  // only ground for refusing it.
  eng::Vec3 post{-99, -99, 0};
  auto r = game::RunScenario(
      "set-key Hero1 1\nlevel 1\nwait 1\ntap-on Hero\nwait 0.2\npress 0.45 2.5\ndrag 2 2.5\ndrag 3.5 2.5\n"
      "release 3.5 2.5\nwait 0.5\n",
      "drag", "", [&](eng::World& w, eng::Assets&) {
        if (auto* h = w.FindObjectOfType<units::Hero>()) post = h->positionFlag;
      });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NEAR(post.x, -1.6f, 0.01f) << "the hero keeps its post";
  EXPECT_NEAR(post.y, -0.95f, 0.01f);
}

TEST(HeroScenario, ThePortraitCountsDownWhileTheHeroIsAwayAndHidesWithoutAHero) {
  std::string countdown = "?";
  bool greyed = false;
  auto r = game::RunScenario("set-key Hero1 1\nlevel 1\nwait 1\n", "away", "", [&](eng::World& w, eng::Assets&) {
    auto* h = w.FindObjectOfType<units::Hero>();
    auto* b = w.FindObjectOfType<units::HeroButton>();
    ASSERT_TRUE(h && b);
    while (!h->dead()) h->TakeDame(100000);
    // The world is stepped by hand because the script is already over: 120 steps of a sixtieth are
    // two seconds, so a countdown of 13 means a wait of about fifteen seconds from the hero's
    // death.
    for (int i = 0; i < 120; ++i) w.Step(1.f / 60);  // two seconds
    countdown = b->Countdown->text;
    greyed = b->Portrait->color.r < 1;
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(countdown, "13");
  EXPECT_TRUE(greyed);

  // Starts as true, so the check below holds only if the callback ran and found no portrait.
  bool shown = true;
  r = game::RunScenario("level 1\nwait 1\n", "none", "", [&](eng::World& w, eng::Assets&) {
    shown = w.FindObjectOfType<units::HeroButton>() != nullptr;
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(shown);
}

}  // namespace

// The player taps the portrait, then thinks better of it and takes out the
// meteor rain: the rain's place is not also the hero's.
TEST(HeroScenario, TakingOutAPowerWithdrawsTheHerosWaitingMarker) {
  // Neither the far post nor the count of -1 can come from a real battle, so each check depends on
  // the callback having filled in its value.
  eng::Vec3 post{99, 99, 0};
  int markers = -1;
  bool rainCooling = false;
  auto atEnd = [&](eng::World& w, eng::Assets&) {
    if (auto* h = w.FindObjectOfType<units::Hero>()) post = h->positionFlag;
    markers = static_cast<int>(w.FindObjectsOfType<units::CLick_to_move>().size());
    // The cooldown flag is static and is read while the battle still stands. It proves the power
    // was really cast; otherwise an unmoved hero could just mean that the last tap did nothing.
    rainCooling = spells::Spell_manager::countTime;
  };
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/hero_order_withdrawn_by_power.txt", "", atEnd);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(rainCooling) << "the rain was cast";
  EXPECT_TRUE(eng::SamePosition(post, {-1.6f, -0.95f, 0})) << "the hero holds its post: " << post.x << "," << post.y;
  EXPECT_EQ(markers, 0) << "no marker left waiting for a place";
}
