// Teleport gates: ground enemies vanish into the teleporter, come out at a
// random exit two seconds later and walk that exit's path; fliers pass.
#include <gtest/gtest.h>

#include <set>

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "battle/manager.h"
#include "battle/teleport.h"
#include "battle_test_fixture.h"

using battle::EnemyController;
using battle::Manager;
using eng::GameObject;
using eng::Vec3;

namespace {

class Teleport : public BattleTest {
 protected:
  Teleport() : BattleTest(false) {
    gates = t->Instantiate("Battle/Teleporter", {0, 0, 0});
    road = MakePath({{-2, 0, 0}, {3, 0, 0}});
  }
  // A runner (speed 2) starting left of the teleporter on the road through it.
  EnemyController* Runner() {
    GameObject* o = t->Instantiate("Battle/Runner", {-2, 0, 0});
    auto* e = o->GetComponent<EnemyController>();
    e->Path = road;
    t.Frame(kDt);
    return e;
  }
  GameObject* Exit(int i) { return gates->GetComponent<battle::TelePortEnemy>()->_gate[i].gate.get(); }

  GameObject* gates;
  GameObject* road;
};

TEST_F(Teleport, AnEnemyComesOutAtAnExitTwoSecondsLaterAndEndsOnThatExitsPath) {
  EnemyController* e = Runner();
  GameObject* o = e->gameObject();
  e->currentHeal = 7;
  int frames = 0;
  while (o->activeSelf() && frames++ < 100) t.Frame(kDt);
  ASSERT_FALSE(o->activeSelf());
  Vec3 out = o->position();
  bool atA = eng::SamePosition(out, Exit(0)->position());
  EXPECT_TRUE(atA || eng::SamePosition(out, Exit(1)->position())) << out.x << " " << out.y;
  const battle::Gate& gate = gates->GetComponent<battle::TelePortEnemy>()->_gate[atA ? 0 : 1];
  EXPECT_EQ(e->Path.get(), gate.Path.get());
  ASSERT_EQ(e->Paths_Pos.size(), 2u);
  EXPECT_NEAR(e->Paths_Pos.back().x, 13, 0.1f);

  t.Seconds(1.9f);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(o->position(), out);
  t.Seconds(0.2f);
  ASSERT_TRUE(o->activeSelf());
  EXPECT_EQ(e->currentHeal, 7);

  // The exit's road is 3 units long: the goal there costs the life.
  t.Seconds(1.3f);
  EXPECT_EQ(Manager::life, 20);
  t.Seconds(0.5f);
  EXPECT_EQ(Manager::life, 19);
  t.Frame(kDt);
  EXPECT_FALSE(t->Find("Runner"));
}

TEST_F(Teleport, EnemiesUseEveryExitAndFliersAreNotTaken) {
  std::set<float> exits;
  for (int i = 0; i < 12; ++i) {
    GameObject* o = Runner()->gameObject();
    t.Seconds(1);
    ASSERT_FALSE(o->activeSelf());
    exits.insert(o->position().y);
    eng::Destroy(o);  // gone during the crossing: the teleporter carries on
    t.Seconds(2.5f);
  }
  EXPECT_EQ(exits, (std::set<float>{-5, 5}));

  GameObject* f = t->Instantiate("Shots/Flier", {0, 0, 0});
  t.Seconds(0.5f);
  EXPECT_TRUE(f->activeSelf());
  EXPECT_EQ(f->position(), Vec3(0, 0, 0));
}

}  // namespace
