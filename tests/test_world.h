// A world for tests: fixture data (tests/fixtures or a given folder), a
// memory store, a recording audio sink, and helpers to step frames and tap.
#pragma once
#include <memory>
#include <string>

#include "game/session.h"
#include "platform/engine.h"

namespace testing_world {

class TestWorld {
 public:
  explicit TestWorld(const std::string& assetsDir = TD_TEST_FIXTURES);
  ~TestWorld();
  eng::World& world() { return *world_; }
  eng::World* operator->() { return world_.get(); }
  eng::Assets& assets() { return *assets_; }
  eng::MemoryStore& store() { return store_; }
  eng::RecordingAudioSink& audio() { return audio_; }

  void Frame(float dt = 1.f / 60.f);
  void Frames(int n, float dt = 1.f / 60.f);
  // Runs frames until `seconds` of game time have passed.
  void Seconds(float seconds, float dt = 1.f / 60.f);
  // A press (this frame) and a release (next frame) at a world point.
  void TapWorld(eng::Vec2 p);
  void PressWorld(eng::Vec2 p);
  // Camera at the origin if the scene has none.
  eng::Camera* EnsureCamera();

 private:
  std::unique_ptr<eng::Assets> assets_;
  eng::MemoryStore store_;
  eng::RecordingAudioSink audio_;
  std::unique_ptr<eng::World> world_;
};

}  // namespace testing_world
