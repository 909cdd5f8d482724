// Arrow hits: damage to the unit aimed at, how long the arrow stays, and
// the poison it leaves.
#include <gtest/gtest.h>

#include <vector>

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "projectiles/arrow_damage.h"
#include "projectiles/parabol.h"
#include "test_world.h"

using battle::EnemyController;
using battle::FlyController;
using eng::GameObject;
using eng::Vec3;
using projectiles::Arrow_Dame;
using projectiles::Parabol;
using projectiles::Poison_Effect;
using testing_world::TestWorld;

namespace {

// Shoots arrows at units and follows the health they lose, how long the arrow object survives, and
// the poison cloud it hangs on its victim. Unit and Shoot prepare the two sides, and UntilHurt
// steps the game until the hit shows in the unit's health. The fixture tests use small templates
// with known numbers; the last test repeats the hit with the game's own assets. All of them step
// by this fixed time, on which the frame limits and tolerances depend.
constexpr float kDt = 0.02f;

class ArrowHit : public ::testing::Test {
 protected:
  // A unit set up at `at`, with `health` left.
  GameObject* Unit(const char* path, Vec3 at, float health) {
    // Health is written after the first frame, once the unit is set up; written earlier, its own
    // start-up could overwrite it.
    GameObject* o = t->Instantiate(path, at);
    t.Frame(kDt);
    if (auto* e = o->GetComponent<EnemyController>()) e->currentHeal = health;
    if (auto* f = o->GetComponent<FlyController>()) f->currentHeal = health;
    return o;
  }
  // Ground units and fliers keep their health in different components. A unit with neither would
  // be a null dereference here.
  float Health(GameObject* o) {
    if (auto* e = o->GetComponent<EnemyController>()) return e->currentHeal;
    return o->GetComponent<FlyController>()->currentHeal;
  }
  // Target, damage and speed are filled in before any frame runs, so the arrow's first update
  // already finds them. The arrow may destroy itself later: hold it in a Ref if it is needed after
  // the hit.
  Parabol* Shoot(const char* path, GameObject* target, int dame) {
    GameObject* o = t->Instantiate(path, {0, 0, 0});
    auto* p = o->GetComponent<Parabol>();
    p->target = target;
    p->Dame = dame;
    p->maxLaunch = 8;
    return p;
  }
  // Frames until the unit's health changes; false if it never does.
  bool UntilHurt(GameObject* unit, int frames = 200) {
    float before = Health(unit);
    // 200 frames are 4 s of game time.
    for (int i = 0; i < frames; ++i) {
      t.Frame(kDt);
      if (Health(unit) != before) return true;
    }
    return false;
  }

