// Lobbed shots: the launch formula and speed search, leading a moving
// target, the drawn arc, hitting the target, coming down without one, and
// the cluster-bomb landing.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

#include "battle/enemy_controller.h"
#include "projectiles/explosion.h"
#include "projectiles/parabol.h"
#include "test_world.h"

using battle::EnemyController;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using projectiles::Parabol;
using testing_world::TestWorld;

namespace {

constexpr float kDt = 0.02f;  // one physics step per frame

// Also true for an object with no colliders at all, so it shows that nothing can touch the object,
// not that colliders were switched off.
bool CollidersOff(GameObject* o) {
  for (auto* c : o->GetComponents<eng::Collider2D>())
    if (c->enabled()) return false;
  return true;
}

// GoogleTest builds a new fixture for each test, so no objects or clock time carry over between
// tests. Cases looped inside one test do share the world, which is why those loops destroy their
// objects and run a frame before the next pass.
class ParabolTest : public ::testing::Test {
 protected:
  // Places the shot and fills in its fields without running a frame. The launch happens in the
  // next t.Frame, so a test can still change the shot or its target in between, as the cluster
  // tests do with isBoom.
  Parabol* Shoot(const char* path, Vec3 from, GameObject* target, float maxLaunch = 8, int dame = 0) {
    GameObject* o = t->Instantiate(path, from);
    auto* p = o->GetComponent<Parabol>();
    p->target = target;
    p->Dame = dame;
    p->maxLaunch = maxLaunch;
    return p;
  }
  // Something to aim at that nothing touches and nothing leads.
  GameObject* Mark(Vec3 at) {
    GameObject* o = t->CreateObject("Mark");
    o->setPosition(at);
    return o;
  }
  EnemyController* Enemy(Vec3 at) { return t->Instantiate("Shots/Target", at)->GetComponent<EnemyController>(); }
  // Frames until the shot has touched its target (sw cleared); false if it never does.
  bool UntilHit(Parabol* p, int frames = 300) {
    // sw is looked at before each frame, so a shot that has already hit costs no time. The default
    // of 300 frames allows 6 seconds of flight.
    for (int i = 0; i < frames && p->sw; ++i) t.Frame(kDt);
    return !p->sw;
  }

  TestWorld t;
};

// Of the two angles that reach a point, the steeper one is expected. For speed 4 and dx 1 on the
// level, sin(2 * theta) = 9.8 / 16 = 0.6125, which gives 0.33 or 1.2412, and the table holds
// 1.2412.
TEST(LaunchFormula, AnglesAndVelocitiesMatchWorkedNumbers) {
  struct Case {
    float v, dx, dy, theta, vx, vy;
  } cases[] = {
      {4, 1, 0, 1.241187f, 1.29452f, 3.784735f},
      {4, -1, 0, 1.241187f, -1.29452f, 3.784735f},  // to the left: vx negated
      // Straight above or below: a quarter turn, vx a hair below zero (the
      // right angle is 1.57075) and not negated, vy all of the speed.
      {5, 0, 1, 1.5707964f, -0.000232f, 5},
      {5, 0, -1, 1.5707964f, -0.000232f, 5},
      {6, 2, -1, 1.319091f, 1.494066f, 5.811004f},
      {7, -3, 1.5f, 1.107149f, -3.130205f, 6.261135f},
  };
  for (auto c : cases) {
    EXPECT_NEAR(projectiles::LaunchAngle(c.v, c.dx, c.dy), c.theta, 2e-6f) << c.v << " to " << c.dx << ", " << c.dy;
    Vec2 v = projectiles::LaunchVelocity(c.v, c.dx, c.dy);
    EXPECT_NEAR(v.x, c.vx, 2e-5f) << c.v << " to " << c.dx << ", " << c.dy;
    EXPECT_NEAR(v.y, c.vy, 2e-5f) << c.v << " to " << c.dx << ", " << c.dy;
  }
  // Speed 4 gives v^2 = 16, but 3 units on the level need 9.8 * 3 = 29.4, so no real angle exists
  // and both parts come out as NaN. NaN compares unequal to everything, itself included, hence
  // isnan.
  Vec2 out = projectiles::LaunchVelocity(4, 3, 0);
  EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y));
  EXPECT_FALSE(projectiles::Reaches(4, 3, 0));
}

