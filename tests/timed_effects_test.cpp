// Self-removing effects, self-hiding notices and star bursts.
#include <gtest/gtest.h>

#include "presentation/decor.h"
#include "projectiles/timed_effects.h"
#include "test_world.h"

using namespace eng;
using testing_world::TestWorld;

TEST(TimedEffects, DestroyParticalLivesAtMostOneSecond) {
  struct Case {
    // goneBy is the smaller of timelife and 1: 3 is cut to 1, while 0.4 stays. The object must be
    // there 0.05 s before goneBy and gone 0.05 s after.
    float timelife, goneBy;
  } cases[] = {{3, 1.0f}, {0.4f, 0.4f}};
  for (auto c : cases) {
    TestWorld t;
    auto* o = t->CreateObject("fx");
    o->AddComponent<projectiles::DestroyPartical>()->timelife = c.timelife;
    Ref<GameObject> r(o);
    t.Seconds(c.goneBy - 0.05f);
    EXPECT_TRUE(r) << c.timelife;
    t.Seconds(0.1f);
    EXPECT_FALSE(r) << c.timelife;
  }
}

TEST(TimedEffects, DisactiveHidesASecondAfterShowingAndNotWhilePaused) {
  TestWorld t;
  auto* o = t->CreateObject("notice");
  o->AddComponent<projectiles::Disactive>();
  t.Seconds(0.9f);
  EXPECT_TRUE(o->activeSelf());
  t.Seconds(0.2f);
  EXPECT_FALSE(o->activeSelf());
  o->SetActive(true);  // shown again: noticed within 0.5 s, hidden 1 s later
  t->time().timeScale = 0;
  // Counted in frames because game time stands still at timeScale 0, so Seconds would run on to
  // its guard.
  t.Frames(300);
  EXPECT_TRUE(o->activeSelf());
  t->time().timeScale = 1;
  // Up to 0.5 s to notice, 1 s to hide, and 0.05 s to spare.
  t.Seconds(1.55f);
  EXPECT_FALSE(o->activeSelf());
}

TEST(Decor, StarFliesUpwardAndIsGoneAfterASecond) {
  for (uint64_t seed : {1, 2, 3, 4}) {
    TestWorld t;
    // Seeded after the world is built, since the TestWorld constructor seeds with 1 and would undo
    // it.
    Random::InitState(seed);
    auto* o = t->CreateObject("star");
    o->AddComponent<Rigidbody2D>()->gravityScale = 0;
    o->AddComponent<presentation::StarMove>();
    Ref<GameObject> r(o);
    t.Frame();
    Vec2 v = o->GetComponent<Rigidbody2D>()->velocity;
    EXPECT_GE(v.y, 4);
    EXPECT_LT(v.y, 8);
    EXPECT_GE(std::fabs(v.x), 3);
    t.Seconds(1.05f);
    EXPECT_FALSE(r);
  }
}