  TestWorld t;
};

// Reaching exactly 0 counts as a kill (5 - 5), and health isn't held at zero: 3 - 5 leaves -2.
TEST_F(ArrowHit, AnArrowThatKillsStaysHalfASecondOneThatWoundsGoesAtOnce) {
  struct Case {
    const char* path;
    float health;
    float after;
    bool kills;
  } cases[] = {
      {"Shots/Target", 20, 15, false},
      {"Shots/Target", 5, 0, true},
      {"Shots/Flier", 20, 15, false},
      {"Shots/Flier", 3, -2, true},
  };
  for (auto c : cases) {
    GameObject* unit = Unit(c.path, {2, -1, 0}, c.health);
    eng::Ref<GameObject> arrow(Shoot("Shots/Arrow", unit, 5)->gameObject());
    ASSERT_TRUE(UntilHurt(unit)) << c.path << " at " << c.health;
    EXPECT_EQ(Health(unit), c.after) << c.path << " at " << c.health;
    if (c.kills) {
      // Checked on both sides of the half second: still there after 0.45 s, gone after 0.55 s.
      t.Seconds(0.45f, kDt);
      EXPECT_TRUE(arrow) << c.path << " at " << c.health;
      t.Seconds(0.1f, kDt);
    }
    EXPECT_FALSE(arrow) << c.path << " at " << c.health;
    EXPECT_EQ(Health(unit), c.after) << "hit once: " << c.path;
    eng::Destroy(unit);
    t.Frame(kDt);
  }
}

TEST_F(ArrowHit, OnlyTheTargetIsHurtAndOnlyOnce) {
  GameObject* target = Unit("Shots/Target", {2, -1, 0}, 20);
  GameObject* other = Unit("Shots/Target", {1, 0, 0}, 20);
  Parabol* p = Shoot("Shots/Arrow", target, 5);
  // This frame passes the damage and target from the flying arrow to its "Dame" child, which does
  // the hitting.
  t.Frame(kDt);
  auto* hit = p->gameObject()->FindChild("Dame")->GetComponent<Arrow_Dame>();
  EXPECT_EQ(hit->dame, 5);
  EXPECT_EQ(hit->target.get(), target);
  auto* otherCollider = other->GetComponent<eng::Collider2D>();
  auto* targetCollider = target->GetComponent<eng::Collider2D>();
  // The trigger is called by hand, so the outcome depends on the target check alone and not on the
  // flight path.
  hit->OnTriggerEnter2D(otherCollider);
  EXPECT_EQ(Health(other), 20);
  hit->OnTriggerEnter2D(targetCollider);
  EXPECT_EQ(Health(target), 15);
  // With its collider off, the arrow can't trigger a second hit.
  EXPECT_FALSE(hit->gameObject()->GetComponent<eng::Collider2D>()->enabled());
}

TEST_F(ArrowHit, PoisonTicksAThirdOfItsTotalEachSecondThreeTimesThenClearsTheTint) {
  for (const char* path : {"Shots/Target", "Shots/Flier"}) {
    GameObject* unit = Unit(path, {2, -1, 0}, 20);
    // The arrow itself does 0 damage, so every drop in health below comes from the poison.
    Shoot("Shots/PoisonArrow", unit, 0);  // total poison 10
    eng::SpriteRenderer* look = unit->GetComponent<eng::SpriteRenderer>();
    // The sprite sits either on the unit itself or on its first child, depending on the template.
    if (!look) look = unit->GetChild(0)->GetComponent<eng::SpriteRenderer>();
    float health = Health(unit);
    Poison_Effect* poison = nullptr;
    for (int i = 0; i < 200 && !poison; ++i) {
      t.Frame(kDt);
      poison = unit->GetComponentInChildren<Poison_Effect>();
    }
    ASSERT_NE(poison, nullptr) << path;
    EXPECT_EQ(poison->Dame, 10) << path;
    eng::Ref<GameObject> cloud(poison->gameObject());
    EXPECT_EQ(cloud->parent(), unit) << path;

    t.Frame(kDt);  // its first frame: the routine starts
    double started = t->time().time;
    EXPECT_EQ(look->color, (eng::Color{0, 1, 0, 1})) << path;
    std::vector<std::pair<float, float>> ticks;  // seconds after the start, damage
    // Leaves room for the third tick, due at 3 s and up to three frames late, and for the cloud to
    // go.
    while (t->time().time - started < 3.5) {
      t.Frame(kDt);
      float now = Health(unit);
      if (now != health) ticks.push_back({static_cast<float>(t->time().time - started), health - now});
      health = now;
    }
    ASSERT_EQ(ticks.size(), 3u) << path;
    for (int i = 0; i < 3; ++i) {
      // Each wait starts on the frame the last one ended: up to a frame late each.
      EXPECT_NEAR(ticks[i].first, i + 1, (i + 1) * kDt + 1e-4f) << path << " tick " << i;
      // A third of 10 in whole numbers: 3 a tick, 9 in all.
      EXPECT_EQ(ticks[i].second, 3) << path << " tick " << i;
    }
    EXPECT_EQ(look->color, eng::Color::white()) << path;
    EXPECT_FALSE(cloud) << path;
    eng::Destroy(unit);
    t.Frame(kDt);
  }
}

TEST(GameArrows, TheArchersArrowsHurtAndPoisonARealEnemy) {
  TestWorld t(TD_ASSETS_DIR);
  for (const char* path : {"Archer/Arrow", "Archer/GreenArrow", "Effects/ArrowHit", "Effects/Poison"})
    EXPECT_NO_THROW(t.assets().CheckTemplate(t.world(), path)) << path;
  GameObject* scout = t->Instantiate("Enemy/Scout", {2.5f, -1.5f, 0});
  t.Frame(kDt);
  auto* enemy = scout->GetComponent<EnemyController>();
  // Standing still, the scout stays at the offset for which the launch speed is worked out below.
  enemy->movespeed = 0;
  float health = enemy->currentHeal;
  for (const char* path : {"Archer/Arrow", "Archer/GreenArrow"}) {
    eng::Ref<GameObject> arrow(t->Instantiate(path, {0, 0, 0}));
    auto* p = arrow->GetComponent<Parabol>();
    p->target = scout;
    p->Dame = 10;
    p->maxLaunch = projectiles::LaunchSpeedFor(1, 0.5f, 2.5f, -1.5f);
    // Stops as soon as the arrow has gone, so health is compared before the green arrow's poison
    // makes its first tick a second later.
    for (int i = 0; i < 100 && arrow; ++i) t.Frame(kDt);
    EXPECT_FALSE(arrow) << path;  // it wounded: gone at once
    // Carried over from one arrow to the next, with armour taken off each hit.
    health -= battle::DameAfter(10, enemy->Armor);
    EXPECT_EQ(enemy->currentHeal, health) << path;
  }
  auto* poison = scout->GetComponentInChildren<Poison_Effect>();
  ASSERT_NE(poison, nullptr);
  EXPECT_GT(poison->Dame, 0);
}

}  // namespace
