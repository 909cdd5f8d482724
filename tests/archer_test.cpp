// The archer tower: targeting the first arrival, volleys and their arrows,
// launch speed, perks, range displays, the info panel and the tower menu;
// the top level's gun and poison arrows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "battle/manager.h"
#include "battle/progress.h"
#include "projectiles/arrow_damage.h"
#include "projectiles/homing.h"
#include "projectiles/parabol.h"
#include "test_world.h"
#include "tower_test_fixture.h"
#include "towers/archer.h"

using towers::Archer;
using testing_world::TestWorld;

namespace {

// Places archer towers from fixture templates, hands them enemies directly or taps them, and
// checks what they shoot and show. For the shooting tests, Run steps the game and copies each new
// arrow into `shots`, so a test can judge arrows by origin, time and target after the flight.
// Homing bullets are another type and are collected separately. The remaining tests read the
// tower's labels, range displays, drawing order, info panel and menu.
constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/ArcherFx";

// Arrows as they leave: where, when, at what, with what.
struct Shot {
  // Where the arrow stood when Run first saw it. The volley test relies on this still being the
  // launch point.
  eng::Vec3 from;
  double at;
  // A plain pointer, meant for comparing with a known enemy; it doesn't notice when the enemy is
  // destroyed.
  eng::GameObject* target;
  int dame;
  float maxLaunch;
};

class ArcherTower : public TowerTest {
 protected:
  ArcherTower() : TowerTest(kFixtures) { battle::Manager::money = 0; }

  Archer* Tower(int level, eng::Vec3 at = {}) { return PlaceTower<Archer>("Archer/Archer", level, at); }

  // Runs `seconds` and records every arrow made meanwhile.
  void Run(float seconds) {
    // The check runs during the stepping, not after it, so that arrows which hit and vanish before
    // the end are recorded too.
    RunFor(seconds, [&] {
      for (auto* p : t->FindObjectsOfType<projectiles::Parabol>()) {
        // The key pairs the slot index with its generation, so a new arrow in a reused slot still
        // counts as new.
        eng::ObjectKey k = p->gameObject()->key();
        if (seen.count({k.index, k.gen})) continue;
        seen[{k.index, k.gen}] = true;
        shots.push_back({p->gameObject()->position(), t->time().time, p->target.get(), p->Dame, p->maxLaunch});
      }
    });
  }
  std::string Row(int r) { return PageRow(0, r); }

