// Fast-forward runs more game frames per drawn frame: the battle is the
// same battle, only sooner.
#include <gtest/gtest.h>

#include "battle/manager.h"
#include "platform/engine.h"
#include "session_fixture.h"

namespace {

using Battle = testing_world::PlayedSession;

TEST(FastForward, ThreeTimesSpeedPlaysTheSameBattleInAThirdOfTheDrawnFrames) {
  // Both call the first wave and buy an archer tower the same way.
  auto prepare = [](Battle& b) {
    b.Tap(b.ViewOfButton("Spawn_Now"));
    b.TapWorld(b.world().Find("Node3")->position().xy());
    eng::Vec2 archer = b.world().Find("Archer")->position().xy();
    b.TapWorld(archer);
    b.TapWorld(archer);
  };
  // 1x -> 2x -> 3x -> 1x for one; 1x -> 2x -> 3x and a tap on the empty
  // sky for the other. The speed button touches no game state, so once
  // both have let go they are in step again. One battle at a time: the
  // game's code reaches the newest world.
  struct End {
    long frames;
    uint64_t hash;
    int kills, money;
  };
  auto play = [&](bool faster) {
    Battle b(1);
    prepare(b);
    eng::Vec2 speed = b.ViewOfButton("NextSpeed");
    b.Tap(speed);
    b.Tap(speed);
    EXPECT_EQ(b.world().stepsPerFrame(), 3);
    if (faster) {
      b.Tap({0.5f, 0.97f});  // 6 game frames
      b.Frames(1200);        // a minute of battle
    } else {
      b.Tap(speed);  // 1 + 1 game frames
      EXPECT_EQ(b.world().stepsPerFrame(), 1);
      b.Frames(4 + 3 * 1200);
    }
    return End{b.world().time().frameCount, b.world().StateHash(), battle::Manager::kills, battle::Manager::money};
  };
  End normal = play(false), fast = play(true);
  EXPECT_EQ(normal.frames, fast.frames);
  EXPECT_EQ(normal.hash, fast.hash);
  EXPECT_EQ(normal.kills, fast.kills);
  EXPECT_EQ(normal.money, fast.money);
  EXPECT_GT(fast.kills, 0);
}

TEST(FastForward, PauseStillStopsTimeAndANewBattleStartsAtNormalSpeed) {
  Battle b(1);
  eng::Vec2 speed = b.ViewOfButton("NextSpeed");
  b.Tap(speed);
  b.Tap(speed);
  b.world().time().timeScale = 0;
  double before = b.world().time().time;
  b.Frames(10);
  EXPECT_EQ(b.world().time().time, before);
  b.world().time().timeScale = 1;
  b.Frames(10);
  EXPECT_NEAR(b.world().time().time - before, 30 / 60.0, 1e-4);
  b.world().LoadScene(b.world().activeScene());
  b.Frames(1);
  EXPECT_EQ(b.world().stepsPerFrame(), 1);
}

}  // namespace