// The search tries the start speed itself, then adds the step until the point is in reach. From 1
// by 0.5 to a point 3 units away, 5 fails (25 < 29.4) and 5.5 passes (30.25), so the result can
// lie above the smallest speed that would do.
TEST(LaunchFormula, SpeedSearchFindsTheFirstStepThatReaches) {
  struct Case {
    float start, step, dx, dy, speed;
  } cases[] = {
      {1, 0.5f, 3, 0, 5.5f},       // needs v^2 >= 9.8 * 3
      {1, 0.5f, 0, 2, 6.5f},       // straight up: v^2 >= 2 * 9.8 * 2
      {1, 0.5f, 1, -3, 1.5f},      // far below is easy
      {1, 0.5f, 0.05f, 0, 1},      // already in reach
      {4, 0.3f, 3, 0, 5.5f},
  };
  for (auto c : cases)
    EXPECT_NEAR(projectiles::LaunchSpeedFor(c.start, c.step, c.dx, c.dy), c.speed, 1e-5f) << c.dx << ", " << c.dy;
}

TEST_F(ParabolTest, AnUnreachableStillTargetIsShotAtTheFirstSpeedThatReachesItWithNoLead) {
  GameObject* target = Enemy({3, 0, 0})->gameObject();
  Parabol* p = Shoot("Shots/Dart", {0, 0, 0}, target, 4);
  t.Frame(kDt);
  ASSERT_TRUE(p->actived);
  EXPECT_NEAR(p->maxLaunch, 5.5f, 1e-4f);  // 4, 4.3, ... 5.5
  ASSERT_TRUE(p->_rigid);
  EXPECT_EQ(p->_rigid->bodyType, eng::BodyType::Dynamic);
  // The search writes the speed it found back into maxLaunch, so the expected velocity is worked
  // out from the field after launch and not from the 4 passed in.
  Vec2 expect = projectiles::LaunchVelocity(p->maxLaunch, 3, 0);
  EXPECT_NEAR(p->_rigid->velocity.x, expect.x, 1e-5f);
  EXPECT_NEAR(p->_rigid->velocity.y, expect.y, 1e-5f);
  EXPECT_FALSE(p->sprite->shown);  // shown from the first drawn step on
  t.Frame(kDt);
  EXPECT_TRUE(p->sprite->shown);
}

TEST_F(ParabolTest, LeadsAMovingTargetByWhatMovesIt) {
  enum Kind { Dynamic, MovedByLogic, NoBody };
  struct Case {
    const char* what;
    Kind kind;
    Vec2 lead;
  } cases[] = {
      {"a dynamic body: its velocity", Dynamic, {0.5f, 0.2f}},
      {"a kinematic body moved by its logic: what it measured", MovedByLogic, {1, -0.5f}},
      {"no body: no lead", NoBody, {0, 0}},
  };
  t.Seconds(0.37f, kDt);  // the lead depends on the clock
  for (auto c : cases) {
    GameObject* target = c.kind == NoBody ? Mark({2, 1, 0}) : Enemy({2, 1, 0})->gameObject();
    if (c.kind == Dynamic) {
      auto* body = target->GetComponent<eng::Rigidbody2D>();
      body->bodyType = eng::BodyType::Dynamic;
      // Without gravity the body keeps exactly the velocity set below, so the lead to expect is
      // known.
      body->gravityScale = 0;
      body->velocity = c.lead;
    }
    Parabol* p = Shoot("Shots/Dart", {0, 0, 0}, target, 8);
    // Moves the target by one frame's worth of the lead before the frame runs: 1 unit/s * 0.02 s =
    // 0.02 units, which measured over that frame gives 1 unit/s again.
    if (c.kind == MovedByLogic) target->setPosition(target->position() + Vec3(c.lead.x, c.lead.y, 0) * kDt);
    t.Frame(kDt);

    // The shot starts at the origin, so the target's position is also the offset (dx, dy) that the
    // launch formulas take.
    Vec3 at = target->position();
    float clock = static_cast<float>(t->time().time);
    float vy = projectiles::LaunchVelocity(8, at.x, at.y).y;
    // The lead time is the clock's remainder after whole flights, not the flight time itself. Here
    // vy is about 7.9, so a flight lasts about 1.6 s: a clock of 0.4 gives 0.4, and a clock of 2.0
    // would give 0.4 again.
    float airtime = std::fmod(clock, vy / 9.81f * 2);
    // A remainder near zero would shrink the lead to nothing, and the checks below would pass even
    // for a shot that does not lead.
    EXPECT_GT(airtime, 0.1f) << c.what;
    Vec2 expect = projectiles::LaunchVelocity(8, at.x + c.lead.x * airtime, at.y + c.lead.y * airtime);
    EXPECT_NEAR(p->_rigid->velocity.x, expect.x, 2e-4f) << c.what;
    EXPECT_NEAR(p->_rigid->velocity.y, expect.y, 2e-4f) << c.what;
    eng::Destroy(p->gameObject());
    eng::Destroy(target);
    // Destroyed objects go at the end of a frame, so this one clears the pair before the next
    // case.
    t.Frame(kDt);
  }
}

