// The battle camera: dragged within the level's bounds, never past a map
// smaller than the view, and not by presses that belong to a control.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "presentation/camera.h"
#include "session_fixture.h"
#include "test_world.h"

namespace {

using eng::Vec2;

TEST(CameraDrag, TravelIsTheMapBeyondTheViewAndNoneWhereTheMapIsSmaller) {
  struct Case {
    Vec2 map;
    float travelX, travelY;
  } cases[] = {
      {{17.78f, 10}, 0, 0},        // exactly the view: no travel
      {{24, 14}, 3.11f, 2},        // larger: the difference
      {{12, 8}, 0, 0},             // smaller: the camera stays on the map's centre
      {{30, 9}, 6.11f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.map.x) + "x" + std::to_string(c.map.y));
    testing_world::TestWorld t;
    eng::Camera* cam = t.EnsureCamera();
    auto* map = t->CreateObject("Ground");
    map->setPosition({1, -1, 0});
    map->AddComponent<presentation::CameraBounds>()->size = c.map;
    auto* drag = cam->gameObject()->AddComponent<presentation::CameraDrag>();
    cam->gameObject()->setPosition({40, 40, 0});  // far off: pulled back into bounds
    t.Frame();
    EXPECT_NEAR(drag->distanceX, c.travelX, 0.01f);
    EXPECT_NEAR(drag->distanceY, c.travelY, 0.01f);
    eng::Vec3 at = cam->gameObject()->position();
    EXPECT_NEAR(at.x, 1 + c.travelX, 0.01f);
    EXPECT_NEAR(at.y, -1 + c.travelY, 0.01f);
    EXPECT_EQ(at.z, -10);
  }
}

// Level 1 on an 800 x 480 screen: the map is a little wider than the view.
class DragOnSmallScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    cam_ = game_.world().mainCamera();
    ASSERT_TRUE(cam_);
  }
  // Press at `from`, move in steps to `to`, release there.
  void Drag(Vec2 from, Vec2 to) {
    game_.Pointer(true, true, false, from);
    for (int i = 1; i <= 5; ++i) game_.Pointer(false, true, false, from + (to - from) * (i / 5.f));
    game_.Pointer(false, false, true, to);
  }
  // Nothing under the point takes taps (so a press there is a field press).
  bool Free(Vec2 view) {
    eng::Collider2D* hit = game_.world().physics().OverlapPoint(cam_->ViewToWorld(view));
    if (!hit) return true;
    for (auto& c : hit->gameObject()->components())
      if (c->type().takesTaps) return false;
    return true;
  }
  Vec2 CameraAt() const { return cam_->gameObject()->position().xy(); }

  testing_world::PlayedSession game_{1, 800, 480};
  eng::Camera* cam_ = nullptr;
};

TEST_F(DragOnSmallScreen, AFieldDragMovesTheViewWithinTheMapSideways) {
  float travel = (17.78f - 10 * 800 / 480.f) / 2;
  Vec2 field{0.6f, 0.1f};
  ASSERT_TRUE(Free(field));
  Drag(field, {0.3f, 0.6f});  // finger left and up: the view goes right, not up
  EXPECT_NEAR(CameraAt().x, travel, 0.01f);
  EXPECT_NEAR(CameraAt().y, 0, 1e-4f);
  ASSERT_TRUE(Free(field));
  Drag(field, field + Vec2{0.02f, 0});  // 16 px: dragSpeed 12 units a view
  EXPECT_NEAR(CameraAt().x, travel - 0.02f * 12, 0.01f);
  Drag(field, field + Vec2{0.3f, 0});
  EXPECT_NEAR(CameraAt().x, -travel, 0.01f);
}

TEST_F(DragOnSmallScreen, PressesOnButtonsAndTappableThingsAndWobblingTapsDoNotDrag) {
  float opened = CameraAt().x;  // the level opens on its western road
  Vec2 onPause = game_.ViewOfButton("PauseGame");  // top right
  Drag(onPause, onPause - Vec2{0.4f, 0.3f});
  EXPECT_NEAR(CameraAt().x, opened, 1e-4f);
  game_.world().time().timeScale = 1;  // the press paused the game; carry on

  eng::GameObject* spot = game_.world().Find("Node1");
  ASSERT_TRUE(spot);
  Vec2 onSpot = game_.ViewOfWorld(spot->position().xy());
  Drag(onSpot, onSpot + Vec2{0.4f, 0});
  EXPECT_NEAR(CameraAt().x, opened, 1e-4f);

  Drag({0.6f, 0.1f}, {0.61f, 0.1f});  // 8 px: a tap that wobbled
  EXPECT_NEAR(CameraAt().x, opened, 1e-4f);
}

