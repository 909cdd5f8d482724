// Homing shots: the magic ball (damage on contact, its impact effect, a
// target lost in flight) and the gun bullet's reach.
#include <gtest/gtest.h>

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "battle/manager.h"
#include "projectiles/homing.h"
#include "test_world.h"

using projectiles::Ball;
using projectiles::Gun;
using testing_world::TestWorld;

namespace {

constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/MageFx";

class Homing : public ::testing::Test {
 protected:
  // The flag is static and would carry over from a battle finished in an earlier test.
  Homing() : t(kFixtures) { battle::Manager::isFinishing = false; }

  // A foe standing still at `at` (it has no path to walk).
  eng::GameObject* Foe(const char* kind, eng::Vec3 at) {
    // The foe gets one enabled frame to set itself up, and is then put back in case that frame
    // moved it. Disabling it before that frame would skip the set-up.
    eng::GameObject* o = t->Instantiate(std::string("Foe/") + kind, at);
    t.Frame();
    o->setPosition(at);
    // Standing still, still taking hits.
    if (auto* e = o->GetComponent<battle::EnemyController>()) e->setEnabled(false);
    if (auto* f = o->GetComponent<battle::FlyController>()) f->setEnabled(false);
    return o;
  }
  // The ball does not look for a target itself: it gets the one passed here, and null is allowed,
  // as a test below relies on.
  Ball* Throw(eng::GameObject* target, int dame, eng::Vec3 from = {}) {
    eng::GameObject* o = t->Instantiate("Mage/Ball", from);
    auto* b = o->GetComponent<Ball>();
    b->target = target;
    b->dame = dame;
    return b;
  }
  // Works for walkers and fliers only. "Post" has neither behaviour and must not be passed.
  float Heal(eng::GameObject* o) {
    if (auto* e = o->GetComponent<battle::EnemyController>()) return e->currentHeal;
    return o->GetComponent<battle::FlyController>()->currentHeal;
  }
  int Hits() { return static_cast<int>(t->FindGameObjectsWithTag("Hit").size()); }

