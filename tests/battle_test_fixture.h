// What the enemy tests share: a fixture world with a battle controller (and
// the sound players when asked), hand-made paths, and the one-shot clips
// played since the last clear.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "test_world.h"

class BattleTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.f / 64.f;

  explicit BattleTest(bool withSound) {
    battle::Manager::_instance = nullptr;
    battle::Manager::isFinishing = false;
    audio::Sound_Enemy::state = true;
    t->Instantiate("Battle/Controller", {});
    if (withSound) t->Instantiate("Audio/Players", {});
    t.Frame(kDt);
  }
  ~BattleTest() override { battle::Manager::isFinishing = false; }

  // A path object tagged "Path" whose children are the waypoints.
  eng::GameObject* MakePath(const std::vector<eng::Vec3>& points) {
    eng::GameObject* path = t->CreateObject("Path");
    path->tag = "Path";
    for (auto p : points) t->CreateObject("Point", path)->setLocalPosition(p);
    return path;
  }
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (auto& e : t.audio().events)
      if (e.kind == eng::RecordingAudioSink::Event::OneShot) out.push_back(e.clip);
    return out;
  }

  testing_world::TestWorld t;
};
