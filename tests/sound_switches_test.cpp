// Music, sound and vibration switches.
#include <gtest/gtest.h>

#include "audio/sound_players.h"
#include "audio/sound_switches.h"
#include "battle/progress.h"
#include "test_world.h"

using namespace eng;
using testing_world::TestWorld;

namespace {

// Checks that the sound, music and vibration switches flip their state and show the matching
// picture. Most tests share a scene holding one player each for music, towers and enemies; they
// add switch objects, step a frame and press a switch, then compare the state with the sprite name
// on the switch's own Image. The on/off flags are static and outlive a scene, so they are put back
// to true both before the players are created and after each fixture test. Vibration is kept as a
// number in the stored progress instead.
struct Switches : ::testing::Test {
  TestWorld t;
  audio::Music* music = nullptr;
  void SetUp() override {
    audio::Music::state = audio::SoundTower::state = audio::Sound_Enemy::state = true;
    music = t->CreateObject("Music")->AddComponent<audio::Music>();
    t->CreateObject("SoundTower")->AddComponent<audio::SoundTower>();
    t->CreateObject("Sound_Enemy")->AddComponent<audio::Sound_Enemy>();
  }
  void TearDown() override { audio::Music::state = audio::SoundTower::state = audio::Sound_Enemy::state = true; }
  template <class T>
  T* Switch(const char* name) {
    auto* o = t->CreateObject(name);
    o->AddComponent<Image>();
    auto* s = o->AddComponent<T>();
    return s;
  }
  static std::string Shown(Component* c) { return c->gameObject()->GetComponent<Image>()->sprite.name; }
};

}  // namespace

TEST_F(Switches, SingleSwitchesFlipMusicAndEffects) {
  auto* m = Switch<audio::MusicManager2>("m");
  auto* s = Switch<audio::SoundManager2>("s");
  // Both pictures must be set before the frame below, because "on" is expected after that frame,
  // with nothing pressed yet.
  for (auto* sw : std::initializer_list<audio::MusicManager2*>{m, s}) sw->on = {"on"}, sw->off = {"off"};
  t.Frame();
  EXPECT_EQ(Shown(m), "on");
  m->Change();
  EXPECT_FALSE(audio::Music::state);
  EXPECT_TRUE(music->_audio->mute());
  EXPECT_EQ(Shown(m), "off");
  s->Change();
  EXPECT_FALSE(audio::SoundTower::state);
  EXPECT_FALSE(audio::Sound_Enemy::state);
  EXPECT_TRUE(audio::SoundTower::_instance->_audio->mute());
  EXPECT_EQ(Shown(s), "off");
}

TEST_F(Switches, VibrationFlipsOnlyZeroAndOne) {
  // Stored 0 becomes 1 and shows "on", and 1 becomes 0 and shows "off". A stored 2 is neither, so
  // the press leaves both the number and the picture alone.
  struct Case {
    int stored, after;
    const char* shown;
  } cases[] = {{0, 1, "on"}, {1, 0, "off"}, {2, 2, "start"}};
  for (auto c : cases) {
    progress::Set(progress::RungKey(), c.stored);
    auto* r = Switch<audio::Rung>("rung");
    r->on = {"on"}, r->off = {"off"};
    t.Frame();
    // Overwrites whatever the first frame showed, so the picture checked below can only come from
    // the press.
    r->gameObject()->GetComponent<Image>()->sprite = {"start"};
    r->Change();
    EXPECT_EQ(progress::Get(progress::RungKey()), c.after) << c.stored;
    EXPECT_EQ(Shown(r), c.shown) << c.stored;
  }
}

TEST_F(Switches, PressingOnInOnePairShowsEveryOtherMusicButtonPlain) {
  audio::MusicManager* b[4];
  for (int i = 0; i < 4; ++i) {
    b[i] = Switch<audio::MusicManager>("pair");
    // Buttons 0 and 2 are the On halves of two pairs. Pressing 0 must leave 2 gray as well,
    // although both mean the same thing.
    b[i]->On = i % 2 == 0;
    b[i]->yellow = {"yellow"}, b[i]->gray = {"gray"};
  }
  t.Frame();
  b[0]->SetSoundOn();
  EXPECT_TRUE(audio::Music::state);
  EXPECT_EQ(Shown(b[0]), "yellow");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(Shown(b[i]), "gray") << i;
}

// With no player in the scene the switches still flip their flags.
TEST(SwitchesWithoutPlayers, EverySwitchFlipsItsFlag) {
  TestWorld t;
  auto* o = t->CreateObject("sound");
  o->AddComponent<Image>();
  auto* sound = o->AddComponent<audio::SoundManager2>();
  sound->on = {"on"}, sound->off = {"off"};
  auto* p = t->CreateObject("musicOff");
  p->AddComponent<Image>();
  auto* musicOff = p->AddComponent<audio::MusicManager>();
  t.Frame();
  // Expects false after this press, so both effect flags have to be true on entry; the second
  // press brings the tower flag back.
  sound->Change();
  EXPECT_FALSE(audio::SoundTower::state);
  EXPECT_FALSE(audio::Sound_Enemy::state);
  EXPECT_EQ(o->GetComponent<Image>()->sprite.name, "off");
  sound->Change();
  EXPECT_TRUE(audio::SoundTower::state);
  EXPECT_EQ(o->GetComponent<Image>()->sprite.name, "on");
  musicOff->SetSoundOff();
  EXPECT_FALSE(audio::Music::state);
  musicOff->SetSoundOn();
  EXPECT_TRUE(audio::Music::state);
}