  std::vector<Shot> shots;
  // Kept when a test clears `shots`: arrows still in flight then are not recorded a second time.
  std::map<std::pair<uint32_t, uint32_t>, bool> seen;
};

TEST_F(ArcherTower, ShootsTheFirstArrivalUntilItLeavesOrIsDestroyed) {
  Archer* a = Tower(0);
  eng::GameObject* first = Enemy({3, -1, 0});
  eng::GameObject* nearer = Enemy({1, -0.5f, 0});  // closer, but came second
  a->AddEnemy(first);
  a->AddEnemy(nearer);
  a->AddEnemy(first);  // listed once
  ASSERT_EQ(a->enemies.size(), 2u);
  // Volleys start near 0, 1.5 and 3 s and release 0.5 and 1 s later, so the sixth arrow leaves at
  // about 4 s, just inside the run.
  Run(4.1f);  // three volleys: cool-down 1.5 s
  ASSERT_EQ(shots.size(), 6u);
  for (auto& s : shots) EXPECT_EQ(s.target, first);

  a->RemoveEnemy(first);  // it walked out of range
  shots.clear();
  // The next volley starts near 4.5 s and this run lasts until 5.7 s, so its arrows fall inside
  // it.
  Run(1.6f);
  ASSERT_FALSE(shots.empty());
  for (auto& s : shots) EXPECT_EQ(s.target, nearer);

  // No RemoveEnemy this time: the tower has to drop the destroyed entry from its list by itself.
  eng::Destroy(nearer);
  Run(0.1f);
  EXPECT_TRUE(a->enemies.empty());
  shots.clear();
  // Two cool-downs long, so a tower that still had a target would have fired.
  Run(3);
  EXPECT_TRUE(shots.empty());
  EXPECT_FALSE(a->isShooting);
}

TEST_F(ArcherTower, AVolleyIsTwoArrowsHalfASecondApartFromTheArchersLaunchPoints) {
  // Heights are relative to a tower at y 0. A target level with the tower gets the downward shot,
  // as the middle case shows.
  struct Case {
    float targetY;
    const char* state;
    float launchY;  // of both launch points used
  } cases[] = {{3, "AtkUp", 1.0f}, {0, "AtkDown", 0.8f}, {-2, "AtkDown", 0.8f}};
  for (auto c : cases) {
    Archer* a = Tower(0, {10, 0, 0});
    eng::GameObject* e = Enemy({12, c.targetY, 0});
    a->AddEnemy(e);
    shots.clear();
    // Early enough that just the first archer has begun; the second follows half a second later.
    Run(0.1f);
    auto* first = a->gameObject()->FindChild("Solider")->GetComponent<eng::Animator>();
    auto* second = a->gameObject()->FindChild("Solider2")->GetComponent<eng::Animator>();
    EXPECT_EQ(first->stateName(), c.state) << c.targetY;
    EXPECT_EQ(second->stateName(), "Idle") << c.targetY;
    Run(0.5f);
    EXPECT_EQ(second->stateName(), c.state) << c.targetY;
    // Now 1.2 s in: both arrows are out, and the next volley, due at 1.5 s, has not begun.
    Run(0.6f);
    ASSERT_EQ(shots.size(), 2u) << c.targetY;
    // The tolerance is a little over one frame of 1/60 s.
    EXPECT_NEAR(shots[1].at - shots[0].at, 0.5, 0.02);
    // The archers' launch points lie 0.2 to the left and right of the tower's x of 10.
    EXPECT_TRUE(eng::SamePosition(shots[0].from, {9.8f, c.launchY, 0})) << c.targetY;
    EXPECT_TRUE(eng::SamePosition(shots[1].from, {10.2f, c.launchY, 0})) << c.targetY;
    EXPECT_EQ(shots[0].dame, 5);
    EXPECT_FLOAT_EQ(shots[0].maxLaunch, a->LaunchSpeed());
    // Both archers face the target, on the right.
    EXPECT_EQ(a->gameObject()->FindChild("Solider")->localScale().x, 1);
    // Tower and enemy go before the next case, which uses the same place; a leftover tower would
    // add its own arrows to `shots`.
    eng::Destroy(a->gameObject());
    eng::Destroy(e);
    t.Frame();
  }
}

TEST_F(ArcherTower, ArchersTurnToATargetOnTheLeft) {
  Archer* a = Tower(0);
  a->AddEnemy(Enemy({-2, 0, 0}));
  Run(0.1f);
  EXPECT_EQ(a->gameObject()->FindChild("Solider")->localScale().x, -1);
  EXPECT_EQ(a->gameObject()->FindChild("Solider2")->localScale().x, -1);
}

TEST_F(ArcherTower, AnAttackerGoneBeforeTheSecondReleaseEndsTheVolley) {
  Archer* a = Tower(0);
  eng::GameObject* e = Enemy({2, 0, 0});
  a->AddEnemy(e);
  // Stops between the two releases, at 0.5 and 1 s.
  Run(0.6f);
  ASSERT_EQ(shots.size(), 1u);
  a->RemoveEnemy(e);
  // Ends at 1.6 s, past the 1.5 s cool-down, so isShooting has had time to clear.
  Run(1);
  EXPECT_EQ(shots.size(), 1u);
  // The cool-down still runs from the start of the volley.
  EXPECT_FALSE(a->isShooting);
}

TEST_F(ArcherTower, CoolDownRunsFromTheStartOfAVolleySoShortOnesOverlap) {
  Archer* a = Tower(3);  // cool-down 0.5 s, volleys last 1 s
  a->AddEnemy(Enemy({2, 0, 0}));
  // Releases fall near 0.5 s (one arrow) and near 1, 1.5 and 2 s (two each, from overlapping
  // volleys), which makes seven.
  Run(2.3f);
  // Volleys start about every 0.5 s, each releasing at +0.5 and +1 s: the
  // first four and the fifth's first arrow are out.
  EXPECT_EQ(shots.size(), 7u);
}

TEST_F(ArcherTower, NothingNewStartsWhileTheBattleIsFinishing) {
  Archer* a = Tower(0);
  a->AddEnemy(Enemy({2, 0, 0}));
  Run(0.2f);
  // Set before either arrow of the volley has left, so both releases happen with the flag already
  // up.
  battle::Manager::isFinishing = true;
  Run(3);
  EXPECT_EQ(shots.size(), 2u);  // the running volley completes
  EXPECT_FALSE(a->isShooting);
}

TEST_F(ArcherTower, LaunchSpeedIsTheFirstStepThatReachesTheFirstListedAttacker) {
  // The bound is v^2 >= g * (dy + distance). For {3, 2} that is 9.8 * (2 + 3.606) = 54.9: 7 gives
  // 49 and falls short, 7.5 gives 56.25. The mirrored case shows that the side doesn't matter.
  struct Case {
    eng::Vec3 at;
    float speed;
  } cases[] = {
      {{3, 0, 0}, 5.5f},  // v^2 >= 9.8 * 3 = 29.4
      {{3, 2, 0}, 7.5f},  // v^2 >= 54.9
      {{-3, 2, 0}, 7.5f},
      {{0, 0, 0}, 1},
      {{0, 4, 0}, 9},      // straight up: v^2 >= 2 g dy = 78.4
  };
  Archer* a = Tower(0);
  EXPECT_EQ(a->LaunchSpeed(), 1);  // nobody listed
  for (auto c : cases) {
    eng::GameObject* e = Enemy(c.at);
    // Replaces the whole list, so the enemy of the case before can't be the first one listed.
    a->enemies = {e};
    EXPECT_FLOAT_EQ(a->LaunchSpeed(), c.speed) << c.at.x << "," << c.at.y;
    eng::Destroy(e);
  }
  t.Frame();
  EXPECT_EQ(a->LaunchSpeed(), 1);  // the entry is gone
}

TEST_F(ArcherTower, LabelsChangeAtTheBandEdges) {
  // The edges fall on different sides: 0.5 still belongs to the faster band, while 1 and 1.5
  // already belong to the slower one.
  struct Speed {
    float coldown;
    const char* label;
  } speeds[] = {{0.3f, "Very Fast"}, {0.5f, "Very Fast"}, {0.51f, "Fast"}, {0.99f, "Fast"},
                {1, "Medium"},       {1.49f, "Medium"},   {1.5f, "Slow"},  {3, "Slow"}};
  for (auto s : speeds) EXPECT_EQ(Archer::SpeedLabel(s.coldown), s.label) << s.coldown;
  // The last label repeats because an index past the end of the bands keeps "Extreme".
  const char* ranges[] = {"Short", "Average", "Long", "Great", "Extreme", "Extreme"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Archer::RangeLabel(i), ranges[i]) << i;
}

TEST_F(ArcherTower, PerksStackOnDamageAndRangeButNotOnTheDisplays) {
  // Each damage perk adds 2 to the base of 5, so both give 9. The two range perks add up to 0.2
  // rather than compounding to 0.21.
  struct Case {
    std::vector<std::pair<int, int>> keys;  // perk node, saved value
    int dame;
    float grow;
  } cases[] = {{{}, 5, 0},
               {{{1, 1}}, 5, 0},  // the refund perk
               {{{2, 1}}, 5, 0.1f},
               {{{3, 1}}, 7, 0},
               {{{4, 1}}, 5, 0.1f},
               {{{5, 1}}, 7, 0},
               {{{3, 2}, {4, 2}}, 5, 0},  // only 1 counts
               {{{2, 1}, {3, 1}, {4, 1}, {5, 1}}, 9, 0.2f}};
  for (auto& c : cases) {
    // A world of its own for each case, so that no perk saved by an earlier case is left in the
    // store. The keys are saved before the tower is made.
    TestWorld w(kFixtures);
    for (auto [node, value] : c.keys) w.store().SetInt(progress::PerkKey(progress::Branch::Archer, node), value);
    eng::GameObject* o = w->Instantiate("Archer/Archer0", {});
    w.Frame();
    auto* a = o->GetComponent<Archer>();
    EXPECT_EQ(a->Dame, c.dame) << c.keys.size() << " keys";
    ExpectZoneGrowth<Archer>(o, c.grow, std::to_string(c.keys.size()) + " keys");
  }
}

TEST_F(ArcherTower, RangeDisplaysAreHiddenChildrenAndTheCurrentOneIsBlue) {
  Archer* a = Tower(0, {2, 3, 0});
  ASSERT_TRUE(a->CurrentZone);
  ASSERT_TRUE(a->NextZone);  // Zone1 exists
  for (auto* z : {a->CurrentZone.get(), a->NextZone.get()}) {
    EXPECT_EQ(z->parent(), a->gameObject());
    EXPECT_EQ(z->position(), eng::Vec3(2, 3, 1));
    EXPECT_FALSE(z->activeSelf());
  }
  auto* current = a->CurrentZone->GetComponent<eng::SpriteRenderer>();
  auto* next = a->NextZone->GetComponent<eng::SpriteRenderer>();
  // Only the current zone is tinted; the next one stays white, which tells the two apart when both
  // are shown.
  EXPECT_LT(current->color.r, current->color.b);
  EXPECT_EQ(current->color.a, 0.5f);  // the template's own transparency stays
  EXPECT_EQ(next->color, (eng::Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(current->size.x, 4);
  EXPECT_EQ(next->size.x, 5);
  a->ShowNextZone(true);
  EXPECT_TRUE(a->NextZone->activeSelf());

  EXPECT_FALSE(Tower(1)->NextZone);  // no Zone2
}

TEST_F(ArcherTower, TheTowerIsDrawnByItsHeightWithTheArchersJustAbove) {
  // The order is 50 - round(15 * (y - 1)), kept within 1 to 150. At y 4 that is 50 - 45 = 5; at
  // 4.4 it would be -1 and becomes 1; at -10 it would be 215 and becomes 150. Halves round away
  // from zero, hence 42 at 1.5 and 58 at 0.5.
  struct Case {
    float y;
    int order;
  } cases[] = {{1, 50}, {4, 5}, {-2, 95}, {-10, 150}, {4.4f, 1}, {1.5f, 42}, {0.5f, 58}};  // 7.5 rounds to 8
  for (auto c : cases) {
    Archer* a = Tower(0, {0, c.y, 0});
    EXPECT_EQ(a->gameObject()->GetComponent<eng::SpriteRenderer>()->sortingOrder, c.order) << c.y;
    EXPECT_EQ(a->gameObject()->FindChild("Solider2")->GetComponent<eng::SpriteRenderer>()->sortingOrder, c.order + 1);
    eng::Destroy(a->gameObject());
  }
}

TEST_F(ArcherTower, ATapFillsTheInfoPanelAndAPressOnEmptyGroundClosesIt) {
  Tower(0);
  Page(2)->SetActive(true);  // left from another tower's panel
  t.TapWorld({0, 0.5f});
  EXPECT_TRUE(Info()->enabled());
  EXPECT_TRUE(Page(0)->activeSelf());
  EXPECT_FALSE(Page(2)->activeSelf());
  // The rows are damage, speed label and range label; the cool-down of 1.5 s is the first value
  // called "Slow".
  EXPECT_EQ(Row(0), "5");
  EXPECT_EQ(Row(1), "Slow");
  EXPECT_EQ(Row(2), "Short");

  t.TapWorld({6, -3});  // a rock: the panel stays
  EXPECT_TRUE(Info()->enabled());
  t.TapWorld({0, -4});  // nothing there
  EXPECT_FALSE(Info()->enabled());
  EXPECT_FALSE(Page(0)->activeSelf());
}

TEST_F(ArcherTower, HoldingThePointerOnTheRoadClosesTheInfoPanel) {
  Tower(0);
  t.TapWorld({0, 0.5f});
  ASSERT_TRUE(Info()->enabled());
  eng::PointerState held;
  held.held = true;
  // The pointer works in view coordinates, so the world point has to go through the camera.
  held.view = t.EnsureCamera()->WorldToView({-6, -3});
  t->SetPointer(held);
  t->Step(1.f / 60);
  EXPECT_FALSE(Info()->enabled());
}

TEST_F(ArcherTower, LowLevelMenusAreRebuiltOnEveryOpening) {
  Archer* a = Tower(0);
  t.TapWorld({0, 0.5f});
  // A Ref turns empty once its object is destroyed, so the menu can still be asked about after it
  // has gone.
  eng::Ref<eng::GameObject> menu(a->gameObject()->FindChild("Menu"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->position(), eng::Vec3(0, 0, 0));
  EXPECT_TRUE(a->CurrentZone->activeSelf());

  // The second tap hides the range display and the panel at once, while the menu object lives on
  // for a moment.
  t.TapWorld({0, 0.5f});
  EXPECT_FALSE(a->CurrentZone->activeSelf());
  EXPECT_FALSE(Info()->enabled());
  t.Seconds(0.15f);
  EXPECT_TRUE(menu);  // it goes 0.2 s after the tap
  t.Seconds(0.1f);
  EXPECT_FALSE(menu);

  t.TapWorld({0, 0.5f});
  eng::GameObject* again = a->gameObject()->FindChild("Menu");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Info()->enabled());
}

// The fixture's top level: 15 a shot, poison arrows of 9 then 18.
TEST_F(ArcherTower, TheGunFiresHomingBulletsWithoutCheckingTheListBetweenArchers) {
  Archer* a = Tower(4, {10, 0, 0});
  EXPECT_TRUE(a->Sells("Gun"));
  // Bought by a direct call, so neither a button nor its confirming tap takes part.
  a->Buy("Gun", 1, "Gun");
  EXPECT_TRUE(a->isGun);
  EXPECT_FALSE(a->Sells("Poison")) << "one or the other";
  eng::GameObject* e = Enemy({12, 0, 0});
  a->AddEnemy(e);
  std::vector<projectiles::Gun*> bullets;
  RunFor(0.55f, [&] {
    for (auto* g : t->FindObjectsOfType<projectiles::Gun>())
      if (std::find(bullets.begin(), bullets.end(), g) == bullets.end()) bullets.push_back(g);
  });
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_EQ(bullets[0]->enemy, e);
  EXPECT_EQ(bullets[0]->dame, 15);
  // With arrows, the same step ends the volley; the gun's second archer carries on.
  a->RemoveEnemy(e);  // gone from range before the second archer's turn
  t.Seconds(0.1f);
  EXPECT_EQ(a->gameObject()->FindChild("Solider2")->GetComponent<eng::Animator>()->stateName(), "AtkDown")
      << "the second archer still fires (its bullet, with nothing listed, goes at once)";
  EXPECT_TRUE(shots.empty()) << "no arrows";
}

TEST_F(ArcherTower, PoisonArrowsCarryTheBoughtLevelsPoisonAndWithdrawTheGun) {
  Archer* a = Tower(4, {10, 0, 0});
  a->Buy("Poison", 2, "Poison");
  EXPECT_FALSE(a->Sells("Gun"));
  EXPECT_TRUE(a->Sells("Poison"));
  a->AddEnemy(Enemy({12, 0, 0}));
  std::vector<int> poison;
  RunFor(0.55f, [&] {
    // Only the first poison arrow seen is noted; later frames would find the same one again.
    for (auto* d : t->FindObjectsOfType<projectiles::Arrow_Dame>())
      if (poison.empty()) poison.push_back(d->damepoison);
  });
  ASSERT_EQ(poison.size(), 1u) << "a green arrow left";
  // The second level's 18 replaces the first level's 9; they are not added up.
  EXPECT_EQ(poison[0], 18);
  EXPECT_EQ(a->BoughtSummary(), "Poison 2");
}

TEST_F(ArcherTower, TopLevelMenusAreMadeOnceAndToggled) {
  for (int level : {3, 4}) {
    Archer* a = Tower(level);
    auto* labels = t->Find("Canvas_Tower")->GetComponent<eng::Canvas>();
    t.TapWorld({0, 0.5f});
    eng::Ref<eng::GameObject> menu(a->gameObject()->FindChild("Menu"));
    ASSERT_TRUE(menu) << level;
    ASSERT_TRUE(a->CurrentZone);
    // Unlike the low levels, opening this menu doesn't show the range display.
    EXPECT_FALSE(a->CurrentZone->activeSelf());
    EXPECT_TRUE(Info()->enabled());
    EXPECT_EQ(Row(2), level == 3 ? "Great" : "Extreme");
    // The tap that shows the menu again must not also count as a press
    // elsewhere and close it.
    for (int i = 0; i < 3; ++i) {
      // Longer than the 0.2 s after which a low-level menu is destroyed, so a top-level menu
      // wrongly removed that way would be missed below.
      t.Seconds(0.3f);
      // Switched on by hand so that the hiding tap has a label to switch off.
      labels->setEnabled(true);
      t.TapWorld({0, 0.5f});
      ASSERT_TRUE(menu) << level << ", hiding " << i;
      EXPECT_FALSE(menu->activeSelf()) << level;
      EXPECT_FALSE(labels->enabled());
      EXPECT_FALSE(Info()->enabled());
      t.Seconds(0.3f);
      t.TapWorld({0, 0.5f});
      ASSERT_TRUE(menu) << level << ", showing " << i;
      EXPECT_TRUE(menu->activeSelf()) << level;
      EXPECT_TRUE(Info()->enabled());
    }
    t.Seconds(0.5f);
    ASSERT_TRUE(menu) << level;
    // Still the object from the first opening, not a copy made later.
    EXPECT_EQ(a->gameObject()->FindChild("Menu"), menu.get());
    // The next level's tower stands on the same spot and is tapped there, so this one must be gone
    // first.
    eng::Destroy(a->gameObject());
    t.Frame();
  }
}

}  // namespace