// Over 4 units the peak is 0.5 * 4 = 2 high, above x = 2, and at 2 units/s it is reached after
// about one second.
TEST_F(ParabolTest, TheArcPeaksHalfWayAtTheOffsetTimesTheDistanceThenRidesOnTheTarget) {
  GameObject* target = Mark({4, 0, 0});
  Parabol* p = Shoot("Shots/Dart", {0, 0, 0}, target);  // speed 2, offset 0.5
  t.Frame(kDt);
  Vec3 top;
  float firstTurn = 0, lastTurn = 0;
  for (int i = 0; i < 100; ++i) {  // 2 s at 2 units/s covers the 4 units
    t.Frame(kDt);
    Vec3 at = p->gameObject()->position();
    if (at.y > top.y) top = at;
    if (i == 2) firstTurn = p->gameObject()->rotation();  // the first step is flat: the lift lags a step
    if (i == 95) lastTurn = p->gameObject()->rotation();
  }
  EXPECT_NEAR(top.y, 2, 0.01f);
  EXPECT_NEAR(top.x, 2, 0.1f);
  EXPECT_GT(firstTurn, 45);  // climbing steeply
  EXPECT_LT(lastTurn, -45);  // diving
  EXPECT_NEAR(p->myVirtualPosition.x, 4, 1e-4f);

  // The target moves about 0.71 units away, which takes some 0.35 s at 2 units/s, so half a second
  // is enough to catch up.
  target->setPosition({4.5f, 0.5f, 0});
  t.Seconds(0.5f, kDt);  // the farther target is reached again, then followed
  EXPECT_NEAR(p->gameObject()->position().x, 4.5f, 1e-4f);
  EXPECT_NEAR(p->gameObject()->position().y, 0.5f, 1e-4f);
}

TEST_F(ParabolTest, TheArcAdvancesByGameTimeWhateverTheFrameRateAndHoldsWhilePaused) {
  for (float dt : {1 / 30.f, 1 / 60.f, 1 / 144.f}) {
    // At 2 units/s the 10 units take 5 seconds, so the shot is still on its way throughout the
    // measured second.
    GameObject* target = Mark({10, 0, 0});
    Parabol* p = Shoot("Shots/Dart", {0, 0, 0}, target);
    t.Frame(dt);
    // Read after the launch frame, because counter only starts to add up from the frame that
    // follows.
    double launched = t->time().time;
    t.Seconds(1, dt);
    float flown = static_cast<float>(t->time().time - launched);
    EXPECT_NEAR(p->counter, flown, 1e-4f) << "at " << 1 / dt << " fps";
    EXPECT_NEAR(p->myVirtualPosition.x, 2 * flown, 1e-3f) << "at " << 1 / dt << " fps";

    Vec3 at = p->gameObject()->position();
    t->time().timeScale = 0;
    t.Frames(10, dt);
    EXPECT_EQ(p->gameObject()->position(), at) << "paused at " << 1 / dt << " fps";
    EXPECT_NEAR(p->counter, flown, 1e-4f);
    // The world is shared by the three frame rates, so time has to run again before the next pass.
    t->time().timeScale = 1;
    eng::Destroy(p->gameObject());
    eng::Destroy(target);
    t.Frame(dt);
  }
}

