// The artillery tower: ground targets only, the shell released by the firing
// animation, cool-down, perks, range displays, the info panel and the tap;
// and a cannon in level 1 killing what walks past it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/manager.h"
#include "battle/progress.h"
#include "game/scenario.h"
#include "projectiles/parabol.h"
#include "test_world.h"
#include "tower_test_fixture.h"
#include "towers/cannon.h"

using testing_world::TestWorld;
using towers::Cannon;

namespace {

// The perk test builds its own worlds from this same folder, so the fixture towers there match the
// ones the other tests place.
constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/CannonFx";

// Fixture towers: level 0 fires every 2 s for 10, level 1 every 0.5 s for 20;
// the firing clip releases at 0.4 s and reloads at 0.9 s; the muzzle is at
// (0.5, 1.1) from the tower and the zone's radius is 2.
class CannonTower : public TowerTest {
 protected:
  CannonTower() : TowerTest(kFixtures) {}

  Cannon* Tower(int level, eng::Vec3 at = {}) { return PlaceTower<Cannon>("Cannon/Cannon", level, at); }
  eng::GameObject* Bare(eng::Vec3 at) { return Enemy(at); }
  // Runs `seconds`, collecting every shell made meanwhile.
  void Run(float seconds) {
    // Shells are found by searching the world, not by hooking the launch. One that is created and
    // destroyed between two looks leaves no record, so an empty list does not prove that nothing
    // was made.
    RunFor(seconds, [&] {
      for (auto* p : t->FindObjectsOfType<projectiles::Parabol>()) {
        bool known = false;
        // The comparison runs over shells from earlier calls too, so a shell still flying when the
        // next Run begins is not recorded twice.
        for (auto& s : shells) known = known || s.shell == p->gameObject();
        // The values are copied at first sight because the shell moves on and may be gone by the
        // time a test checks them.
        if (!known) shells.push_back({p->gameObject(), p->gameObject()->position(), t->time().time, p->target.get(),
                                      p->Dame, p->maxLaunch});
      }
    });
  }
  std::string Row(int r) { return PageRow(2, r); }

