// Soldiers: how three of them spread over the enemies in range, their reach
// and leash, blows, damage intake and death, regeneration and perks.
#include <gtest/gtest.h>

#include <vector>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "test_world.h"
#include "units_test_fixture.h"
#include "units/soldier.h"

using battle::EnemyController;
using testing_world::TestWorld;
using units::KnightController;

namespace {

constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/UnitsFx";
constexpr float kDt = 0.01f;

class Soldier : public UnitsTest {
 protected:
  // Standing still unless told to walk.
  EnemyController* Enemy(eng::Vec3 at) {
    EnemyController* e = Grunt(at);
    e->movespeed = 0;
    return e;
  }
  KnightController* Knight(eng::Vec3 at) {
    auto* k = t->Instantiate("Barrack/Solider", at)->GetComponent<KnightController>();
    k->positionFlag = at;
    return k;
  }
};

TEST_F(Soldier, ThreeSoldiersSpreadOverTheEnemiesInRange) {
  struct Case {
    int enemies;
    int target[3];   // enemy index each soldier targets
    int claimer[4];  // soldier index that claimed each enemy, -1 none
  } cases[] = {
      {1, {0, 0, 0}, {0}},
      {2, {0, 1, 1}, {0, 1}},  // the third targets the second without a claim
      {4, {0, 1, 2}, {0, 1, 2, -1}},
  };
  for (auto c : cases) {
    TestWorld w(kFixtures);
    std::vector<EnemyController*> enemies;
    for (int i = 0; i < c.enemies; ++i) {
      auto* e = w->Instantiate("Enemy/Grunt", {0.5f + 0.05f * i, 0, 0})->GetComponent<EnemyController>();
      e->movespeed = 0;
      enemies.push_back(e);
    }
    std::vector<KnightController*> knights;
    for (int i = 0; i < 3; ++i) {
      auto* k = w->Instantiate("Barrack/Solider", {0, 0, 0})->GetComponent<KnightController>();
      knights.push_back(k);
    }
    w.Frame(kDt);  // passes in the order 1, 2, 3
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(knights[i]->target.get(), enemies[c.target[i]]->gameObject()) << c.enemies << " soldier " << i;
    for (int j = 0; j < c.enemies; ++j) {
      eng::GameObject* want = c.claimer[j] < 0 ? nullptr : knights[c.claimer[j]]->gameObject();
      EXPECT_EQ(enemies[j]->_KnightToFight.get(), want) << c.enemies << " enemy " << j;
    }
  }
}

TEST_F(Soldier, WhenAllAreClaimedByOthersAFreeSoldierPicksOneOfTheFirstThreeAndAHeldTargetStays) {
  eng::GameObject* other = t->CreateObject("OtherUnit");
  std::vector<EnemyController*> enemies;
  for (int i = 0; i < 4; ++i) {
    enemies.push_back(Enemy({0.2f * i, 0.1f, 0}));
    enemies.back()->_KnightToFight = other;
  }
  KnightController* k = Knight({0, 0, 0});
  t.Frame(kDt);
  ASSERT_TRUE(k->target);
  int picked = -1;
  for (int i = 0; i < 4; ++i)
    if (k->target.get() == enemies[i]->gameObject()) picked = i;
  EXPECT_GE(picked, 0);
  EXPECT_LT(picked, 3);
  EXPECT_TRUE(k->MustReturn);
  for (auto* e : enemies) EXPECT_EQ(e->_KnightToFight.get(), other) << "claims are left alone";
  eng::GameObject* held = k->target.get();
  t.Seconds(1, kDt);
  EXPECT_EQ(k->target.get(), held);
}

TEST_F(Soldier, ListsEnemiesWithinRadiusAliveAndKeepsATargetUpToOneUnit) {
  KnightController* k = Knight({0, 0, 0});
  k->allowMove = false;  // no pass runs, no step: only the leash matters
  EnemyController* e = Enemy({1, 0, 0});
  t.Frame(kDt);
  k->allowMove = true;
  k->UpdateTarget();
  ASSERT_EQ(k->ListEnemy.size(), 1u) << "exactly radius away is in";
  e->currentHeal = 0;
  k->UpdateTarget();
  EXPECT_TRUE(k->ListEnemy.empty()) << "a dead enemy is taken off";

  // Held back, a soldier keeps a target exactly 1 unit away and lets it go beyond.
  e->currentHeal = 100;
  k->target = e->gameObject();
  k->_target = e;
  e->_KnightToFight = k->gameObject();
  k->positionFlag = {9, 9, 0};
  k->allowMove = false;
  t.Frame(kDt);
  EXPECT_TRUE(k->target);
  EXPECT_TRUE(e->StartAttack) << "the blow starts from where it stands";
  e->gameObject()->setPosition({1.01f, 0, 0});
  t.Frame(kDt);
  EXPECT_FALSE(k->target);
  EXPECT_EQ(e->_KnightToFight.get(), k->gameObject()) << "the enemy keeps its claim";
}

TEST_F(Soldier, WalksToTheStandPointAndStrikesOnceWithinReachDealingItsDamage) {
  KnightController* k = Knight({0, 0, 0});
  EnemyController* e = Enemy({0.9f, 0.1f, 0});  // Armor 0
  t.Frame(kDt);
  ASSERT_EQ(k->target.get(), e->gameObject());
  EXPECT_EQ(k->gameObject()->localScale().x, 1);
  // Moving 1 unit/s toward (0.7, 0.1): within 0.3 in x after about 0.6 s.
  t.Seconds(0.55f, kDt);
  EXPECT_FALSE(k->attacking());
  t.Seconds(0.1f, kDt);
  EXPECT_TRUE(k->attacking());
  EXPECT_TRUE(e->StartAttack);
  EXPECT_NE(k->gameObject()->position().x, 0.7f) << "strikes before reaching the stand point";
  t.Seconds(0.5f, kDt);  // the strike clip's GiveDame
  EXPECT_FLOAT_EQ(e->currentHeal, 96);
}

// Only the first soldier claims the enemy; the two others' blows must still
// land, once each per cool-down, not be cut short by their search passes.
TEST_F(Soldier, ThreeSoldiersOnOneEnemyEachLandOneBlowPerCoolDown) {
  EnemyController* e = Enemy({0.25f, 0, 0});
  std::vector<KnightController*> knights;
  for (float y : {0.f, 0.05f, -0.05f}) knights.push_back(Knight({0, y, 0}));
  t.Frame(kDt);
  e->maxHeal = e->currentHeal = 10000;
  t.Seconds(1, kDt);  // all three in reach and striking
  float before = e->currentHeal;
  t.Seconds(4, kDt);
  // 4 damage a blow, one blow a second each: 48 in 4 s, give or take a blow each.
  float dealt = before - e->currentHeal;
  EXPECT_GE(dealt, 36) << "blows were lost";
  EXPECT_LE(dealt, 60) << "a blow landed more than once";
  for (auto* k : knights) EXPECT_EQ(k->target.get(), e->gameObject());
}

TEST_F(Soldier, BlowsTakeArmourNeverHealAndDeathAsksForAReplacementEachTime) {
  KnightController* k = Knight({0, 0, 0});
  k->positionFlag = {9, 9, 0};
  t.Frame(kDt);
  struct Blow { int dame; float heal; } blows[] = {{5, 46}, {1, 46}, {0, 46}, {40, 7}};
  for (auto b : blows) {
    k->TakeDame(b.dame);
    EXPECT_FLOAT_EQ(k->currentHeal, b.heal) << b.dame;
  }
  eng::GameObject* bar = k->gameObject()->FindChild("HealBar/slider");
  EXPECT_NEAR(bar->localScale().x, 7.f / 50, 1e-5);
  k->TakeDame(10);
  EXPECT_TRUE(k->dead());
  EXPECT_EQ(bar->localScale().x, 0);
  t.Frame(kDt);
  EXPECT_EQ(k->_anim->stateName(), "Die");
  eng::Ref<eng::GameObject> body = k->gameObject();
  t.Seconds(0.9f, kDt);
  EXPECT_TRUE(body);
  t.Seconds(0.2f, kDt);
  EXPECT_FALSE(body);
}

TEST_F(Soldier, HealsOnItsSpotOnlyAfterThreeIdleSeconds) {
  KnightController* k = Knight({0, 0, 0});
  t.Frame(kDt);
  t.Seconds(2.5f, kDt);
  EXPECT_GT(k->regenTimer(), 0) << "the counter runs at full health";
  t.Seconds(1, kDt);
  EXPECT_LT(k->regenTimer(), 1) << "and starts over once it finds health full";
  EXPECT_FLOAT_EQ(k->currentHeal, 50);

  k->TakeDame(21);  // 30 left
  t.Seconds(2, kDt);
  float before = k->currentHeal;
  t.Seconds(1.5f, kDt);
  EXPECT_NEAR(k->currentHeal, 30 + 4 * (k->regenTimer() - 3 + kDt), 0.2f);
  EXPECT_GT(k->currentHeal, before);
  k->positionFlag = {5, 5, 0};  // off its spot: no healing
  before = k->currentHeal;
  t.Seconds(1, kDt);
  EXPECT_FLOAT_EQ(k->currentHeal, before);
}

TEST_F(Soldier, PerksApplyInOrderWhenTheirKeyReadsExactlyOne) {
  struct Case {
    std::vector<const char*> keys;
    int value;
    float heal;
    int armor, respawn, dame;
  } cases[] = {
      {{}, 1, 50, 1, 8, 4},
      {{"Barrackupgrade1", "Barrackupgrade4"}, 1, 66, 1, 8, 4},  // 50 x 1.1 x 1.2
      {{"Barrackupgrade2", "Barrackupgrade3", "Barrackupgrade5"}, 1, 50, 2, 6, 6},
      {{"Barrackupgrade1", "Barrackupgrade2"}, 2, 50, 1, 8, 4},
  };
  for (auto& c : cases) {
    TestWorld w(kFixtures);
    for (auto* key : c.keys) w.store().SetInt(key, c.value);
    auto* k = w->Instantiate("Barrack/Solider", {})->GetComponent<KnightController>();
    w.Frame(kDt);
    EXPECT_NEAR(k->maxHeal, c.heal, 1e-4);
    EXPECT_NEAR(k->currentHeal, c.heal, 1e-4);
    EXPECT_EQ(k->armor, c.armor);
    EXPECT_EQ(k->timerespawn, c.respawn);
    EXPECT_EQ(k->dame, c.dame);
  }
}

}  // namespace