TEST_F(ParabolTest, OnlyTheTargetStopsTheShotWhichThenShowsItsEffectByWhatItHit) {
  enum Effect { OnTarget, Hidden, Removed };
  struct Case {
    const char* what;
    bool enemy;
    float health;
    Effect effect;
  } cases[] = {
      {"a living enemy", true, 20, OnTarget},
      {"a dying enemy", true, 0, Hidden},
      {"an allied unit", false, 0, Removed},
  };
  for (auto c : cases) {
    GameObject* target;
    if (c.enemy) {
      EnemyController* e = Enemy({2, -0.5f, 0});
      t.Frame(kDt);
      e->currentHeal = c.health;
      target = e->gameObject();
    } else {
      target = Mark({2, -0.5f, 0});
      // A bare mark has nothing to touch, so it gets a collider. It still has no EnemyController,
      // and that is what makes the shot drop its effect instead of showing or hiding it.
      target->AddComponent<eng::CircleCollider2D>()->radius = 0.3f;
    }
    Parabol* p = Shoot("Shots/Dart", {0, 0, 0}, target);
    t.Frames(3, kDt);
    EnemyController* decoy = Enemy({1, 0, 0});
    // The trigger handler is called directly with another enemy's collider, so the check does not
    // depend on the flight path crossing the decoy. sw must stay set, since it clears only on the
    // shot's own target.
    p->OnTriggerEnter2D(decoy->gameObject()->GetComponent<eng::Collider2D>());
    EXPECT_TRUE(p->sw) << c.what;

    ASSERT_TRUE(UntilHit(p)) << c.what;
    // A Ref reads as false once its object is destroyed, so the shot's removal can be tested later
    // without touching a dead pointer.
    eng::Ref<GameObject> shot(p->gameObject());
    Vec3 stop = shot->position();
    EXPECT_EQ(p->_rigid->bodyType, eng::BodyType::Static) << c.what;
    EXPECT_TRUE(CollidersOff(shot.get())) << c.what;
    eng::Ref<GameObject> effect = p->_partical;
    switch (c.effect) {
      case OnTarget:
        ASSERT_TRUE(effect) << c.what;
        EXPECT_TRUE(effect->activeSelf()) << c.what;
        EXPECT_EQ(effect->position(), target->position()) << c.what;
        break;
      case Hidden:
        ASSERT_TRUE(effect) << c.what;
        EXPECT_FALSE(effect->activeSelf()) << c.what;
        break;
      case Removed:
        EXPECT_FALSE(effect) << c.what;
        break;
    }
    // The two waits bracket the removal, due 0.5 s after the hit: the shot is still there at 0.45
    // s and gone by 0.55 s.
    t.Seconds(0.45f, kDt);
    ASSERT_TRUE(shot) << c.what;
    EXPECT_EQ(shot->position(), stop) << c.what;
    t.Seconds(0.1f, kDt);
    EXPECT_FALSE(shot) << c.what;
    eng::Destroy(target);
    eng::Destroy(decoy->gameObject());
    if (effect) eng::Destroy(effect.get());
    t.Frame(kDt);
  }
}

