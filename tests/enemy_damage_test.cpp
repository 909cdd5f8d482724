// Ground enemies taking hits: armour and resistance, the health bar, the
// hurt sound, and a death that pays and bleeds exactly once.
#include <gtest/gtest.h>

#include <string>

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle_test_fixture.h"
#include "test_world.h"

using battle::EnemyController;
using battle::Manager;
using eng::Vec3;
using testing_world::TestWorld;

namespace {

// Hits a walker with physical and magic damage and checks its health, bar, sounds, bounty and
// blood effect. Walker hands out an enemy that has had its setup frame and clears the recorded
// audio events, so that the sounds a test sees come from its own hits. Physical damage is reduced
// by armour and magic damage by resistance, and a hit weaker than the reduction takes nothing
// instead of healing. The killing tests then follow the enemy through its dying time until its
// object is gone.
class EnemyDamage : public BattleTest {
 protected:
  EnemyDamage() : BattleTest(true) {}

  // The fixture walker, set up: 20 health, Armor 3, ResistanMagic 4,
  // bounty 7, at `at` (it has no path to walk).
  EnemyController* Walker(Vec3 at = {}) {
    eng::GameObject* o = t->Instantiate("Damage/Walker", at);
    t.Frame(kDt);
    o->setPosition(at);
    auto* e = o->GetComponent<EnemyController>();
    t.audio().events.clear();
    return e;
  }
  int Bloods() { return static_cast<int>(t->FindGameObjectsWithTag("Blood").size()); }
  Vec3 Bar(EnemyController* e) { return e->slider->localScale(); }

};

TEST_F(EnemyDamage, ArmourCutsPhysicalHitsAndResistanceCutsMagicOnes) {
  // From 20 health, a physical 10 less armour 3 leaves 13 and a magic 10 less resistance 4 leaves
  // 14. A physical hit that takes no health still makes its sound, while magic hits make none.
  struct Case {
    const char* what;
    bool magic;
    int dame;
    float heal;
    std::vector<std::string> sounds;
  } cases[] = {
      {"physical less armour", false, 10, 13, {"tick_b"}},
      {"magic ignores armour", true, 10, 14, {}},
      {"physical ignores resistance", false, 4, 19, {"tick_b"}},
      {"weaker than armour glances off", false, 2, 20, {"tick_b"}},
      {"weaker than resistance glances off", true, 3, 20, {}},
  };
  for (auto& c : cases) {
    EnemyController* e = Walker();
    if (c.magic)
      e->TakeDamageMagic(c.dame);
    else
      e->TakeDamePhysic(c.dame);
    EXPECT_EQ(e->currentHeal, c.heal) << c.what;
    // The bar's x scale is the share of full health, for example 13 / 20 = 0.65.
    EXPECT_FLOAT_EQ(Bar(e).x, c.heal / 20) << c.what;
    EXPECT_FALSE(e->isDead) << c.what;
    EXPECT_EQ(Sounds(), c.sounds) << c.what;
    eng::Destroy(e->gameObject());
  }
}

TEST_F(EnemyDamage, TheBarShowsTheHealthLeftWhicheverWayTheEnemyFaces) {
  EnemyController* e = Walker();
  // A negative x scale is the left-facing pose; the bar's own local scale must stay positive under
  // it.
  e->gameObject()->setLocalScale({-1, 1, 1});
  e->TakeDamePhysic(10);
  EXPECT_FLOAT_EQ(Bar(e).x, 0.65f);
  EXPECT_EQ(Bar(e).y, 1);
  EXPECT_EQ(Bar(e).z, 1);
  e->TakeDamageMagic(12);  // 8 more
  EXPECT_EQ(e->currentHeal, 5);
  EXPECT_FLOAT_EQ(Bar(e).x, 0.25f);
}

TEST_F(EnemyDamage, AKillingHitPaysBleedsAndRemovesTheEnemyOnce) {
  struct Case {
    const char* what;
    // Against 5 health, 8 less armour 3 lands exactly on 0, while 60 less 3 goes to 52 below it.
    // The bar must read 0 in both cases.
    int dame;
  } cases[] = {{"exactly to 0", 8}, {"well past 0", 60}};
  for (auto& c : cases) {
    EnemyController* e = Walker({2, 1, 0});
    eng::Ref<eng::GameObject> ref(e->gameObject());
    e->currentHeal = 5;
    // Money and blood are compared with values read before each hit, because the bounty of the
    // first case carries over into the second.
    int money = Manager::money;
    int bloods = Bloods();

    e->TakeDamePhysic(c.dame);
    EXPECT_LE(e->currentHeal, 0) << c.what;
    EXPECT_EQ(Bar(e), Vec3(0, 1, 1)) << c.what;
    EXPECT_TRUE(e->isDead) << c.what;
    EXPECT_EQ(e->_anim->GetInteger("Change"), 6) << c.what;
    EXPECT_EQ(Manager::money, money + 7) << c.what;
    EXPECT_EQ(Manager::_instance->_moneytext->text, std::to_string(money + 7)) << c.what;
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"tick_b", "tick_a"})) << c.what;  // hurt, then die
    ASSERT_EQ(Bloods(), bloods + 1) << c.what;
    eng::GameObject* blood = t->FindGameObjectsWithTag("Blood").back();
    EXPECT_EQ(blood->position(), e->blood_pos->position()) << c.what;
    EXPECT_EQ(blood->position().y, 0.5f) << c.what;

    // Shots already on their way while it dies change nothing.
    t.audio().events.clear();
    t.Seconds(0.5f, kDt);
    float heal = e->currentHeal;
    e->TakeDamePhysic(30);
    e->TakeDamageMagic(30);
    EXPECT_EQ(e->currentHeal, heal) << c.what;
    EXPECT_EQ(Manager::money, money + 7) << c.what;
    EXPECT_EQ(Bloods(), bloods + 1) << c.what;
    EXPECT_TRUE(Sounds().empty()) << c.what;

    // 0.5 + 0.45 s after the hit the dying enemy must still exist, and at 1.05 s it must be gone,
    // which puts its removal at about one second.
    t.Seconds(0.45f, kDt);
    EXPECT_TRUE(ref) << c.what;
    t.Seconds(0.1f, kDt);
    EXPECT_FALSE(ref) << c.what;
    EXPECT_EQ(Bloods(), bloods + 1) << c.what;  // the effect is not the enemy's child
  }
}

TEST_F(EnemyDamage, AMagicKillMakesOnlyTheDeathSound) {
  EnemyController* e = Walker();
  // 24 less resistance 4 takes exactly the full 20 health.
  e->TakeDamageMagic(24);
  EXPECT_TRUE(e->isDead);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"tick_a"});
}

}  // namespace
