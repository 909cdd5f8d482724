// The three sound players: instances, turn order, muting, survival across
// scene loads, and their data.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/sound_players.h"
#include "game/scenario.h"
#include "platform/backend.h"
#include "test_world.h"

using namespace eng;
using audio::Music;
using audio::Sound_Enemy;
using audio::SoundTower;
using Event = RecordingAudioSink::Event;
using testing_world::TestWorld;

namespace {

// Runs the three sound players in a test world and checks them through the sink's event log rather
// than by ear. Tests spawn the players, trigger sounds through the static Play calls, then filter
// the log by event kind. The on/off switches and the instances are static, so they are shared by
// every player and outlive a single world. That is why both ends of a test put the switches back
// on, and why a switch meant to affect start-up is set before Spawn.
struct SoundPlayers : ::testing::Test {
  TestWorld t;
  void SetUp() override { Music::state = SoundTower::state = Sound_Enemy::state = true; }
  void TearDown() override { Music::state = SoundTower::state = Sound_Enemy::state = true; }
  // Copies the fixture players and runs their Start.
  void Spawn() {
    t->Instantiate("Audio/Players", {});
    t.Frame();
  }
  // Returns copies in the order they were recorded, so back() is the latest event and a result
  // stays valid after the log is cleared.
  std::vector<Event> Of(Event::Kind kind) {
    std::vector<Event> out;
    for (auto& e : t.audio().events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::vector<std::string> ShotClips() {
    std::vector<std::string> out;
    for (auto& e : Of(Event::OneShot)) out.push_back(e.clip);
    return out;
  }
};

}  // namespace

TEST_F(SoundPlayers, MusicStartsTheMenuTrackAndEveryPlayerTakesItsInstance) {
  Music::state = false;  // Music's own set-up leaves mute to the switches
  Spawn();
  ASSERT_TRUE(Music::_instance && SoundTower::_instance && Sound_Enemy::_instance);
  auto plays = Of(Event::Play);
  // Effects are logged as OneShot, so the single Play here is the music track.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].clip, "tune_menu");
  EXPECT_TRUE(plays[0].loop);
  EXPECT_FALSE(plays[0].muted);
  Music::_instance->PlayonGamePlay();
  EXPECT_EQ(Of(Event::Play).back().clip, "tune_battle");
  // Each player stands alone so a scene load cannot take it with a parent.
  EXPECT_EQ(SoundTower::_instance->gameObject()->parent(), nullptr);
}

TEST_F(SoundPlayers, InTurnListsCycleAndRandomOnesStayInTheList) {
  Spawn();
  // Three shots over two clips: the third wraps round to the first, leaving tick_b next in turn.
  for (int i = 0; i < 3; ++i) SoundTower::Play(&SoundTower::ArcherTower);
  EXPECT_EQ(ShotClips(), (std::vector<std::string>{"tick_a", "tick_b", "tick_a"}));
  EXPECT_EQ(SoundTower::_instance->a, 1);

  // The archer shots used the same clip names and would spoil the counts below.
  t.audio().events.clear();
  // If both clips are equally likely, 40 draws miss one of them about twice in 10^12 runs, so the
  // test does not depend on a seed.
  for (int i = 0; i < 40; ++i) SoundTower::Play(&SoundTower::KnightFight);
  auto clips = ShotClips();
  ASSERT_EQ(clips.size(), 40u);
  EXPECT_GT(std::count(clips.begin(), clips.end(), "tick_a"), 0);
  EXPECT_GT(std::count(clips.begin(), clips.end(), "tick_b"), 0);
  EXPECT_EQ(std::count(clips.begin(), clips.end(), "tick_a") + std::count(clips.begin(), clips.end(), "tick_b"), 40);
}

TEST_F(SoundPlayers, SwitchedOffEffectsPlayMutedAndStillTakeTheirTurn) {
  Spawn();
  SoundTower::_instance->SetSound(false);
  Sound_Enemy::_instance->SetSound(false);
  Music::_instance->SetMusic(false);
  EXPECT_FALSE(SoundTower::state);
  // The log still holds everything since Spawn, so three means one per switch and none from
  // starting up switched on.
  EXPECT_EQ(Of(Event::Mute).size(), 3u);
  SoundTower::Play(&SoundTower::ArcherTower);
  Sound_Enemy::Play(&Sound_Enemy::Die);
  auto shots = Of(Event::OneShot);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shots[0].muted && shots[1].muted);
  EXPECT_EQ(shots[1].clip, "tick_a");