TEST_F(ParabolTest, WithItsTargetGoneAnArrowSticksInTheGroundWhileAShellExplodes) {
  struct Case {
    const char* path;
    bool arrow;
    float gone;  // seconds from landing
  } cases[] = {{"Shots/Dart", true, 0.5f}, {"Shots/Shell", false, 0.3f}};
  for (auto c : cases) {
    EnemyController* target = Enemy({3, -1, 0});
    Parabol* p = Shoot(c.path, {0, 0, 0}, target->gameObject(), 8, 6);
    t.Frames(16, kDt);
    // Read while the target still exists. The shot must keep this same point in latePos and come
    // down near it.
    Vec3 lastSeen = target->gameObject()->position();
    eng::Destroy(target->gameObject());
    t.Frame(kDt);
    // A new enemy on the spot the target left. It is not the shot's target, so it does not stop
    // the shot, and its health shows whether the landing did damage.
    EnemyController* bystander = Enemy(lastSeen);

    eng::Ref<GameObject> shot(p->gameObject());
    eng::Ref<GameObject> effect = p->_partical;
    bool effectShownInFlight = false;
    for (int i = 0; i < 300 && p->_rigid->bodyType != eng::BodyType::Static; ++i) {
      t.Frame(kDt);
      // The landing frame is left out, as the body is already Static by then and a shell may
      // rightly show its effect.
      effectShownInFlight |= effect && effect->activeSelf() && p->_rigid->bodyType != eng::BodyType::Static;
    }
    ASSERT_EQ(p->_rigid->bodyType, eng::BodyType::Static) << c.path;
    EXPECT_FALSE(effectShownInFlight) << c.path;
    EXPECT_EQ(p->latePos, lastSeen) << c.path;
    Vec3 landed = shot->position();
    EXPECT_LT(landed.y, lastSeen.y) << c.path;
    EXPECT_LT((landed - lastSeen).magnitude(), 0.5f) << c.path;
    EXPECT_TRUE(CollidersOff(shot.get())) << c.path;
    if (c.arrow) {
      // Straight down is -90 degrees, so the arrow has to end within about 10 degrees of vertical.
      float turn = shot->rotation();
      EXPECT_GE(turn, -100) << c.path;
      EXPECT_LT(turn, -80) << c.path;
      ASSERT_TRUE(effect);
      EXPECT_FALSE(effect->activeSelf());
      EXPECT_TRUE(p->ground_arrow->activeSelf());
      EXPECT_FALSE(p->sprite->shown);
    } else {
      ASSERT_TRUE(effect);
      EXPECT_TRUE(effect->activeSelf());
      EXPECT_EQ(effect->position(), landed);
    }
    // Checks just before and just after the removal time: 0.45 and 0.55 s for the arrow, 0.25 and
    // 0.35 s for the shell.
    t.Seconds(c.gone - 0.05f, kDt);
    EXPECT_TRUE(shot) << c.path;
    t.Seconds(0.1f, kDt);
    EXPECT_FALSE(shot) << c.path;
    t.Seconds(0.4f, kDt);  // the explosion hurts half a second after landing
    // Enemies start with 20 health and the shot carries 6 damage, so the shell leaves 14 while the
    // arrow leaves the bystander untouched.
    EXPECT_EQ(bystander->currentHeal, c.arrow ? 20 : 14) << c.path;
    eng::Destroy(bystander->gameObject());
    if (effect) eng::Destroy(effect.get());
    t.Frame(kDt);
  }
}

TEST_F(ParabolTest, AShotWhoseTargetGoesBeforeItsSecondFrameIsNeverSeen) {
  EnemyController* target = Enemy({3, 0, 0});
  Parabol* p = Shoot("Shots/Dart", {0, 0, 0}, target->gameObject());
  eng::Destroy(target->gameObject());  // gone at the end of the launch frame
  for (int i = 0; i < 60; ++i) {
    t.Frame(kDt);
    ASSERT_FALSE(p->sprite->shown) << "frame " << i;
  }
}

TEST_F(ParabolTest, AShotWithoutATargetRemovesItself) {
  // Instantiated directly and not through Shoot, so target is never assigned. The Ref lets the
  // test see the removal after a single frame.
  eng::Ref<GameObject> shot(t->Instantiate("Shots/Dart", {}));
  t.Frame(kDt);
  EXPECT_FALSE(shot);
}

// A shot's hit effect is copied before its flight; when the flight ends
// without showing it, it must go with the shot.
TEST_F(ParabolTest, NoUnshownHitEffectOutlivesItsShot) {
  enum Ending { NoTarget, TargetGone, DyingTarget };
  struct Case {
    const char* what;
    const char* path;
    Ending ending;
  } cases[] = {
      {"a shell without a target", "Shots/Shell", NoTarget},
      {"an arrow whose target is gone", "Shots/Dart", TargetGone},
      {"an arrow on a dying enemy", "Shots/Dart", DyingTarget},
  };
  // Counts the hit effects of both kinds of shot by object name; each comparison adds 0 or 1.
  auto effects = [&] {
    int n = 0;
    t->ForEachObject([&](GameObject* o) { n += o->name == "Spark" || o->name == "Blast"; });
    return n;
  };
  for (auto c : cases) {
    EnemyController* e = c.ending == NoTarget ? nullptr : Enemy({2, -0.5f, 0});
    eng::Ref<GameObject> enemy = e ? e->gameObject() : nullptr;
    t.Frame(kDt);
    // Counted before the shot is created, so only an effect that this shot brings and leaves
    // behind can change the result.
    int before = effects();
    Shoot(c.path, {0, 0, 0}, enemy.get());
    // After 8 frames, 0.16 s, the shot is in the air, so the target is lost or dying in mid-flight
    // and not at launch.
    t.Frames(8, kDt);
    if (c.ending == TargetGone) eng::Destroy(enemy.get());
    if (c.ending == DyingTarget) e->currentHeal = 0;
    t.Seconds(3, kDt);
    EXPECT_EQ(effects(), before) << c.what;
    eng::Destroy(enemy.get());
    t.Frame(kDt);
  }
}