// Level 6 is taller than the view: the field scrolls up and down by drag.
TEST(CameraDragLevel6, ATallLevelScrollsByDragWithinItsBounds) {
  testing_world::PlayedSession game(6);
  eng::World& world = game.world();
  auto* bounds = world.FindObjectOfType<presentation::CameraBounds>();
  ASSERT_TRUE(bounds);
  eng::Camera* cam = world.mainCamera();
  float travel = bounds->size.y / 2 - cam->orthographicSize;
  ASSERT_GT(travel, 0);
  // A column of the view where nothing takes taps, to drag along.
  auto free = [&](Vec2 view) {
    eng::Collider2D* hit = world.physics().OverlapPoint(cam->ViewToWorld(view));
    if (!hit) return true;
    for (auto& c : hit->gameObject()->components())
      if (c->type().takesTaps) return false;
    return true;
  };
  float x = 0.05f;
  while (x < 0.95f && !(free({x, 0.2f}) && free({x, 0.5f}))) x += 0.05f;
  ASSERT_LT(x, 0.95f);
  float start = cam->gameObject()->position().y - bounds->gameObject()->position().y;
  game.Pointer(true, true, false, {x, 0.5f});
  for (int i = 1; i <= 5; ++i) game.Pointer(false, true, false, {x, 0.5f - 0.06f * i});
  game.Pointer(false, false, true, {x, 0.2f});
  float now = cam->gameObject()->position().y - bounds->gameObject()->position().y;
  // The finger went down 0.3 of the view: the view goes up, as far as the bounds allow.
  EXPECT_NEAR(now, std::min(start + 0.3f * 12, travel), 0.01f);
}

}  // namespace

// The level map is 17.78 units wide: a 4:3 screen shows 13.33 of it, and
// the player drags for the rest. It opens on the newest level's flag.
TEST(MapView, OpensOnTheNewestFlagAndDragsSidewaysOnlyWhereTheScreenIsNarrower) {
  struct Case {
    int w, h, lock;
    bool drags;
  } cases[] = {{1024, 768, 1, true}, {1024, 768, 3, true}, {1280, 720, 3, false}, {2520, 1080, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " Lock " + std::to_string(c.lock));
    eng::HeadlessBackend backend;
    eng::Display d;
    d.width = c.w;
    d.height = c.h;
    backend.SetDisplay(d);
    game::SessionOptions o;
    o.memoryStore = true;
    o.scene = 1;
    game::Session s(o, backend);
    s.store().SetInt("Lock", c.lock);
    std::string error;
    ASSERT_TRUE(s.Start(&error)) << error;
    for (int i = 0; i < 3; ++i) s.Frame();
    eng::Camera* cam = s.world().mainCamera();
    ASSERT_TRUE(cam);
    eng::GameObject* newest = s.world().Find("Flag" + std::to_string(c.lock));
    ASSERT_TRUE(newest);
    float x = newest->position().x - cam->gameObject()->position().x;
    EXPECT_LT(std::fabs(x) + 0.6f, cam->halfWidth()) << "the newest flag, whole, in view";
    // A drag on open ground, away from every flag.
    float before = cam->gameObject()->position().x;
    auto pointer = [&](bool pressed, bool held, bool released, Vec2 view) {
      eng::PointerState p;
      p.pressed = pressed;
      p.held = held;
      p.released = released;
      p.view = view;
      backend.QueuePointer(p);
      s.Frame();
    };
    Vec2 from{0.5f, 0.75f}, to{0.1f, 0.75f};
    pointer(true, true, false, from);
    for (int i = 1; i <= 5; ++i) pointer(false, true, false, from + (to - from) * (i / 5.f));
    pointer(false, false, true, to);
    float after = cam->gameObject()->position().x;
    if (c.drags) {
      EXPECT_GT(after, before + 0.5f) << "dragged toward the later levels";
      EXPECT_LE(after + cam->halfWidth(), 8.89f + 0.01f) << "never past the map's edge";
    } else {
      EXPECT_NEAR(after, 0, 0.01f) << "the whole map is in view: the camera keeps to its middle";
    }
  }
}
