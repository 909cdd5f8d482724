// The fixed-step loop: game frames of 1/60 s whatever the drawing rate,
// input kept for the frame that takes it, stalls not made up.
#include <gtest/gtest.h>

#include <vector>

#include "game/fixed_step.h"
#include "game/session.h"
#include "platform/backend.h"

TEST(FixedStep, GameFramesFollowRealTimeAndAStallIsCapped) {
  struct Case {
    const char* what;
    std::vector<double> draws;
    std::vector<int> frames;
  } cases[] = {
      {"60 Hz drawing, as a float", {1.f / 60, 1.f / 60, 1.f / 60}, {1, 1, 1}},
      {"144 Hz drawing", {1.0 / 144, 1.0 / 144, 1.0 / 144}, {0, 0, 1}},
      {"30 Hz drawing", {1.0 / 30, 1.0 / 30}, {2, 2}},
      {"a two-second stall", {2.0, 1.0 / 60}, {game::FixedStep::kMaxCatchUp, 1}},
  };
  for (auto& c : cases) {
    game::FixedStep f;
    std::vector<int> got;
    for (double d : c.draws) got.push_back(f.Frames(d));
    EXPECT_EQ(got, c.frames) << c.what;
  }
}

TEST(FixedStep, APressWaitsForTheNextGameFrameAndIsTakenOnce) {
  game::FixedStep f;
  eng::PointerState press{.pressed = true, .held = true, .view = {0.2f, 0.3f}};
  f.Gather(press, {.back = true});
  f.Gather({.held = true, .view = {0.4f, 0.5f}}, {});  // the next drawn frame: held, moved
  eng::PointerState p;
  eng::AppEvents a;
  f.Take(p, a);
  EXPECT_TRUE(p.pressed && p.held && a.back);
  EXPECT_FLOAT_EQ(p.view.x, 0.4f);
  f.Take(p, a);
  EXPECT_TRUE(!p.pressed && p.held && !a.back);
}

// The same battle drawn at 60, 30 and 20 frames a second is the same battle.
TEST(FixedStep, TheBattleDoesNotDependOnTheDrawingRate) {
  std::vector<uint64_t> hashes;
  for (int perDraw : {1, 2, 3}) {
    eng::HeadlessBackend backend(perDraw / 60.f);
    game::SessionOptions opts;
    opts.memoryStore = true;
    opts.level = 1;
    game::Session s(opts, backend);
    std::string error;
    ASSERT_TRUE(s.Start(&error)) << error;
    for (int i = 0; i < 360 / perDraw; ++i) s.Frame();
    EXPECT_EQ(s.world().time().frameCount, 360) << perDraw;
    hashes.push_back(s.world().StateHash());
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_EQ(hashes[0], hashes[2]);
}
