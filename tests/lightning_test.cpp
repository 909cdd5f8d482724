// Lightning bolts (the mage tower's ray): stretched to the target, one hit,
// a second of life; and the lightning tower's drifting area flash.
#include <gtest/gtest.h>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "projectiles/lightning.h"
#include "test_world.h"

using projectiles::Light;
using testing_world::TestWorld;

namespace {

// Steps a small fixture world frame by frame and reads back a bolt's scale, rotation, visibility
// and the foe's health. In the Bolt tests, Walker makes a foe that stands still and Strike aims a
// bolt at it. The tests keep the bolt in an eng::Ref, which turns false once the object is
// destroyed. The area flash needs neither helper, only a parent to drift away from.
constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/MageFx";

class Bolt : public ::testing::Test {
 protected:
  // isFinishing is static and outlives a test, so it is cleared before each bolt.
  Bolt() : t(kFixtures) { battle::Manager::isFinishing = false; }

  battle::EnemyController* Walker(eng::Vec3 at) {
    eng::GameObject* o = t->Instantiate("Foe/Walker", at);
    t.Frame();
    // Set again after the frame, so the distances reckoned below are exact whatever that frame
    // did.
    o->setPosition(at);
    auto* e = o->GetComponent<battle::EnemyController>();
    e->setEnabled(false);  // stands still, still takes hits
    return e;
  }
  // The fixture ray is 0.5 wide at scale 1.
  Light* Strike(eng::GameObject* target, int dame) {
    auto* l = t->Instantiate("Mage/Laze1", {})->GetComponent<Light>();
    l->Target = target;
    l->dame = dame;
    return l;
  }

  TestWorld t;
};

TEST_F(Bolt, StretchesToItsTargetHitsOnceAndLastsASecond) {
  battle::EnemyController* foe = Walker({0, 1, 0});  // 2 x size away, straight up
  Light* l = Strike(foe->gameObject(), 20);
  EXPECT_FALSE(l->sprite->shown) << "hidden until stretched";
  EXPECT_EQ(l->size, 0.5f);
  eng::Ref<eng::GameObject> bolt = l->gameObject();
  t.Frame();
  EXPECT_TRUE(l->sprite->shown);
  // Distance 1 over size 0.5 gives 2; at 1.5 away it gives 3.
  EXPECT_EQ(bolt->localScale(), eng::Vec3(2, 2, 1));
  EXPECT_NEAR(bolt->rotation(), 90, 1e-3);
  EXPECT_EQ(foe->currentHeal, 81) << "magic: 20 - resistance 1";

  foe->gameObject()->setPosition({1.5f, 0, 0});  // it walks on; the bolt follows
  t.Seconds(0.5f);
  EXPECT_FLOAT_EQ(bolt->localScale().x, 3);
  EXPECT_NEAR(bolt->rotation(), 0, 1e-3);
  EXPECT_EQ(foe->currentHeal, 81) << "one hit only";
  t.Seconds(0.52f);
  EXPECT_FALSE(bolt);
}

TEST_F(Bolt, EndsWhenItsTargetGoesAndNeverShowsWithoutOne) {
  battle::EnemyController* foe = Walker({1, 0, 0});
  eng::Ref<eng::GameObject> bolt = Strike(foe->gameObject(), 20)->gameObject();
  t.Frames(3);
  eng::Destroy(foe->gameObject());
  t.Frames(2);
  EXPECT_FALSE(bolt);

  Light* stray = Strike(nullptr, 20);
  eng::Ref<eng::GameObject> strayObj = stray->gameObject();
  t.Frame();
  EXPECT_FALSE(strayObj);
}

TEST(LightArea, DriftsOutwardHidesAfterHalfASecondAndRestartsFromItsPlace) {
  TestWorld t(kFixtures);
  eng::GameObject* tower = t->CreateObject("Tower");
  eng::GameObject* flash = t->CreateObject("Flash", tower);
  flash->setPosition({1, 0, 0});
  flash->AddComponent<projectiles::Light_Area>();
  t.Seconds(0.25f);
  EXPECT_GT(flash->position().x, 1.03f) << "0.2 units a second, away from the tower";
  flash->SetActive(true);  // the tower strikes again meanwhile: no restart
  // 0.55 s in all: past the half second, yet short of the 0.75 s a restart would have allowed.
  t.Seconds(0.3f);
  EXPECT_FALSE(flash->activeSelf());
  float drifted = 0.5f * 0.2f;
  flash->SetActive(true);
  t.Frame();
  // One frame of drift from 1 stays far below 1.05; going on from the old place would give about
  // 1.1.
  EXPECT_LT(flash->position().x, 1 + drifted / 2) << "back at its first place";
  EXPECT_TRUE(flash->activeSelf());
}

}  // namespace
