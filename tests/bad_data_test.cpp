// Bad game data stops the scene that would use it before it starts, with
// the file and the field, through the real start-up path and the program.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets_copy.h"
#include "game/data_error_panel.h"
#include "game/session.h"
#include "platform/engine.h"

namespace fs = std::filesystem;

namespace {

// When ok is false, error is what Start reported. When ok is true, error holds whatever the
// session's dataError says after the first frames, so a started game can still carry a message.
struct Started {
  bool ok;
  std::string error;
};

// Runs the session without a window, up to three frames, and gives back the result after the
// session is gone. A refused start runs no frame at all.
Started StartGame(const std::string& assetsDir, int level, int scene = -1) {
  game::SessionOptions o;
  o.assetsDir = assetsDir;
  o.memoryStore = true;
  o.level = level;
  o.scene = scene;
  eng::HeadlessBackend backend;
  game::Session s(o, backend);
  Started r;
  r.ok = s.Start(&r.error);
  for (int i = 0; r.ok && i < 3; ++i) s.Frame();  // the level is built in the first frame
  if (r.ok) r.error = s.dataError();
  return r;
}

struct GameRun {
  int status;
  std::string output;
};

// Runs the real program through the shell, so args are split on spaces as on a command line. A
// status of -1 means it could not be launched or did not exit normally, which matches no expected
// status.
GameRun RunGame(const std::string& args) {
  // Joins the error stream to the output, so a message is found whichever of the two it was
  // printed to.
  std::string cmd = std::string(TD_GAME_BINARY) + " " + args + " 2>&1";
  GameRun r{-1, ""};
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  // The output is read to its end before this, because pclose waits for the program, and a program
  // blocked on a full pipe would not finish.
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace

// Each of these was found only once the battle ran, or aborted it.
TEST(BadData, ABattleWhoseDataIsBrokenDoesNotStart) {
  struct Case {
    const char* broken;
    const char* expect;
  } cases[] = {
      {"templates/Level/Level1.json", "Level/Level1.json: unknown object key 'lyaer'"},
      {"templates/Archer/Archer2.json", "Archer/Archer2.json: unknown object key"},           // bought 23 s in
      {"templates/Interface/MageInterface3.json", "MageInterface3.json: unknown object key"},  // a menu by index
      {"templates/Cannon/Bullet2.json", "Cannon/Bullet2.json: unknown object key"},
      {"templates/Barrack/Zone0.json", "Barrack/Zone0.json: unknown object key"},  // a build button's range preview
  };
  // A new copy for each case, so exactly one file is broken at a time and the error can come from
  // no other.
  for (auto& c : cases) {
    AssetsCopy a;
    a.Break(c.broken);
    Started s = StartGame(a.root(), 1);
    EXPECT_FALSE(s.ok) << c.broken;
    EXPECT_NE(s.error.find(c.expect), std::string::npos) << c.broken << ": " << s.error;
  }
}

TEST(BadData, AMenuKeepingApartAControlItLacksNamesTheField) {
  AssetsCopy a;
  const std::string menu = "templates/Interface/ArcherInterface1.json";
  std::string text = a.Read(menu);
  size_t at = text.find("\"apart\": \"Sell\"");
  // Stops here if the menu's text has changed, since replacing at npos would throw. The 15 below
  // is the length of \"apart\": \"Sell\" with its quotes, colon and space.
  ASSERT_NE(at, std::string::npos);
  a.Write(menu, text.replace(at, 15, "\"apart\": \"Sale\""));
  Started s = StartGame(a.root(), 1);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find("ArcherInterface1.json"), std::string::npos) << s.error;
  EXPECT_NE(s.error.find("apart"), std::string::npos) << s.error;
  EXPECT_NE(s.error.find("no child 'Sale'"), std::string::npos) << s.error;
}

TEST(BadData, ABrokenAnimationOfAnArrowHitStopsTheBattleBeforeItStarts) {
  AssetsCopy a;
  // The file is well formed and its one state has a clip, but start points to 5, past the single
  // entry, so the fault lies in a value and not in the syntax.
  a.Write("animations/fx_arrow_hit.json", R"({"clips": {"c": {"length": 1}}, "states": [{"name": "s", "clip": "c"}], "start": 5})");
  Started s = StartGame(a.root(), 1);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find("fx_arrow_hit.json: start"), std::string::npos) << s.error;
}

