// Flying enemies: their path in three dimensions, their "Change" values,
// silent hits, a death that pays nothing, the goal, and the spawner handing
// them their path.
#include <gtest/gtest.h>

#include <string>

#include "audio/sound_players.h"
#include "battle/fly_controller.h"
#include "battle/manager.h"
#include "battle/wave_spawner.h"
#include "battle_test_fixture.h"
#include "test_world.h"

using battle::FlyController;
using battle::Manager;
using eng::Vec3;
using testing_world::TestWorld;

namespace {

class Fly : public BattleTest {
 protected:
  Fly() : BattleTest(true) {}

  // The fixture flier (20 health, Armor 3, ResistanMagic 4, speed 1) at
  // `at`, set up; its destinations replaced by `dests` when given.
  FlyController* Flier(Vec3 at, std::vector<Vec3> dests = {}) {
    eng::GameObject* o = t->Instantiate("Damage/Flier", at);
    auto* f = o->GetComponent<FlyController>();
    t.Frame(kDt);
    if (!dests.empty()) {
      f->Paths_Pos = dests;
      o->setPosition(at);
    }
    t.audio().events.clear();
    return f;
  }
  int Change(FlyController* f) { return f->_anim->GetInteger("Change"); }
  Vec3 Pos(FlyController* f) { return f->gameObject()->position(); }

};

TEST_F(Fly, TheSpawnerHandsAFlierItsPathAndEachWaypointIsShifted) {
  eng::GameObject* path = MakePath({{0, 0, 2}, {4, 1, -1}});
  eng::GameObject* spawn = t->CreateObject("Spawn");
  spawn->setPosition({-3, 0, 0});
  auto* spawner = t->CreateObject("Spawner")->AddComponent<battle::WaveSpawnManager>();
  spawner->Instance_Enemy({"Damage/Flier"}, path, spawn);
  t.Frame(kDt);
  auto flyers = t->FindGameObjectsWithTag("Fly");
  ASSERT_EQ(flyers.size(), 1u);
  auto* f = flyers[0]->GetComponent<FlyController>();
  EXPECT_EQ(f->Path.get(), path);
  EXPECT_EQ(f->currentHeal, 20);
  ASSERT_EQ(f->Paths_Pos.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    Vec3 shift = f->Paths_Pos[i] - path->GetChild(i)->position();
    EXPECT_GE(shift.x, 0.05f - 1e-6f);
    EXPECT_LE(shift.x, 0.1f + 1e-6f);
    EXPECT_GE(shift.y, 0.05f - 1e-6f);
    EXPECT_LE(shift.y, 0.3f + 1e-6f);
    EXPECT_EQ(shift.z, 0);  // waypoints keep their own depth
  }
}

TEST_F(Fly, FliesToTheNearestDestinationCountingDepth) {
  struct Case {
    const char* what;
    std::vector<Vec3> dests;
    Vec3 expect;
  } cases[] = {
      {"depth counts", {{2, 0, 0}, {1.5f, 0, 50}}, {2, 0, 0}},
      {"a later entry wins a tie", {{0, 0, 3}, {0, 3, 0}}, {0, 3, 0}},
      {"moves on all three axes", {{3, 0, 4}, {9, 9, 0}}, {3, 0, 4}},
  };
  for (auto& c : cases) {
    FlyController* f = Flier({0, 0, 0}, c.dests);
    t.Frame(kDt);
    EXPECT_EQ(f->PointToMove, c.expect) << c.what;
    Vec3 toward = c.expect * (kDt / c.expect.magnitude());
    EXPECT_NEAR(Pos(f).x, toward.x, 1e-6f) << c.what;
    EXPECT_NEAR(Pos(f).y, toward.y, 1e-6f) << c.what;
    EXPECT_NEAR(Pos(f).z, toward.z, 1e-6f) << c.what;
    eng::Destroy(f->gameObject());
  }
}

TEST_F(Fly, ShowsUpOrDownWheneverItIsInLineWithItsDestination) {
  struct Case {
    Vec3 at, dest;
    int change;
  } cases[] = {
      {{0, 1, 0}, {0, 0, 0}, 2},     {{0, 0.05f, 0}, {0, 0, 0}, 2}, {{0.1f, 0, 0}, {0, 0, 0}, 2},
      {{0, -0.05f, 0}, {0, 0, 0}, 1}, {{0.2f, -1, 0}, {0, 0, 0}, 1}, {{0.25f, -1, 0}, {0, 0, 0}, 0},
      {{2, 0, 0}, {0, 0, 0}, 0},
  };
  FlyController* f = Flier({0, 0, 0});
  t->time().timeScale = 0;  // the step computes "Change" without moving
  for (auto c : cases) {
    f->gameObject()->setPosition(c.at);
    f->Paths_Pos = {c.dest, {50, 50, 0}};
    t.Frame(kDt);
    EXPECT_EQ(Change(f), c.change) << c.at.x << ", " << c.at.y;
  }

  // Straight down for real: 2 right up to the point, unlike a walker.
  t->time().timeScale = 1;
  f->gameObject()->setPosition({0, 1, 0});
  f->Paths_Pos = {{0, 0, 0}, {50, 50, 0}};
  for (int i = 0; i < 70 && Pos(f).y > 0; ++i) {
    t.Frame(kDt);
    EXPECT_EQ(Change(f), 2) << "at y " << Pos(f).y;
  }
  EXPECT_EQ(Pos(f).y, 0);
}

TEST_F(Fly, HitsOfBothKindsAreSilentAndCutByArmourOrResistance) {
  struct Case {
    const char* what;
    bool magic;
    int dame;
    float heal;
  } cases[] = {
      {"physical less armour", false, 10, 13},
      {"magic less resistance", true, 10, 14},
      {"weaker than armour glances off", false, 2, 20},
  };
  for (auto& c : cases) {
    FlyController* f = Flier({0, 0, 0});
    if (c.magic)
      f->TakeDamageMagic(c.dame);
    else
      f->TakeDamePhysic(c.dame);
    EXPECT_EQ(f->currentHeal, c.heal) << c.what;
    EXPECT_FLOAT_EQ(f->slider->localScale().x, c.heal / 20) << c.what;
    EXPECT_TRUE(Sounds().empty()) << c.what;
    eng::Destroy(f->gameObject());
  }
}

TEST_F(Fly, ItsDeathPaysNothingLeavesNothingAndIsFinal) {
  FlyController* f = Flier({1, 1, 0}, {{5, 1, 0}});
  eng::Ref<eng::GameObject> ref(f->gameObject());
  int money = Manager::money;
  size_t roots = t->roots().size();

  f->TakeDamePhysic(23);
  EXPECT_EQ(f->currentHeal, 0);
  EXPECT_TRUE(f->isDead);
  EXPECT_EQ(f->slider->localScale(), Vec3(0, 1, 1));
  EXPECT_EQ(Change(f), 3);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"tick_a"});
  EXPECT_EQ(Manager::money, money);
  EXPECT_EQ(t->roots().size(), roots);  // no death effect

  t.Seconds(0.5f, kDt);
  EXPECT_EQ(Pos(f), Vec3(1, 1, 0));  // the dead do not fly on
  f->TakeDamageMagic(40);
  f->TakeDamePhysic(40);
  EXPECT_EQ(f->currentHeal, 0);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"tick_a"});
  t.Seconds(0.45f, kDt);
  EXPECT_TRUE(ref);
  t.Seconds(0.1f, kDt);
  EXPECT_FALSE(ref);
  EXPECT_EQ(Manager::money, money);
}

