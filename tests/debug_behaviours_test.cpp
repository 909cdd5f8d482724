// The two debug behaviours: Test homes in on the nearest collider of its
// layers, Tesss stops time and logs every frame.
#include <gtest/gtest.h>

#include <cmath>

#include "game/demo.h"
#include "game/scenario.h"
#include "presentation/debug_behaviours.h"
#include "test_world.h"


namespace {

// Steps the two debug behaviours frame by frame and reads what they leave behind: the seeker's
// position, rotation and `haveEnemy` flag, and the logger's time scale and stderr output. Body
// supplies small circle colliders on a chosen layer, so that a test can place targets the seeker
// should take next to ones it should ignore. The demo scene test runs a scripted scenario instead
// and measures the distance to moving targets in a callback.
eng::GameObject* Body(testing_world::TestWorld& t, eng::Vec2 at, int layer) {
  eng::GameObject* o = t->CreateObject("Body");
  o->setPosition({at.x, at.y, 0});
  o->layer = layer;
  o->AddComponent<eng::CircleCollider2D>()->radius = 0.1f;
  return o;
}

}  // namespace

TEST(DebugBehaviours, TestHeadsForTheNearestColliderOfItsLayersOrAlongItsRightAxis) {
  testing_world::TestWorld t;
  Body(t, {3, 0}, 8);
  // Its distance is the root of 5, about 2.24, against 3 for the body before it, so this is the
  // expected target.
  Body(t, {-2, 1}, 8);
  Body(t, {0.5f, 0}, 0);  // nearer, but not on the searched layer
  Body(t, {0, 12}, 8);    // beyond the search radius
  auto* seeker = t->CreateObject("Seeker")->AddComponent<presentation::Test>();
  t.Frame(0.1f);
  EXPECT_TRUE(seeker->haveEnemy);
  eng::Vec3 at = seeker->gameObject()->position();
  EXPECT_NEAR((at.xy() - eng::Vec2{0, 0}).length(), 0.5f, 1e-4f) << "one step of 5 units/s";
  EXPECT_NEAR(std::atan2(at.y, at.x), std::atan2(1.f, -2.f), 1e-4f);
  // The object's rotation is in degrees: atan2(1, -2) times 57.29578 is about 153.4.
  EXPECT_NEAR(seeker->gameObject()->rotation(), std::atan2(1.f, -2.f) * 57.29578f, 1e-2f);

  seeker->valueMask = 1 << 5;  // nothing there: straight on along its own right
  eng::Vec3 before = seeker->gameObject()->position();
  t.Frame(0.1f);
  EXPECT_FALSE(seeker->haveEnemy);
  float rad = seeker->gameObject()->rotation() / 57.29578f;
  eng::Vec3 moved = seeker->gameObject()->position() - before;
  EXPECT_NEAR(moved.x, std::cos(rad) * 0.5f, 1e-4f);
  EXPECT_NEAR(moved.y, std::sin(rad) * 0.5f, 1e-4f);
}

TEST(DebugBehaviours, TheDemoSceneSeekerCatchesAMover) {
  // Stays -1 if the callback finds no seeker or no mover, which then fails the check for at least
  // 0 instead of passing as a tiny distance.
  float gap = -1;
  bool found = false;
  auto r = game::RunScenario("scene 3\nwait 4\n", "demo", "", [&](eng::World& w, eng::Assets&) {
    presentation::Test* seeker = w.FindObjectOfType<presentation::Test>();
    if (!seeker) return;
    found = seeker->haveEnemy;
    for (auto* m : w.FindObjectsOfType<game::DemoMover>()) {
      float d = (m->gameObject()->position().xy() - seeker->gameObject()->position().xy()).length();
      if (gap < 0 || d < gap) gap = d;
    }
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(found);
  EXPECT_GE(gap, 0);
  EXPECT_LT(gap, 0.1f);
}

TEST(DebugBehaviours, TesssStopsTimeAndLogsEveryFrame) {
  testing_world::TestWorld t;
  t->CreateObject("Debug")->AddComponent<presentation::Tesss>();
  testing::internal::CaptureStderr();
  t.Frame();
  t.Frame();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(t->time().timeScale, 0);
  // The second search starts one character later, so a single message over the two frames is not
  // enough.
  size_t first = log.find(" update có chạy");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(" update có chạy", first + 1), std::string::npos) << "once a frame";
}