  struct Shell {
    // A Ref, unlike the plain target pointer below, can be asked later whether the shell still
    // exists.
    eng::Ref<eng::GameObject> shell;
    eng::Vec3 from;
    double at;
    // Compared by address and not followed, since the enemy may have been destroyed by then.
    eng::GameObject* target;
    int dame;
    float maxLaunch;
  };
  // Kept in order of first sight and added to by each Run, so a test that loops over cases has to
  // clear it.
  std::vector<Shell> shells;
};

TEST_F(CannonTower, AFlierIsNeverTargetedEvenAloneAndTheFirstWalkerIs) {
  Cannon* c = Tower(0);
  t->Instantiate("Fx/Flier", {1, 0, 0});
  Run(3);
  EXPECT_TRUE(c->enemies.empty());
  EXPECT_TRUE(shells.empty());
  EXPECT_FALSE(c->shooting());

  eng::GameObject* first = t->Instantiate("Fx/Walker", {1.5f, 0, 0});
  // This short run lets the first walker be listed before the nearer one appears. The later checks
  // then show that order of arrival, not distance, picks the target.
  Run(0.1f);
  eng::GameObject* nearer = t->Instantiate("Fx/Walker", {0.5f, 0, 0});
  Run(2.5f);
  ASSERT_EQ(c->enemies.size(), 2u);
  EXPECT_EQ(c->enemies[1], nearer);
  // About 2.6 s have passed since the first walker came, which covers releases at 0.4 and 2.4 s
  // but not the one at 4.4 s.
  ASSERT_EQ(shells.size(), 2u);
  for (auto& s : shells) EXPECT_EQ(s.target, first);
}

TEST_F(CannonTower, TheTriggerStartsTheAttackAndTheClipReleasesAndReloads) {
  Cannon* c = Tower(0, {10, 0, 0});
  eng::GameObject* e = Bare({12, 0, 0});
  c->AddEnemy(e);
  auto* anim = c->gameObject()->GetComponent<eng::Animator>();
  Run(0.05f);
  EXPECT_EQ(anim->stateName(), "Fire");
  EXPECT_TRUE(c->shooting());
  EXPECT_EQ(c->currentTarget(), e);
  EXPECT_TRUE(shells.empty());  // nothing leaves with the trigger

  Run(0.4f);
  ASSERT_EQ(shells.size(), 1u);
  // The time is read from the world's clock, not counted from the trigger, so the tower has to be
  // placed at the very start of the test. One frame is allowed for the attack to begin.
  EXPECT_NEAR(shells[0].at, 0.4 + 1.0 / 60, 0.03);
  EXPECT_TRUE(eng::SamePosition(shells[0].from, {10.5f, 1.1f, 0}));
  EXPECT_EQ(shells[0].target, e);
  EXPECT_EQ(shells[0].dame, 10);
  EXPECT_FLOAT_EQ(shells[0].maxLaunch, c->LaunchSpeed());
  EXPECT_FALSE(c->bulletImage->activeSelf());  // it is the shell that flew
  // Brings the total to 0.95 s, just past the reload at 0.9 s.
  Run(0.5f);
  EXPECT_TRUE(c->bulletImage->activeSelf());

  // Attacks start every 2 s: releases at 0.4, 2.4 and 4.4 s.
  Run(4);
  ASSERT_EQ(shells.size(), 3u);
  // Subtracting two releases cancels the start-up frame, leaving the bare cool-down.
  EXPECT_NEAR(shells[2].at - shells[1].at, 2, 0.03);
}

TEST_F(CannonTower, WhatTheShellFliesAtWhenTheTargetLeavesBeforeTheRelease) {
  enum class Gone { Left, LeftWithAnotherListed, DestroyedWithAnotherListed };
  for (Gone g : {Gone::Left, Gone::LeftWithAnotherListed, Gone::DestroyedWithAnotherListed}) {
    shells.clear();
    Cannon* c = Tower(0, {20, 0, 0});
    eng::Ref<eng::GameObject> first(Bare({21, 0, 0}));
    eng::GameObject* other = Bare({22, 0, 0});
    c->AddEnemy(first.get());
    Run(0.1f);  // the attack has started at `first`
    // The second enemy is listed before the first goes, so in these two cases the tower is not
    // left with an empty list.
    if (g != Gone::Left) c->AddEnemy(other);
    if (g == Gone::DestroyedWithAnotherListed)
      eng::Destroy(first.get());
    else
      c->RemoveEnemy(first.get());
    // Ends about 0.6 s into the attack: after the release at 0.4 s, yet well before the next
    // attack at 2 s, so one shell at most is expected.
    Run(0.5f);
    int made = static_cast<int>(shells.size());
    // The count is tested first, so an empty list is not indexed.
    bool flying = made == 1 && shells[0].shell;
    switch (g) {
      case Gone::Left:
        EXPECT_FALSE(flying);  // made and destroyed at once, or never seen
        break;
      case Gone::LeftWithAnotherListed:
        ASSERT_EQ(made, 1);
        EXPECT_EQ(shells[0].target, first.get());  // still exists: kept
        break;
      case Gone::DestroyedWithAnotherListed:
        ASSERT_EQ(made, 1);
        EXPECT_EQ(shells[0].target, other);
        break;
    }
    eng::Destroy(c->gameObject());
    // In the destroyed case the Ref is already empty, and the enemy is not destroyed a second
    // time.
    if (first) eng::Destroy(first.get());
    eng::Destroy(other);
    for (auto* p : t->FindObjectsOfType<projectiles::Parabol>()) eng::Destroy(p->gameObject());
    t.Frame();
  }
}

TEST_F(CannonTower, NothingNewStartsWhileTheBattleIsFinishing) {
  Cannon* c = Tower(0);
  c->AddEnemy(Bare({1, 0, 0}));
  // Set after the enemy is listed, so a target is waiting and the flag is what holds fire. Three
  // seconds would otherwise bring two releases.
  battle::Manager::isFinishing = true;
  Run(3);
  EXPECT_FALSE(c->shooting());
  EXPECT_TRUE(shells.empty());
}

// Each expected speed is the first of 3, 3.5, 4 and so on whose square reaches 9.8 times (height +
// straight distance). For (3, 0) the bound is 29.4: 5 gives 25, too little, and 5.5 gives 30.25.
// For (0, 4) it is 9.8 * (4 + 4) = 78.4: 8.5 gives 72.25 and 9 gives 81.
TEST_F(CannonTower, LaunchSpeedSearchStartsAtThree) {
  struct Case {
    eng::Vec3 at;
    float speed;
  } cases[] = {
      {{0, 0, 0}, 3},
      {{1, 0, 0}, 3.5f},  // v^2 >= 9.8
      {{3, 0, 0}, 5.5f},  // v^2 >= 29.4
      {{0, 4, 0}, 9},     // straight up: v^2 >= 78.4
  };
  Cannon* c = Tower(0);
  EXPECT_EQ(c->LaunchSpeed(), 3);  // nobody listed
  for (auto k : cases) {
    eng::GameObject* e = Bare(k.at);
    // Assigning the list directly leaves exactly one target, and with no frame run in the loop no
    // attack starts in between.
    c->enemies = {e};
    EXPECT_FLOAT_EQ(c->LaunchSpeed(), k.speed) << k.at.x << "," << k.at.y;
    eng::Destroy(e);
  }
  t.Frame();
  EXPECT_EQ(c->LaunchSpeed(), 3);  // the entry is gone
}

TEST_F(CannonTower, PerksRaiseDamageAndRangeButLeaveTheDisplays) {
  struct Case {
    std::vector<std::pair<int, int>> keys;  // perk node, saved value
    int dame;
    float grow;
  } cases[] = {{{}, 10, 0},
               {{{1, 1}}, 15, 0},
               {{{2, 1}}, 10, 0.1f},
               {{{5, 1}}, 20, 0},
               {{{3, 1}, {4, 1}}, 10, 0},  // these lower upgrade prices
               {{{1, 2}, {5, 2}}, 10, 0},  // only 1 counts
               {{{1, 1}, {2, 1}, {5, 1}}, 25, 0.1f}};
  for (auto& k : cases) {
    TestWorld w(kFixtures);
    // Perks are saved before the tower is created, because it is the new tower's damage and zone
    // that are checked. Node 1 adds 5 and node 5 adds 10, so both together turn 10 into 25.
    for (auto [node, value] : k.keys) w.store().SetInt(progress::PerkKey(progress::Branch::Cannon, node), value);
    eng::GameObject* o = w->Instantiate("Cannon/Cannon0", {});
    w.Frame();
    auto* c = o->GetComponent<Cannon>();
    EXPECT_EQ(c->Dame, k.dame) << k.keys.size() << " keys";
    ExpectZoneGrowth<Cannon>(o, k.grow, std::to_string(k.keys.size()) + " keys");
  }
}

TEST_F(CannonTower, RangeDisplaysAreHiddenChildrenAndTheCurrentOneIsBlue) {
  Cannon* c = Tower(0, {2, 3, 0});
  ASSERT_TRUE(c->CurrentZone);
  ASSERT_TRUE(c->NextZone);
  for (auto* z : {c->CurrentZone.get(), c->NextZone.get()}) {
    EXPECT_EQ(z->parent(), c->gameObject());
    EXPECT_EQ(z->position(), eng::Vec3(2, 3, 1));
    EXPECT_FALSE(z->activeSelf());
  }
  auto* current = c->CurrentZone->GetComponent<eng::SpriteRenderer>();
  EXPECT_LT(current->color.r, current->color.b);
  EXPECT_EQ(current->color.a, 0.5f);
  EXPECT_EQ(c->NextZone->GetComponent<eng::SpriteRenderer>()->size.x, 5);
  c->ShowNextZone(true);
  EXPECT_TRUE(c->NextZone->activeSelf());
  c->ShowCurrentZone(true);
  EXPECT_TRUE(c->CurrentZone->activeSelf());

  EXPECT_FALSE(Tower(1)->NextZone);  // no Zone2
}

// The orders fit 65 - 15 * y, cut to a whole number and capped at 150. A height of 1.5 gives 42.5,
// hence 42, and -10 gives 215, hence 150. Lower towers are therefore drawn over higher ones until
// the cap.
TEST_F(CannonTower, TheTowerIsDrawnByItsHeightWithTheShellJustAbove) {
  struct Case {
    float y;
    int order;
  } cases[] = {{1, 50}, {4, 5}, {-10, 150}, {1.5f, 42}};
  for (auto k : cases) {
    Cannon* c = Tower(0, {0, k.y, 0});
    EXPECT_EQ(c->gameObject()->GetComponent<eng::SpriteRenderer>()->sortingOrder, k.order) << k.y;
    EXPECT_EQ(c->bulletImage->GetComponent<eng::SpriteRenderer>()->sortingOrder, k.order + 1) << k.y;
    eng::Destroy(c->gameObject());
  }
}

TEST_F(CannonTower, InfoPanelReadsVerySlowWhateverTheCoolDownAndRangeByLevel) {
  const char* ranges[] = {"Average", "Average", "Long", "Long", "Average", "Average"};
  // Indexes 4 and 5 lie beyond the four shipped levels and fall back to "Average".
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Cannon::RangeLabel(i), ranges[i]) << i;

