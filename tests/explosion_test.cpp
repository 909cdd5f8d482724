// Splash damage and cluster bombs, on fixtures and on the game's own blast
// templates.
#include <gtest/gtest.h>

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "projectiles/explosion.h"
#include "test_world.h"

using battle::EnemyController;
using eng::GameObject;
using eng::Vec3;
using projectiles::Boom_Explosion;
using projectiles::Explosion;
using testing_world::TestWorld;

namespace {

constexpr float kDt = 0.02f;

class ExplosionTest : public ::testing::Test {
 protected:
  EnemyController* Enemy(Vec3 at) {
    auto* e = t->Instantiate("Shots/Target", at)->GetComponent<EnemyController>();
    t.Frame(kDt);
    return e;
  }
  Explosion* Blast(Vec3 at, int dame) {
    auto* x = t->Instantiate("Shots/Blast", at)->GetComponent<Explosion>();
    x->dame = dame;
    return x;
  }

  TestWorld t;
};

TEST_F(ExplosionTest, HurtsEveryGroundEnemyThatTouchedItOnceAtHalfASecond) {
  EnemyController* passing = Enemy({0.3f, 0, 0});
  EnemyController* staying = Enemy({-0.3f, 0, 0});
  EnemyController* late = Enemy({3, 0, 0});
  auto* flier = t->Instantiate("Shots/Flier", {0, 0.2f, 0})->GetComponent<battle::FlyController>();
  t.Frame(kDt);
  eng::Ref<GameObject> blast(Blast({0, 0, 0}, 5)->gameObject());

  t.Seconds(0.2f, kDt);
  passing->gameObject()->setPosition({5, 0, 0});  // gone from the area before the damage
  t.Seconds(0.25f, kDt);
  EXPECT_EQ(passing->currentHeal, 20);
  EXPECT_EQ(staying->currentHeal, 20);
  t.Seconds(0.1f, kDt);
  EXPECT_EQ(passing->currentHeal, 15);
  EXPECT_EQ(staying->currentHeal, 15);
  EXPECT_EQ(flier->currentHeal, 20);  // explosions never reach fliers

  late->gameObject()->setPosition({0, 0, 0});  // collected, but after the damage
  t.Seconds(0.4f, kDt);
  EXPECT_EQ(late->currentHeal, 20);
  EXPECT_EQ(staying->currentHeal, 15);
  EXPECT_TRUE(blast);
  t.Seconds(0.1f, kDt);
  EXPECT_FALSE(blast);
}

TEST_F(ExplosionTest, AnEnemyInsideTwoExplosionsIsHurtByEach) {
  EnemyController* e = Enemy({0, 0, 0});
  Blast({0.2f, 0, 0}, 4);
  Blast({-0.2f, 0, 0}, 6);
  t.Seconds(0.6f, kDt);
  EXPECT_EQ(e->currentHeal, 10);
}

TEST_F(ExplosionTest, BombletsThatReachTheRadiusLeaveExplosionsAndTheRestGoWithTheBomb) {
  struct Case {
    float speed;
    int explosions;
  } cases[] = {{1, 1}, {0.3f, 0}};  // 0.1 + 0.3 * 1 s never reaches 0.5
  for (auto c : cases) {
    GameObject* bomb = t->Instantiate("Shots/Cluster", {1, 1, 0});
    auto* cluster = bomb->GetComponent<Boom_Explosion>();
    cluster->speed = c.speed;
    cluster->dame = 7;
    eng::Ref<GameObject> off(bomb->FindChild("Off")), on(bomb->FindChild("On"));
    t.Seconds(0.2f, kDt);
    ASSERT_TRUE(off);
    EXPECT_NEAR(off->position().x, 1.1f + c.speed * 0.2f, c.speed * kDt + 1e-4f);
    EXPECT_NEAR(off->position().y, 1, 1e-5f);
    t.Seconds(0.75f, kDt);
    auto made = t->FindObjectsOfType<Explosion>();
    ASSERT_EQ(static_cast<int>(made.size()), c.explosions) << "speed " << c.speed;
    for (auto* x : made) {
      EXPECT_EQ(x->dame, 7);
      EXPECT_GE(x->gameObject()->position().x, 1.5f - 1e-5f);
    }
    EXPECT_EQ(off.get() != nullptr, c.explosions == 0);
    ASSERT_TRUE(on);  // on the centre: nowhere to go
    EXPECT_EQ(on->position(), Vec3(1, 1, 0));
    t.Seconds(0.1f, kDt);
    EXPECT_FALSE(on);
    t.Seconds(1, kDt);
  }
}

TEST(GameBlasts, TheClusterBombScattersSixBlastsThatHurt) {
  TestWorld t(TD_ASSETS_DIR);
  for (const char* path : {"Effects/Explosion", "Effects/ClusterBomb"})
    EXPECT_NO_THROW(t.assets().CheckTemplate(t.world(), path)) << path;
  GameObject* bomb = t->Instantiate("Effects/ClusterBomb", {0, 0, 0});
  bomb->GetComponent<Boom_Explosion>()->dame = 8;
  t.Seconds(0.5f, kDt);
  auto made = t->FindObjectsOfType<Explosion>();
  ASSERT_EQ(made.size(), 6u);
  for (auto* x : made) EXPECT_EQ(x->dame, 8);
}

}  // namespace