TEST_F(Fly, TheGoalCostsALifeAndRemovesTheFlierAtOnce) {
  FlyController* f = Flier({0, 0, 0}, {{3, 0, 0}, {0.5f, 0, 0.2f}});
  eng::Ref<eng::GameObject> ref(f->gameObject());
  int money = Manager::money;
  t.Seconds(0.5f, kDt);
  EXPECT_TRUE(ref);
  EXPECT_EQ(Manager::life, 20);
  t.Seconds(0.05f, kDt);
  EXPECT_FALSE(ref);
  EXPECT_EQ(Manager::life, 19);
  EXPECT_EQ(Manager::money, money);
}

TEST_F(Fly, FreezesWhenTheBattleIsOver) {
  FlyController* f = Flier({0, 3, 0}, {{5, 3, 0}});
  f->gameObject()->setPosition({0, 1, 0});
  Manager::isFinishing = true;
  t.Frames(10, kDt);
  EXPECT_EQ(Pos(f), Vec3(0, 1, 0));
  EXPECT_FALSE(f->_anim->enabled());
  EXPECT_EQ(f->_sprite->sortingOrder, 20);  // still the order it had at y 3
  Manager::isFinishing = false;
  t.Frame(kDt);
  EXPECT_EQ(f->_sprite->sortingOrder, 50);
  EXPECT_NE(Pos(f), Vec3(0, 1, 0));
}

}  // namespace