  Tower(1);  // cool-down 0.5 s
  // With this page already showing, the tap has to hide it as well as show the cannon's own.
  Page(0)->SetActive(true);  // left from another tower's panel
  t.TapWorld({0, 0.5f});
  EXPECT_TRUE(Info()->enabled());
  EXPECT_FALSE(Page(0)->activeSelf());
  EXPECT_TRUE(Page(2)->activeSelf());
  EXPECT_EQ(Row(0), "20");
  EXPECT_EQ(Row(1), "Very Slow");
  EXPECT_EQ(Row(2), "Average");

  t.TapWorld({6, -3});  // a rock: the panel stays
  EXPECT_TRUE(Info()->enabled());
  t.TapWorld({-6, -3});  // the road
  EXPECT_FALSE(Info()->enabled());
  EXPECT_FALSE(Page(2)->activeSelf());
}

TEST_F(CannonTower, APanelOpenWhenTheTowerIsBuiltShowsTheDamageBeforePerks) {
  t.store().SetInt(progress::PerkKey(progress::Branch::Cannon, 1), 1);
  t.store().SetInt(progress::PerkKey(progress::Branch::Cannon, 5), 1);
  // The panel must be open before the tower is placed, as the test is about what a new tower
  // writes into it.
  Info()->setEnabled(true);
  Cannon* c = Tower(0);
  EXPECT_EQ(c->Dame, 25);
  EXPECT_EQ(Row(0), "10");
  // Filling the panel again reads the current damage, 10 + 5 + 10.
  c->EnableUI_Infomation();
  EXPECT_EQ(Row(0), "25");
}

