// Saved progress keys, and the level loader that reads the hero keys.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "battle/progress.h"
#include "battle/spawn_level.h"
#include "test_world.h"

using namespace eng;
using testing_world::TestWorld;
namespace fs = std::filesystem;

// Checks how progress keys are spelled, read and kept, then how battle::SpawnLevel turns the hero
// keys into a hero on the road. progress::Get and Set take no store: they reach the one the
// current World was built on, so a World or TestWorld must exist before they are called. The
// loader tests go through LevelBattle, which sets the static level first; hero keys must be
// written before Load, because the choice is made while the loader starts.
TEST(Progress, KeyStringsAreTheSavedSchema) {
  using progress::Branch;
  // The wanted strings are literals, "Solider" included. A renamed key would leave values saved
  // under the old name unread, and the new name would read as 0.
  struct Case {
    std::string got, want;
  } cases[] = {
      {progress::LockKey(), "Lock"},
      {progress::StarKey(1), "Star1"},
      {progress::StarKey(12), "Star12"},
      {progress::CostKey(), "Cost"},
      {progress::HeroKey(2), "Hero2"},
      {progress::RungKey(), "Rung"},
      {progress::BranchKey(Branch::Archer), "Archer"},
      {progress::BranchKey(Branch::Barrack), "Barrack"},
      {progress::BranchKey(Branch::Mage), "Mage"},
      {progress::BranchKey(Branch::Cannon), "Cannon"},
      {progress::BranchKey(Branch::Rain), "Rain"},
      {progress::BranchKey(Branch::Solider), "Solider"},
      {progress::PerkKey(Branch::Archer, 1), "Archerupgrade1"},
      {progress::PerkKey(Branch::Mage, 3), "Mageupgrade3"},
      {progress::PerkKey(Branch::Solider, 5), "Soliderupgrade5"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Progress, UnwrittenKeysReadZeroAndFlagsNeedExactlyOne) {
  TestWorld t;
  EXPECT_EQ(progress::Get(progress::StarKey(3)), 0);
  EXPECT_FALSE(progress::Flag(progress::HeroKey(1)));
  EXPECT_FALSE(t.store().HasKey(progress::StarKey(3)));  // reading writes nothing
  progress::Set(progress::HeroKey(1), 2);
  // 2 is not zero, yet it does not set the flag.
  EXPECT_FALSE(progress::Flag(progress::HeroKey(1)));
  progress::Set(progress::HeroKey(1), 1);
  EXPECT_TRUE(progress::Flag(progress::HeroKey(1)));
  progress::Set(progress::CostKey(), -7);  // signed values round-trip
  EXPECT_EQ(t.store().GetInt("Cost"), -7);
}

TEST(Progress, KeysSurviveARestart) {
  // The process id keeps test processes running side by side off each other's file; the removal
  // clears one left under a reused id.
  fs::path file = fs::temp_directory_path() / ("progress-test-" + std::to_string(::getpid()) + ".db");
  fs::remove(file);
  Assets assets(TD_TEST_FIXTURES);
  RecordingAudioSink audio;
  {
    // The store is declared before the World that refers to it, so it is destroyed after it. Both
    // are gone at the end of the block, which leaves the second block only the file to read from.
    auto store = OpenSqliteStore(file.string());
    World w(assets, audio, *store);
    progress::Set(progress::LockKey(), 4);
    progress::Set(progress::StarKey(3), 2);
    progress::Set(progress::PerkKey(progress::Branch::Rain, 2), 1);
    progress::Set(progress::StarKey(3), 3);  // the latest victory's count wins
  }
  {
    auto store = OpenSqliteStore(file.string());
    World w(assets, audio, *store);
    EXPECT_EQ(progress::Get(progress::LockKey()), 4);
    EXPECT_EQ(progress::Get(progress::StarKey(3)), 3);
    EXPECT_TRUE(progress::Flag("Rainupgrade2"));
    EXPECT_EQ(progress::Get(progress::StarKey(4)), 0);
  }
  fs::remove(file);
}

namespace {

// A battle scene's loader on its own, with the fixture heroes and four
// entry points at x = -1 .. -4.
struct LevelBattle {
  TestWorld t;
  // The level is static and outlives this object, so the destructor puts 1 back for whichever test
  // runs next.
  explicit LevelBattle(int level) { battle::SpawnLevel::level = level; }
  ~LevelBattle() { battle::SpawnLevel::level = 1; }
  battle::SpawnLevel* Load() {
    GameObject* o = t->Instantiate("Level/Spawner", {});
    t.Frames(2);  // Start, then the routine's zero wait
    return o->GetComponent<battle::SpawnLevel>();
  }
  std::vector<GameObject*> Heroes() {
    std::vector<GameObject*> out;
    t->ForEachActive([&](GameObject* o) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test:
      // "Hero2" passes, a name with "Hero" further in does not.
      if (o->name.rfind("Hero", 0) == 0) out.push_back(o);
    });
    return out;
  }
};

}  // namespace

TEST(SpawnLevel, CopiesTheLevelTemplateWhereItWasAuthored) {
  LevelBattle b(2);
  b.Load();
  GameObject* level = b.t->Find("Level2");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->position(), Vec3(1, 2, 0));
  // A child is checked too, so the copy must keep its inner layout as well as its own place.
  EXPECT_EQ(level->FindChild("Road")->position(), Vec3(1, 3, 0));
}

