// The scenario runner: scripts, errors with line numbers, determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "game/scenario.h"
#include "platform/engine.h"

using game::RunScenario;

// Feeds short scripts to RunScenario as strings and checks what comes back: ok, an error or a JSON
// summary of the end state. A malformed line or a bad store file makes the run fail, with the
// script's name and line in the error. A tap that finds no target is no failure; it only raises
// the skipped count. For state the JSON does not carry, the last test passes a callback that
// inspects the world itself.
TEST(Scenario, SameScriptSameSeedEndsInTheSameState) {
  const char* script =
      "seed 7\n"
      "scene 3      # the demo\n"
      "wait 3\n"
      "tap 0 -1.5\n"
      "wait 1.5\n";
  auto a = RunScenario(script, "demo");
  auto b = RunScenario(script, "demo");
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_TRUE(b.ok) << b.error;
  // The whole summaries are compared, hash and frame count included. Both runs share one process,
  // so state leaking from the first into the second would show here.
  EXPECT_EQ(a.json, b.json);
  EXPECT_NE(a.json.find("\"hash\":"), std::string::npos);
  EXPECT_NE(a.json.find("\"frames\":"), std::string::npos);
  auto c = RunScenario("scene 3\nwait 4\n", "demo");
  ASSERT_TRUE(c.ok) << c.error;
  // Guards against a summary that never changes, which would pass the equality above.
  EXPECT_NE(a.json, c.json);
}

TEST(Scenario, MalformedLinesStopWithTheirLineNumber) {
  struct Case {
    std::string script;
    // Only a fragment of the message; the script name in front of it is checked separately below.
    const char* expect;
  } cases[] = {
      {"scene 0\nwait soon\n", "line 2: expected a number"},
      {"scene 0\nfly 1 2\n", "line 2: unknown command 'fly'"},
      {"scene 0\nwait 1\nseed 3\n", "line 3: 'seed' must come before"},
      {"scene 0\ntap 1\n", "line 2: 'tap' takes 2 arguments"},
      {"scene 0\nrun-until victory 10\n", "line 2: run-until takes won, lost or ended"},
      {"level 0\n", "line 1: levels count from 1"},
      {"store /no/such/file.db\n", "line 1: no store file"},
      {"scene 0\ntap-button Play 3\n", "line 2: tap-button takes a handler and an optional #K"},
      // Checked without playing, every action stays out of the game.
      {"back\nlose-focus\nregain-focus\nwait 1\nfly\n", "line 5: unknown command 'fly'"},
  };
  for (auto& c : cases) {
    auto r = RunScenario(c.script, "bad.txt");
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_NE(r.error.find(c.expect), std::string::npos) << "got: " << r.error;
    EXPECT_EQ(r.error.rfind("bad.txt: ", 0), 0u) << r.error;
    // The checker must give the very same text as the runner, so the two cannot drift apart.
    EXPECT_EQ(game::CheckScenario(c.script, "bad.txt").error, r.error);  // found without playing
  }
}

// A damaged store file is an error of its line, and leaves nothing behind.
TEST(Scenario, ADamagedStoreFileIsAnErrorAndLeavesNoStrayFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("scenario-damaged-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the runner opens it.
  std::ofstream(dir / "bad.db") << "this is not a database, only some words that fill the header of it";
  auto r = RunScenario("store " + (dir / "bad.db").string() + "\nscene 0\n", "s.txt");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("line 1: store file"), std::string::npos) << r.error;
  for (auto& e : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_NE(e.path().filename().string().rfind("scenario-store-" + std::to_string(::getpid()), 0), 0u) << e.path();
  // Only bad.db may remain; a journal or copy made beside it would raise the count to 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
  fs::remove_all(dir);
}

TEST(Scenario, TapOnWithoutMatchIsCountedAndKeysAreReported) {
  // DemoPause is found; Nothing has no match and DemoMover has no #99, which makes the two
  // skipped.
  auto r = RunScenario("set-key Lock 3\nscene 3\ntap-on DemoPause\ntap-on Nothing\ntap-on DemoMover #99\n", "t");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.json.find("\"skipped\":2"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"keys\":{\"Lock\":3}"), std::string::npos) << r.json;
}

TEST(Scenario, TapButtonPressesTheButtonWithThatHandler) {
  // The second wait runs while paused, so the clock stays near 0.5 instead of reaching 1.5. Nope
  // and PauseGame #1 find no button and give the two skips.
  auto r = RunScenario("level 1\nwait 0.5\ntap-button PauseGame\nwait 1\ntap-button Nope\ntap-button PauseGame #1\n", "t");
  ASSERT_TRUE(r.ok) << r.error;
  // Paused: the clock stopped where the tap landed.
  auto time = r.json.find("\"time\":");
  ASSERT_NE(time, std::string::npos);
  // The searched text is 7 characters long, so stod starts at the number and stops at whatever
  // follows it.
  EXPECT_LT(std::stod(r.json.substr(time + 7)), 0.6) << r.json;
  EXPECT_NE(r.json.find("\"skipped\":2"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"scene\":2,\"level\":1,"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"kills\":0,"), std::string::npos) << r.json;
  // No soldiers yet; only level 1's post-keeper.
  EXPECT_NE(r.json.find("\"units\":{\"Golem\":1}"), std::string::npos) << r.json;
  auto title = RunScenario("scene 0\nwait 0.1\n", "t");
  ASSERT_TRUE(title.ok) << title.error;
  EXPECT_NE(title.json.find("\"scene\":0,\"level\":1,"), std::string::npos) << title.json;
}

// A script plays on the screen it is given, not on a default one: at 4:3
// the level map opens on the newest flag, which a 16:9 start leaves at the
// middle's edge.
TEST(Scenario, PlaysOnTheGivenScreenShapeAndDensity) {
  const char* script =
      "store fresh\n"
      "set-key Lock 3\n"
      "scene 1\n"
      "wait 1\n";
  eng::Display d;
  d.width = 1024;
  d.height = 768;
  d.dpi = 264;
  // Proves the callback ran; otherwise its expectations would be passed over in silence.
  bool seen = false;
  auto r = RunScenario(
      script, "map", "",
      [&](eng::World& world, eng::Assets&) {
        seen = true;
        eng::ScreenFrame f = world.screen();
        EXPECT_EQ(f.display.width, 1024);
        EXPECT_FLOAT_EQ(f.display.dpi, 264);
        eng::Camera* cam = world.mainCamera();
        eng::GameObject* newest = world.Find("Flag3");
        // A failed ASSERT returns from the lambda only, which is enough to keep the null pointers
        // below from being used.
        ASSERT_TRUE(cam && newest);
        float x = newest->position().x - cam->gameObject()->position().x;
        // The 0.6 added to the flag's distance from the camera makes room for its edge, since a
        // centre just inside the view would leave it cut off.
        EXPECT_LT(std::fabs(x) + 0.6f, cam->halfWidth()) << "the newest flag, whole, in view";
      },
      d);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(seen);
}