TEST_F(ParabolTest, ComingDownOnALivingTargetReleasesTheClusterBombOrRestsOnIt) {
  for (bool boom : {true, false}) {
    GameObject* target = Enemy({2, 0.5f, 0})->gameObject();
    Parabol* p = Shoot("Shots/Shell", {0, 0, 0}, target, 8, 9);
    p->isBoom = boom;
    t.Frame(kDt);
    eng::Ref<GameObject> shot(p->gameObject());
    eng::Ref<GameObject> effect = p->_partical;
    // Called directly after one frame, while the shot is still near the origin and the target
    // stands at y 0.5, so the landing is tested without waiting for the flight. The Refs above are
    // taken first because the cluster branch removes the shot.
    p->isFalling();  // below the target
    if (boom) {
      auto* cluster = t->FindObjectOfType<projectiles::Boom_Explosion>();
      ASSERT_NE(cluster, nullptr);
      // The shot's damage of 9 is handed on to both the cluster and the shell's own explosion.
      EXPECT_EQ(cluster->dame, 9);
      EXPECT_EQ(cluster->gameObject()->position(), shot->position());
      EXPECT_TRUE(effect->activeSelf());
      EXPECT_EQ(effect->GetComponent<projectiles::Explosion>()->dame, 9);
      t.Frame(kDt);
      EXPECT_FALSE(shot);
    } else {
      EXPECT_FALSE(p->sw);
      EXPECT_TRUE(CollidersOff(shot.get()));
      EXPECT_TRUE(p->_rigid->isKinematic());
      // A shot resting on its target stays for one second: still there at 0.95 s, gone by 1.05 s.
      t.Seconds(0.95f, kDt);
      EXPECT_TRUE(shot);
      t.Seconds(0.1f, kDt);
      EXPECT_FALSE(shot);
    }
    eng::Destroy(target);
    t.Seconds(1.1f, kDt);
  }
}

// The fixture cluster has one bomblet off its centre (it explodes) and one
// on it (it never moves).
TEST_F(ParabolTest, AClusterShellBurstsOnTouchingALivingTargetOnly) {
  enum Ending { Living, Dying, Gone };
  for (Ending ending : {Living, Dying, Gone}) {
    EnemyController* e = Enemy({2, -0.5f, 0});
    eng::Ref<GameObject> enemy = e->gameObject();
    t.Frame(kDt);
    Parabol* p = Shoot("Shots/Shell", {0, 0, 0}, enemy.get(), 8, 9);
    p->isBoom = true;
    t.Frames(4, kDt);
    // Changed after 4 frames, so the shell was launched at a living target in all three cases and
    // only its state on arrival differs.
    if (ending == Dying) e->currentHeal = 0;
    if (ending == Gone) eng::Destroy(enemy.get());
    int clusters = 0;
    // An explosion lives for many frames and would be found in each of them. Keeping the object
    // keys counts it once.
    std::vector<eng::ObjectKey> blasts;
    for (int i = 0; i < 200; ++i) {
      t.Frame(kDt);
      // Keeps the largest number of clusters present at one time, so a cluster that comes and goes
      // within the 4 seconds is still noticed.
      clusters = std::max(clusters, static_cast<int>(t->FindObjectsOfType<projectiles::Boom_Explosion>().size()));
      for (auto* x : t->FindObjectsOfType<projectiles::Explosion>())
        if (std::find(blasts.begin(), blasts.end(), x->gameObject()->key()) == blasts.end())
          blasts.push_back(x->gameObject()->key());
    }
    EXPECT_EQ(clusters, ending == Living ? 1 : 0) << ending;
    EXPECT_EQ(blasts.size(), ending == Living ? 2u : 1u) << ending << ": the shell's own blast, and the bomblet's";
    if (enemy) eng::Destroy(enemy.get());
    // Gives leftover explosions time to go. One still present would be added to the next pass's
    // blasts, which start from an empty list.
    t.Seconds(1.1f, kDt);
  }
}

}  // namespace
