// The golem family: the timed fighter's perks and lifetime, the mage
// golem's level values, replacement and rally point, the post-keeper's
// return home, the lucky fighter's dodges, and enemies fighting golems.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "test_world.h"
#include "units/golem.h"
#include "units_test_fixture.h"

using battle::EnemyController;
using units::Golem;
using units::Mage_Golem;

namespace {

constexpr float kDt = 0.01f;

class Golems : public UnitsTest {
 protected:
  Golem* Fighter(const char* templ, eng::Vec3 at) {
    return t->Instantiate(templ, at)->GetComponent<Golem>();
  }
  Mage_Golem* Summoner(int level) {
    auto* m = t->Instantiate("Mage/Summoner", {0, 0, 0})->GetComponent<Mage_Golem>();
    m->levelgolem = level;
    return m;
  }
  EnemyController* Still(eng::Vec3 at) {
    EnemyController* e = Grunt(at);
    e->movespeed = 0;
    return e;
  }
  static int Change(Golem* g) { return g->_anim->GetInteger("Change"); }
};

TEST_F(Golems, ATimedFighterTakesTheSoldierPerksAndDiesFifteenSecondsAfterItCame) {
  struct Case {
    bool perks;
    float heal;
    int armor, dame;
  } cases[] = {{false, 100, 0, 10}, {true, 100 * 1.1f * 1.2f * 1.3f * 1.4f * 1.4f, 9, 14}};
  for (auto c : cases) {
    for (int node = 1; node <= 5; ++node)
      progress::Set(progress::PerkKey(progress::Branch::Solider, node), c.perks ? 1 : 0);
    Golem* g = Fighter("Units/Timed", {5, 5, 0});
    eng::Ref<eng::GameObject> body = g->gameObject();
    t.Frame(kDt);
    EXPECT_NEAR(g->maxHeal, c.heal, 0.01f) << c.perks;
    EXPECT_NEAR(g->maxHeal, c.perks ? 336.3f : 100, 0.05f);
    EXPECT_FLOAT_EQ(g->currentHeal, g->maxHeal);
    EXPECT_EQ(g->armor, c.armor);
    EXPECT_EQ(g->dame, c.dame);
    t.Seconds(14.9f, kDt);
    EXPECT_FALSE(g->dead()) << "full health, not yet 15 s";
    t.Seconds(0.15f, kDt);
    EXPECT_TRUE(g->dead());
    EXPECT_EQ(Change(g), 3);
    t.Seconds(1.05f, kDt);
    EXPECT_FALSE(body) << "removed a second after its death";
  }
}

TEST_F(Golems, AMageGolemComesOutAtOnceAndTakesItsLevelValuesButKeepsItsHealth) {
  struct Case {
    int level;
    float maxHeal;
    int dame;
  } cases[] = {{1, 300, 10}, {2, 350, 15}, {3, 400, 20}};
  for (auto c : cases) {
    Mage_Golem* m = Summoner(c.level);
    t.Frame(kDt);
    Golem* g = m->golem();
    ASSERT_NE(g, nullptr) << "sent with the tower's first frame";
    EXPECT_EQ(g->gameObject()->name, "Knight1");
    EXPECT_EQ(g->gameObject()->parent(), m->gameObject());
    EXPECT_TRUE(eng::SamePosition(g->gameObject()->position(), m->Flag->position()));
    t.Seconds(0.5f, kDt);
    EXPECT_FLOAT_EQ(g->maxHeal, c.maxHeal) << c.level;
    EXPECT_EQ(g->dame, c.dame) << c.level;
    EXPECT_FLOAT_EQ(g->currentHeal, 300) << "the template's health, against the new maximum";
    t.Seconds(5, kDt);
    EXPECT_FLOAT_EQ(g->currentHeal, 300) << "and it never fills up";
    eng::Destroy(m->gameObject());
    t.Frame(kDt);
  }
}

TEST_F(Golems, ADeadGolemIsReplacedTimeRespawnPlusOneToOneAndAHalfSecondsAfterItsDeath) {
  Mage_Golem* m = Summoner(1);  // timeRespawn 4
  t.Seconds(0.73f, kDt);
  eng::Ref<eng::GameObject> first = m->golem()->gameObject();
  m->golem()->TakeDame(1000);
  EXPECT_TRUE(m->golem()->dead());
  t.Seconds(4.95f, kDt);
  EXPECT_FALSE(first);
  EXPECT_EQ(m->golem(), nullptr) << "not before timeRespawn + 1 s";
  t.Seconds(0.6f, kDt);
  ASSERT_NE(m->golem(), nullptr) << "by timeRespawn + 1.5 s";
  EXPECT_FLOAT_EQ(m->golem()->currentHeal, 300);
  EXPECT_EQ(m->gameObject()->childCount(), 3u) << "Flag, Zone and one golem";
}

TEST_F(Golems, TheZoneMovesTheGolemsPostAndTheSummonerWalksItThere) {
  t.EnsureCamera();
  Mage_Golem* m = Summoner(1);  // TimeToMove 0.5: two units a second
  t.Seconds(0.6f, kDt);
  Golem* g = m->golem();
  t.TapWorld({0, -0.95f});  // the flag's picture
  t.Frame(kDt);
  eng::GameObject* zone = m->gameObject()->FindChild("Zone");
  ASSERT_TRUE(zone->activeSelf());
  t.TapWorld({1, -0.5f});
  t.Frame(kDt);
  EXPECT_FALSE(zone->activeSelf());
  EXPECT_TRUE(eng::SamePosition(m->Flag->position(), {1, -0.5f, 0}));
  t.Seconds(0.2f, kDt);
  EXPECT_EQ(Change(g), 1) << "walking";
  EXPECT_EQ(g->gameObject()->localScale().x, 1) << "facing its new post";
  t.Seconds(0.8f, kDt);
  EXPECT_TRUE(eng::SamePosition(g->gameObject()->position(), {1, -0.5f, 0}));
  EXPECT_TRUE(eng::SamePosition(g->positionFlag, {1, -0.5f, 0}));
  EXPECT_EQ(Change(g), 0) << "idle on its post";
}

TEST_F(Golems, APostKeeperSlidesHomeWithoutWalkingAndRegeneratesThere) {
  Golem* k = Fighter("Units/Keeper", {1, 1, 0});
  EnemyController* e = Still({1.6f, 1, 0});
  t.Frame(kDt);
  e->currentHeal = 5;  // one blow kills it
  for (int i = 0; i < 300 && e->currentHeal > 0; ++i) t.Frame(kDt);
  ASSERT_LE(e->currentHeal, 0);
  EXPECT_FALSE(k->target);
  eng::Vec3 away = k->gameObject()->position();
  EXPECT_GT(away.x, 1.2f) << "it walked up to strike";
  float facing = k->gameObject()->localScale().x;
  bool walked = false;
  for (int i = 0; i < 100; ++i) {
    t.Frame(kDt);
    walked |= Change(k) == 1;
    EXPECT_EQ(k->gameObject()->localScale().x, facing) << "no turning";
  }
  EXPECT_FALSE(walked) << "a slide, not a walk";
  EXPECT_TRUE(eng::SamePosition(k->gameObject()->position(), k->origin()));

  k->currentHeal = 50;
  t.Seconds(4, kDt);
  EXPECT_GT(k->currentHeal, 50) << "heals at home once 3 s have gathered";
}

TEST_F(Golems, AFighterStartsItsBlowWithinAQuarterUnitOfItsTarget) {
  Golem* g = Fighter("Units/Timed", {0, 0, 0});
  EnemyController* e = Still({0.45f, 0, 0});
  t.Frame(kDt);
  ASSERT_EQ(g->target.get(), e->gameObject());
  for (int i = 0; i < 100 && !g->attacking(); ++i) t.Frame(kDt);
  ASSERT_TRUE(g->attacking());
  float x = g->gameObject()->position().x;
  EXPECT_GE(x, 0.2f - 1e-4f) << "not from the soldier's 0.3";
  EXPECT_LT(x, 0.25f) << "before reaching the stand point at 0.25";
  EXPECT_TRUE(e->StartAttack) << "the blow makes it stand and fight";
}

TEST_F(Golems, ALuckyFighterDodgesAboutOneBlowInTen) {
  Golem* g = Fighter("Units/Lucky", {5, 5, 0});
  t.Frame(kDt);
  g->maxHeal = g->currentHeal = 100000;
  int dodged = 0;
  for (int i = 0; i < 2000; ++i) {
    float before = g->currentHeal;
    g->TakeDame(1);
    if (g->currentHeal == before) ++dodged;
  }
  EXPECT_NEAR(dodged, 200, 50);
}

TEST_F(Golems, AnEnemyStrikesBackAtTheGolemThatClaimedItAndItsArrowsHitGolems) {
  Golem* g = Fighter("Units/Timed", {0, 0, 0});
  EnemyController* e = Still({0.5f, 0, 0});
  t.Frame(kDt);
  EXPECT_EQ(e->_KnightToFight.get(), g->gameObject()) << "claimed by the golem's search";
  t.Seconds(2.2f, kDt);
  EXPECT_TRUE(e->StartAttack);
  EXPECT_LT(g->currentHeal, 100);
  EXPECT_EQ(std::fmod(100 - g->currentHeal, 5.f), 0) << "Dame 5 a blow, no armour";
  eng::Destroy(g->gameObject());
  eng::Destroy(e->gameObject());
  t.Frame(kDt);

  EnemyController* archer = Still({0, 0, 0});
  archer->isRange = true;  // radius 3
  Golem* target = Fighter("Units/Timed", {2, 0.5f, 0});
  t.Frame(kDt);
  ASSERT_EQ(archer->_KnightToFight.get(), target->gameObject());
  for (int i = 0; i < 300 && target->currentHeal == 100; ++i) t.Frame(kDt);
  EXPECT_FLOAT_EQ(target->currentHeal, 95) << "one arrow, Dame 5";
}

}  // namespace