  TestWorld t;
};

// The walker's collider (0.2) and the ball's (0.1) touch 0.3 apart, long
// before the ball reaches the centre.
TEST_F(Homing, BallHurtsOnContactThroughResistanceAndLeavesItsEffectOnTheTarget) {
  // All start at 100 health and take 20 less their resistance: 81 left means a resistance of 1, 82
  // a resistance of 2.
  struct Case {
    const char* kind;
    float healAfter;  // 100 - (20 - resistance)
  } cases[] = {{"Walker", 81}, {"Flier", 82}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    eng::GameObject* foe = Foe(c.kind, {2, 0, 0});
    Ball* b = Throw(foe, 20);
    // The reference turns false once the ball is destroyed, where a plain pointer would dangle.
    eng::Ref<eng::GameObject> ball = b->gameObject();
    float gapAtHit = -1;
    for (int i = 0; i < 120 && gapAtHit < 0; ++i) {
      t.Frame();
      // The gap is taken in the first frame that shows lost health. If no hit comes within 120
      // frames it stays -1 and fails the check below.
      if (Heal(foe) < 100 && ball) gapAtHit = foe->position().x - ball->position().x;
    }
    EXPECT_EQ(Heal(foe), c.healAfter);
    EXPECT_GT(gapAtHit, 0.1f) << "damage came on contact, not at the centre";
    ASSERT_EQ(Hits(), 1);
    eng::GameObject* fx = t->FindGameObjectsWithTag("Hit")[0];
    EXPECT_EQ(fx->parent(), foe) << "the effect rides on its target";

    t.Seconds(0.12f);
    EXPECT_FALSE(ball) << "gone 0.1 s after the hit";
    EXPECT_EQ(Heal(foe), c.healAfter) << "one hit only";
    // With the 0.12 seconds before, 0.57 have passed since the hit, just beyond the effect's life.
    t.Seconds(0.45f);
    EXPECT_EQ(Hits(), 0) << "the effect lasts 0.5 s";
    // Takes the foe away so the next case starts with a clear field.
    eng::Destroy(foe);
    t.Frame();
  }
}

TEST_F(Homing, BallEndsWithoutDamageWhenItsTargetGoesOrWasNeverSet) {
  eng::GameObject* foe = Foe("Walker", {3, 0, 0});
  eng::Ref<eng::GameObject> ball = Throw(foe, 20)->gameObject();
  t.Frames(5);
  ASSERT_TRUE(ball);
  eng::Destroy(foe);
  t.Frame();  // the target is removed at the end of this frame
  // The ball can notice the loss only in the frame after the removal, hence the second one.
  t.Frame();
  EXPECT_FALSE(ball);
  EXPECT_EQ(Hits(), 0);

  eng::Ref<eng::GameObject> stray = Throw(nullptr, 20)->gameObject();
  t.Frame();
  EXPECT_FALSE(stray);
}

TEST_F(Homing, BallImpactEffectGoesWithARemovedTarget) {
  eng::GameObject* foe = Foe("Walker", {0.5f, 0, 0});
  Throw(foe, 20);
  // Twenty frames are a third of a second: enough to cross the 0.2 to contact, and too short for
  // the effect to run out by itself. Its end below is therefore the target's doing.
  t.Frames(20);
  ASSERT_EQ(Hits(), 1);
  eng::Destroy(foe);
  t.Frame();
  EXPECT_EQ(Hits(), 0);
}

// The bullet closes 2 units a second; a target that is no enemy keeps it.
TEST_F(Homing, GunBulletHitsWithinATenthOnBothAxesWhateverTheDepth) {
  // A frame moves the bullet 2 / 60 = 0.033. From 0.1 it gets to 0.067 and hits; from 0.15 it is
  // left outside the tenth. In the first case nearly all of the step goes into depth, but x and y
  // are already close enough.
  struct Case {
    eng::Vec3 at;
    bool hit;
  } cases[] = {
      {{0.1f, 0.1f, 5}, true},   // far in depth, yet on both axes
      {{0.15f, 0, 0}, false},    // 0.117 away after one frame
      {{0, 0.1f, 0}, true},
  };
  for (auto& c : cases) {
    eng::GameObject* foe = Foe("Walker", c.at);
    eng::GameObject* o = t->Instantiate("Mage/Gun", {});
    auto* g = o->GetComponent<Gun>();
    g->enemy = foe;
    g->dame = 16;
    eng::Ref<eng::GameObject> bullet = o;
    t.Frame();
    EXPECT_EQ(!bullet, c.hit) << c.at.x << "," << c.at.y << "," << c.at.z;
    EXPECT_EQ(Heal(foe), c.hit ? 90 : 100) << "physical: 16 - armour 6";
    eng::Destroy(foe);
    t.Frame();
  }

  eng::GameObject* post = Foe("Post", {0.5f, 0, 0});
  eng::GameObject* o = t->Instantiate("Mage/Gun", {});
  o->GetComponent<Gun>()->enemy = post;
  eng::Ref<eng::GameObject> bullet = o;
  // A second is four times what the bullet needs for the half unit, so it has long arrived and is
  // only following.
  t.Seconds(1);
  ASSERT_TRUE(bullet) << "a target with no enemy behaviour keeps the bullet riding on it";
  EXPECT_TRUE(eng::SamePosition(bullet->position(), post->position()));
  eng::Destroy(post);
  t.Frames(2);
  EXPECT_FALSE(bullet);
}

TEST(HomingHelpers, HeadingAndStepping) {
  // Headings are in degrees, anticlockwise from the x axis and signed: straight up is 90, down to
  // the left is -135 and not 225.
  EXPECT_NEAR(projectiles::HeadingTo({0, 0, 0}, {0, 1, 0}), 90, 1e-3);
  EXPECT_NEAR(projectiles::HeadingTo({1, 1, 0}, {0, 0, 0}), -135, 1e-3);
  // The offset (3, 4) is 5 long, so a step of 1 covers a fifth of it: (0.6, 0.8).
  eng::Vec3 s = projectiles::StepToward({0, 0, 0}, {3, 4, 0}, 1);
  EXPECT_NEAR(s.x, 0.6f, 1e-5);
  EXPECT_NEAR(s.y, 0.8f, 1e-5);
  // A step longer than the distance left ends exactly on the target, so exact equality can be
  // asked for.
  EXPECT_EQ(projectiles::StepToward({0, 0, 0}, {0.1f, 0, 0}, 1), (eng::Vec3{0.1f, 0, 0})) << "no overshoot";
}

}  // namespace