TEST_F(CannonTower, ATapOpensTheMenuWithTheRangeAndTheNextClosesBoth) {
  Cannon* c = Tower(0);
  t.TapWorld({0, 0.5f});
  // Held as a Ref so the last line can tell that the menu was destroyed, which is checked 0.3 s
  // after the closing tap, while the range and the panel are checked at once.
  eng::Ref<eng::GameObject> menu(c->Interface);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->parent(), c->gameObject());
  EXPECT_TRUE(c->CurrentZone->activeSelf());
  t.Seconds(0.3f);
  t.TapWorld({0, 0.5f});
  EXPECT_FALSE(c->CurrentZone->activeSelf());
  EXPECT_FALSE(Info()->enabled());
  t.Seconds(0.3f);
  EXPECT_FALSE(menu);
}

// The shipped levels: the clip's events are wired to the tower, the drawing
// sits on a child the clip may squash, and damage grows with the level.
TEST(ShippedCannon, EveryArtilleryLevelFiresFromItsClipAndIsDrawnByHeight) {
  TestWorld t(TD_ASSETS_DIR);
  int previous = 0;
  for (int level = 0; level < 4; ++level) {
    eng::GameObject* o = t->Instantiate("Cannon/Cannon" + std::to_string(level), {0, 4, 0});
    eng::GameObject* e = t->CreateObject("Enemy");
    e->setPosition({2, 3, 0});
    t.Frame();
    auto* c = o->GetComponent<Cannon>();
    // Strictly greater, starting from 0, so the first level must do some damage and no two
    // neighbouring levels may be equal.
    EXPECT_GT(c->Dame, previous) << level;
    previous = c->Dame;
    EXPECT_EQ(o->FindChild("Body")->GetComponent<eng::SpriteRenderer>()->sortingOrder, 5) << level;
    EXPECT_EQ(c->bulletImage->GetComponent<eng::SpriteRenderer>()->sortingOrder, 6) << level;
    c->AddEnemy(e);
    // Long enough for the clip to release and reload, and short enough that a single shell is
    // expected in the world.
    t.Seconds(1.2f);
    auto shots = t->FindObjectsOfType<projectiles::Parabol>();
    ASSERT_EQ(shots.size(), 1u) << level;
    EXPECT_EQ(shots[0]->Dame, c->Dame);
    EXPECT_TRUE(c->bulletImage->activeSelf()) << level;  // reloaded
    // The clip must leave the zone's scale alone, or the tower's reach would change as it fires.
    EXPECT_EQ(o->FindChild("Zone")->localScale(), eng::Vec3(1, 1, 1)) << level;
    eng::Destroy(o);
    eng::Destroy(e);
    // A shell left flying would be counted in the next level's check for exactly one.
    eng::Destroy(shots[0]->gameObject());
    t.Frame();
  }
}

TEST(CannonScenario, ACannonAloneInLevelOneKillsWhatWalksPastIt) {
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_cannon.txt");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.json.find("\"towers\":{\"Cannon\":1}"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
  // 250 to start, 125 for the cannon: anything above is bounty.
  auto money = r.json.find("\"money\":");
  ASSERT_NE(money, std::string::npos);
  // The key with its quotes and colon is 8 characters, so the number starts right there, and stoi
  // stops at the first character that is not a digit.
  EXPECT_GT(std::stoi(r.json.substr(money + 8)), 125) << r.json;
}

}  // namespace