  SoundTower::_instance->SetSound(true);
  SoundTower::Play(&SoundTower::ArcherTower);
  EXPECT_EQ(Of(Event::OneShot).back().clip, "tick_b");  // the muted one counted
  EXPECT_FALSE(Of(Event::OneShot).back().muted);
  // Turning the tower sounds back on must leave the other two players' sources muted.
  EXPECT_TRUE(Sound_Enemy::_instance->_audio->mute());
  EXPECT_TRUE(Music::_instance->_audio->mute());
}

TEST_F(SoundPlayers, EffectPlayersStartMutedWhenTheirSwitchIsOff) {
  SoundTower::state = false;
  Sound_Enemy::state = false;
  Spawn();
  EXPECT_TRUE(SoundTower::_instance->_audio->mute());
  EXPECT_TRUE(Sound_Enemy::_instance->_audio->mute());
  // Music's switch is still on here; the first test covers it being off.
  EXPECT_FALSE(Music::_instance->_audio->mute());
}

TEST_F(SoundPlayers, ALaterCopyNeitherReplacesTheInstanceNorGoesAway) {
  t->LoadSceneNow(0);
  Spawn();
  // A Ref turns false once its object is destroyed, which is what lets the survival check below
  // work.
  Ref<SoundTower> first = SoundTower::_instance;
  Ref<Music> firstMusic = Music::_instance;
  SoundTower::Play(&SoundTower::ArcherTower);  // a = 1, carried into the next scene

  t->LoadSceneNow(1);
  GameObject* copy = t->Instantiate("Audio/Players", {});
  // Taken before the frame runs, while the player can still be found under the copy.
  Ref<SoundTower> second(copy->GetComponentInChildren<SoundTower>());
  t.Frame();
  auto plays = Of(Event::Play);
  // One Play per Music player: the later copy starts its own track although it is not the
  // instance.
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[1].clip, "tune_menu");
  EXPECT_NE(plays[0].source, plays[1].source);  // the copy's own source

  t->LoadSceneNow(0);
  t.Frame();
  EXPECT_TRUE(first && second && firstMusic);
  EXPECT_EQ(SoundTower::_instance, first);
  EXPECT_EQ(Music::_instance, firstMusic);
  t.audio().events.clear();
  SoundTower::Play(&SoundTower::ArcherTower);
  // The shot before the scene loads took tick_a, so tick_b shows the turn was kept.
  EXPECT_EQ(ShotClips(), std::vector<std::string>{"tick_b"});

  // Once the instance is gone the next player created takes its place; one
  // without an audio source gets its own.
  Destroy(first->gameObject());
  t.Frame();
  // The second copy is still alive but does not step in; the instance stays empty until a new
  // player is created.
  EXPECT_FALSE(SoundTower::_instance);
  auto* late = t->CreateObject("Late")->AddComponent<SoundTower>();
  late->Archer = {{"tick_c"}};
  t.Frame();
  EXPECT_EQ(SoundTower::_instance.get(), late);
  ASSERT_NE(late->gameObject()->GetComponent<AudioSource>(), nullptr);
  t.audio().events.clear();
  SoundTower::Play(&SoundTower::ArcherTower);
  EXPECT_EQ(ShotClips(), std::vector<std::string>{"tick_c"});
}

TEST_F(SoundPlayers, AnEmptyClipListIsALoadError) {
  // Caught by hand rather than with EXPECT_THROW because the message must name the field at fault.
  try {
    t->Instantiate("Audio/NoArcherClip", {});
    FAIL() << "no error";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Archer: needs at least one clip"), std::string::npos) << e.what();
  }
}

// A suite name of its own, since GoogleTest does not allow TEST and TEST_F to share one.
TEST(SoundPlayersData, TheShippedPlayersAndHeroesLoad) {
  TestWorld t(TD_ASSETS_DIR);
  for (const char* path : {"Audio/SoundPlayers", "Hero/Hero1", "Hero/Hero2"}) {
    SCOPED_TRACE(path);
    EXPECT_NO_THROW(t.assets().CheckTemplate(t.world(), path));
  }
  t->Instantiate("Audio/SoundPlayers", {});
  t.Frame();
  ASSERT_TRUE(Music::_instance && SoundTower::_instance && Sound_Enemy::_instance);
  ASSERT_FALSE(t.audio().events.empty());
  EXPECT_EQ(t.audio().events[0].clip, "music_menu");
  EXPECT_TRUE(t.audio().events[0].loop);
}

// Level 1 with nobody defending is lost in wave 4; its bats (four) and
// shamans (three) all come in wave 3. Each bat cries once as it flies in,
// not each time it turns, and each shaman comes with one summoning swell.
TEST(SoundPlayersScenario, FlyersCryAndShamansSwellOnceAsTheyComeIn) {
  int cries = 0, swells = 0;
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_no_towers.txt", "", [&](eng::World& w, eng::Assets&) {
    // With another kind of sink both counts stay 0 and the checks at the end fail.
    if (auto* rec = dynamic_cast<eng::RecordingAudioSink*>(&w.audio()))
      for (auto& e : rec->events) {
        cries += e.clip == "bird_cry";
        swells += e.clip == "minion_spawn";
      }
  });
  ASSERT_TRUE(r.ok) << r.error;
  // Checked before the counts: reaching wave 4 means wave 3 had its turn. The comma keeps 4 from
  // matching a longer number such as 40.
  ASSERT_NE(r.json.find("\"wave\":4,"), std::string::npos) << r.json;
  EXPECT_EQ(cries, 4);
  EXPECT_EQ(swells, 3);
}
