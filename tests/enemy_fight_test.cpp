// Ground enemies fighting allied units: standing at the first blow, melee
// blows once a second, ranged shots and close strikes, and walking on when
// the unit is gone, dead or out of reach.
#include <gtest/gtest.h>

#include <vector>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "projectiles/parabol.h"
#include "test_world.h"
#include "units_test_fixture.h"
#include "units/soldier.h"

using battle::EnemyController;
using testing_world::TestWorld;
using units::KnightController;

namespace {

constexpr float kDt = 0.01f;

class EnemyFight : public UnitsTest {
 protected:
  EnemyController* Enemy(eng::Vec3 at, bool ranged = false) {
    EnemyController* e = Grunt(at);
    e->isRange = ranged;
    return e;
  }
  // A soldier that neither searches nor strikes: off its spot, held back.
  KnightController* Unit(eng::Vec3 at) {
    auto* k = t->Instantiate("Barrack/Solider", at)->GetComponent<KnightController>();
    k->positionFlag = {50, 50, 0};
    k->allowMove = false;
    return k;
  }
};

TEST_F(EnemyFight, AMeleeEnemyWalksUntilTheFirstBlowThenStrikesBackEverySecond) {
  EnemyController* e = Enemy({0, 0, 0});
  KnightController* k = Unit({-1, 0, 0});
  t.Frame(kDt);
  e->_KnightToFight = k->gameObject();  // claimed, but no blow yet
  float x = e->gameObject()->position().x;
  t.Seconds(0.5f, kDt);
  EXPECT_LT(e->gameObject()->position().x, x - 0.2f) << "still walking";

  e->StartAttack = true;  // the soldier's first blow
  x = e->gameObject()->position().x;
  // Dame 5 against armour 1: 4 a blow, landing half a second after each
  // strike; each recovery ends a frame before the next strike.
  struct Probe { float at; float heal; } probes[] = {{0.45f, 50}, {0.6f, 46}, {1.45f, 46}, {1.65f, 42}, {2.7f, 38}};
  float elapsed = 0;
  for (auto p : probes) {
    t.Seconds(p.at - elapsed, kDt);
    elapsed = p.at;
    EXPECT_FLOAT_EQ(k->currentHeal, p.heal) << p.at;
  }
  EXPECT_FLOAT_EQ(e->gameObject()->position().x, x) << "stands while fighting";
}

TEST_F(EnemyFight, WalksOnWhenItsUnitDiesFromItsBlowOrIsDestroyed) {
  for (bool byBlow : {true, false}) {
    EnemyController* e = Enemy({0, 0, 0});
    KnightController* k = Unit({-1, 0, 0});
    t.Frame(kDt);
    k->currentHeal = 3;
    e->_KnightToFight = k->gameObject();
    e->StartAttack = true;
    if (byBlow) {
      t.Seconds(0.55f, kDt);  // the blow lands and kills
      EXPECT_FALSE(e->_KnightToFight) << byBlow;
      EXPECT_FALSE(e->StartAttack) << byBlow;
    } else {
      t.Frame(kDt);
      eng::Destroy(k->gameObject());  // killed by something else
      t.Frame(kDt);
      EXPECT_TRUE(e->StartAttack) << "notices in the next fight step";
      t.Frame(kDt);
      EXPECT_FALSE(e->StartAttack) << byBlow;
    }
    float x = e->gameObject()->position().x;
    t.Frames(2, kDt);
    EXPECT_LT(e->gameObject()->position().x, x) << byBlow;
    eng::Destroy(e->gameObject());
    t.Seconds(2, kDt);
  }
}

TEST_F(EnemyFight, ARangedEnemyShootsWithinReachStrikesUpCloseAndLetsGoBeyond) {
  struct Case {
    float distance;
    bool arrow, holds;
  } cases[] = {{2, true, true}, {0.2f, false, true}, {4, false, false}};
  for (auto c : cases) {
    EnemyController* e = Enemy({0, 0, 0}, true);  // radius 3
    KnightController* k = Unit({c.distance, 0, 0});
    k->gameObject()->tag = "Other";  // so its own search does not pick it
    t.Frame(kDt);
    e->_KnightToFight = k->gameObject();
    e->StartAttack = true;
    t.Frame(kDt);
    auto shots = t->FindObjectsOfType<projectiles::Parabol>();
    ASSERT_EQ(shots.size(), c.arrow ? 1u : 0u) << c.distance;
    std::vector<eng::Ref<eng::GameObject>> arrows;
    for (auto* s : shots) arrows.emplace_back(s->gameObject());
    if (c.arrow) {
      EXPECT_EQ(shots[0]->target.get(), k->gameObject());
      EXPECT_EQ(shots[0]->Dame, 5);
      EXPECT_GT(shots[0]->maxLaunch, 0.1f);
    }
    EXPECT_EQ(static_cast<bool>(e->_KnightToFight), c.holds) << c.distance;
    EXPECT_EQ(e->isAttacking, c.holds) << c.distance;
    t.Seconds(0.6f, kDt);
    if (!c.arrow) {
      EXPECT_FLOAT_EQ(k->currentHeal, c.holds ? 46 : 50) << "a close strike lands: " << c.distance;
    }
    for (auto& a : arrows)  // an arrow that hit has gone already
      if (a) eng::Destroy(a.get());
    eng::Destroy(e->gameObject());
    eng::Destroy(k->gameObject());
    t.Seconds(1.5f, kDt);
  }
}

TEST_F(EnemyFight, AnEnemyArrowLandsOnTheSoldierItWasShotAt) {
  EnemyController* e = Enemy({0, 0, 0}, true);
  e->movespeed = 0;
  KnightController* k = Unit({2, 0.5f, 0});
  t.Frame(kDt);
  ASSERT_EQ(e->_KnightToFight.get(), k->gameObject());
  ASSERT_TRUE(e->StartAttack);
  float before = k->currentHeal;
  for (int i = 0; i < 300 && k->currentHeal == before; ++i) t.Frame(kDt);
  EXPECT_FLOAT_EQ(k->currentHeal, before - 4) << "Dame 5 less armour 1, once";
  t.Frame(kDt);
  EXPECT_TRUE(t->FindObjectsOfType<projectiles::Parabol>().empty()) << "the arrow is gone at once";
}

TEST_F(EnemyFight, ARangedEnemyLooksForTheNearestKnightInSightAndKeepsItsTargetWithoutOne) {
  EnemyController* e = Enemy({0, 0, 0}, true);
  e->movespeed = 0;
  KnightController* far = Unit({5, 0, 0});
  KnightController* near = Unit({4, 1, 0});
  t.Frame(kDt);  // the first search runs at once
  EXPECT_EQ(e->_KnightToFight.get(), near->gameObject()) << "beyond reach, still the target";
  EXPECT_FALSE(e->StartAttack);

  far->gameObject()->setPosition({2, 0, 0});
  t.Seconds(1.05f, kDt);
  EXPECT_EQ(e->_KnightToFight.get(), far->gameObject());
  EXPECT_TRUE(e->StartAttack) << "within reach: it fights";

  e->StartAttack = false;
  far->gameObject()->setPosition({20, 0, 0});
  near->gameObject()->setPosition({0, 12, 0});
  t.Seconds(1.05f, kDt);
  EXPECT_EQ(e->_KnightToFight.get(), far->gameObject()) << "none within 10 units";
  EXPECT_FALSE(e->StartAttack);
}

}  // namespace