TEST(SpawnLevel, PlacesTheLowestChosenHeroAtTheLevelsEntry) {
  struct Case {
    const char* what;
    // Keys are written in the order listed. Hero 3 before hero 2 shows that the lower number wins,
    // not the first one written.
    std::vector<std::pair<int, int>> keys;  // hero number, value
    int level;
    const char* hero;  // null: no hero
    float x;
  } cases[] = {
      {"fresh installation", {}, 1, nullptr, 0},
      {"several chosen", {{3, 1}, {2, 1}}, 1, "Hero2", -1},
      {"only exactly 1 counts", {{1, 2}, {3, 1}}, 2, "Hero3", -2},
      {"level 4 enters at entry 3", {{1, 1}}, 4, "Hero1", -4},
      {"a key past the templates", {{4, 1}}, 1, nullptr, 0},
      {"no entry point for the level", {{1, 1}}, 5, nullptr, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own world and store; a hero key left from the case before would spoil
    // those that expect no hero.
    LevelBattle b(c.level);
    for (auto [n, v] : c.keys) progress::Set(progress::HeroKey(n), v);
    b.Load();
    auto heroes = b.Heroes();
    // A null name must leave the loop here, since comparing a std::string with a null pointer is
    // undefined.
    if (!c.hero) {
      EXPECT_TRUE(heroes.empty());
      continue;
    }
    ASSERT_EQ(heroes.size(), 1u);
    EXPECT_EQ(heroes[0]->name, c.hero);
    EXPECT_EQ(heroes[0]->position(), Vec3(c.x, 0, 0));
  }
}

TEST(SpawnLevel, HeroReturnsAfterItsRespawnTimeOnGameTime) {
  LevelBattle b(1);
  progress::Set(progress::HeroKey(1), 1);
  battle::SpawnLevel* s = b.Load();
  ASSERT_EQ(b.Heroes().size(), 1u);
  EXPECT_EQ(battle::SpawnLevel::_instace.get(), s);
  Destroy(b.Heroes()[0]);
  // Asks for the hero in 3 seconds. The checks at 2.9 and 3.1 seconds of running time bracket that
  // moment, and the 300 paused frames must add nothing to it.
  s->InstanceHero(3);
  b.t->time().timeScale = 0;  // a paused battle holds the respawn
  b.t.Frames(300);
  b.t->time().timeScale = 1;
  b.t.Seconds(2.9f);
  EXPECT_TRUE(b.Heroes().empty());
  b.t.Seconds(0.2f);
  EXPECT_EQ(b.Heroes().size(), 1u);
}
