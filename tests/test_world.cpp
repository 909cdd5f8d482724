/*
 * Drives an engine world by hand for tests. Each step sees the pointer state set before it, and
 * Frame then clears that state so input lasts one frame. PressWorld steps the press itself and
 * leaves the release queued for the next frame, which TapWorld runs.
 */
#include "test_world.h"

namespace testing_world {

TestWorld::TestWorld(const std::string& assetsDir) {
  game::RegisterAllTypes();
  assets_ = std::make_unique<eng::Assets>(assetsDir);
  world_ = std::make_unique<eng::World>(*assets_, audio_, store_);
  eng::Random::InitState(1);
}

TestWorld::~TestWorld() { world_.reset(); }

void TestWorld::Frame(float dt) {
  world_->Step(dt);
  world_->SetPointer({});
}

void TestWorld::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) Frame(dt);
}

void TestWorld::Seconds(float seconds, float dt) {
  // The 1e-6 slack keeps rounding from adding a frame; the guard ends the loop if game time stands
  // still.
  double end = world_->time().time + seconds - 1e-6;
  for (int guard = 0; world_->time().time < end && guard < 1000000; ++guard) Frame(dt);
}

eng::Camera* TestWorld::EnsureCamera() {
  if (auto* c = world_->mainCamera()) return c;
  auto* o = world_->CreateObject("Main Camera");
  return o->AddComponent<eng::Camera>();
}

void TestWorld::PressWorld(eng::Vec2 p) {
  eng::PointerState s;
  s.pressed = s.held = true;
  s.view = EnsureCamera()->WorldToView(p);
  world_->SetPointer(s);
  world_->Step(1.f / 60.f);
  eng::PointerState up;
  up.released = true;
  up.view = s.view;
  world_->SetPointer(up);
}

void TestWorld::TapWorld(eng::Vec2 p) {
  PressWorld(p);
  Frame();
}

}  // namespace testing_world