// Each battle checks its own level: a broken one is refused, with its file
// and field, when it is opened, and the other levels still play.
TEST(BadData, ABrokenLevelStopsOnlyItsOwnBattle) {
  // Both starts use the same copy: level 3 is already broken while level 1 is shown to play.
  AssetsCopy a;
  a.Break("templates/Level/Level3.json");
  Started other = StartGame(a.root(), 1);
  EXPECT_TRUE(other.ok) << other.error;
  Started broken = StartGame(a.root(), 3);
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.error.find("Level/Level3.json: unknown object key 'lyaer'"), std::string::npos) << broken.error;
}

TEST(BadData, ALevelThatDoesNotExistIsAnErrorNamingIt) {
  // Nothing is changed here, so the shipped folder is used directly without a copy.
  Started s = StartGame(TD_ASSETS_DIR, 999);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find("no level 999"), std::string::npos) << s.error;
}

// Asked for later (a menu's scene change), a scene that does not load is
// refused and the player stays where they were, with the error in view.
TEST(BadData, ASceneChangeToBrokenDataKeepsTheCurrentScene) {
  // Scene 0 does not need level 1, so the session starts even though the level is broken; the
  // fault matters only when Battle is asked for.
  AssetsCopy a;
  a.Break("templates/Level/Level1.json");
  game::SessionOptions o;
  o.assetsDir = a.root();
  o.memoryStore = true;
  o.scene = 0;
  eng::HeadlessBackend backend;
  game::Session s(o, backend);
  std::string error;
  ASSERT_TRUE(s.Start(&error)) << error;
  // This only asks for the change. It is tried, and refused, in the Frame that follows.
  s.world().LoadScene(s.assets().sceneIndex("Battle"));
  s.Frame();
  EXPECT_EQ(s.world().activeScene(), 0);
  EXPECT_NE(s.refusedScene().find("Level1.json"), std::string::npos) << s.refusedScene();
  EXPECT_NE(s.world().Find("DataError"), nullptr);
  // A refused change is reported through refusedScene and the DataError object, and dataError
  // stays empty. The session goes on, as the next Frame returning true shows.
  EXPECT_TRUE(s.dataError().empty());
  EXPECT_TRUE(s.Frame());
}

TEST(BadData, TheProgramReportsBadInputAndExitsNonZero) {
  AssetsCopy a;
  a.Break("templates/Level/Level1.json");
  fs::path folder = fs::temp_directory_path() / ("bad-data-folder-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // In these cases status 2 goes with an option value that is turned down outright, and 1 with a
  // well-formed request whose level, data or scenario cannot be used. 4294967297 is 2^32 + 1,
  // which would turn into level 1 if cut to 32 bits. /dev/zero never ends, so reading it must stop
  // at a limit.
  struct Case {
    std::string args;
    int status;
    const char* expect;
  } cases[] = {
      {"--level 4294967297 --headless", 2, "--level needs a level number"},
      {"--level 999 --headless", 1, "there is no level 999"},
      {"--assets-dir " + a.root() + " --level 1 --headless", 1, "Level/Level1.json: unknown object key"},
      {"--assets-dir /no/such/folder", 2, "--assets-dir: no folder"},
      {"--scenario " + folder.string(), 1, "is a folder"},
      {"--scenario /dev/zero", 1, "longer than"},
  };
  for (auto& c : cases) {
    GameRun r = RunGame(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << c.args << "\n" << r.output;
  }
  fs::remove_all(folder);
}

// The chain runs from the scene inward, and the player needs its last link. ForPlayer puts that
// file, field and fault first and turns the outer files into one line showing the way there. A
// message without a chain comes back unchanged.
TEST(BadData, ThePlayerReadsTheFaultyFileAndFieldFirst) {
  std::string chain =
      "assets/scenes/Battle.json: objects.SpawnLevel(SpawnLevel): template 'Level/Level1', which SpawnLevel builds, "
      "does not load: assets/templates/Level/Level1.json: Level1.children[8]: template 'Archer/Archer0' does not "
      "load: assets/templates/Archer/Archer0.json: Archer(Archer).coldown: expected a number, found a string";
  EXPECT_EQ(game::ForPlayer(chain),
            "assets/templates/Archer/Archer0.json: Archer(Archer).coldown: expected a number, found a string\n\n"
            "reached from scenes/Battle.json > templates/Level/Level1.json > here");
  EXPECT_EQ(game::ForPlayer("there is no level 9"), "there is no level 9");
}
