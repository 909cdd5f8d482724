// The battle controller: lives and defeat, victory stars and unlocking,
// pause and options, and placing menus, construction sites and towers.
#include <gtest/gtest.h>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "battle/spawn_level.h"
#include "battle/wave_spawner.h"
#include "game/battle_status.h"
#include "test_world.h"

using battle::Manager;
using testing_world::TestWorld;

namespace {

// Stand-ins for the tower behaviours, which the status counts by type name.
class Archer : public eng::Behaviour {
  ENG_COMPONENT(Archer)
  static void Reflect(eng::Reflector<Archer>&) {}
};
// The type is called Lighting, but the status reports it as Lightning, as the counting test below
// expects.
class Lighting : public eng::Behaviour {
  ENG_COMPONENT(Lighting)
  static void Reflect(eng::Reflector<Lighting>&) {}
};

// The controller keeps its money, lives, level and current instance in statics, which outlast a
// test's world. The constructor clears them so that no test starts with a pointer into a world
// already gone.
class BattleManager : public ::testing::Test {
 protected:
  BattleManager() {
    Manager::_instance = nullptr;
    battle::WaveSpawnManager::_instance = nullptr;
    audio::SoundTower::_instance = nullptr;
    Manager::isFinishing = false;
    battle::SpawnLevel::level = 1;
  }
  // Stale statics from an earlier battle must not leak into this one.
  Manager* MakeManager() {
    // Values a new battle does not start with, so the 100 and 20 read later must have been set by
    // the controller itself.
    Manager::money = 7;
    Manager::life = 3;
    eng::GameObject* o = t->Instantiate("Battle/Controller", {});
    t.Frame();
    return o->GetComponent<Manager>();
  }
  // The panel animation is chosen by this number. The tests here see 1 when the options open, 2
  // when they close, 3 on defeat and 4 on victory.
  int Change(Manager* m) { return m->_anim->GetInteger("Change"); }
  float TimeScale() { return t->time().timeScale; }
  TestWorld t;
};

TEST_F(BattleManager, StartsWithInitCoinAndTwentyLives) {
  Manager* m = MakeManager();
  EXPECT_EQ(Manager::_instance.get(), m);
  EXPECT_EQ(Manager::money, 100);
  EXPECT_EQ(Manager::life, 20);
  EXPECT_EQ(m->_moneytext->text, "100");
  EXPECT_EQ(m->lifeText->text, "20");
  Manager::money -= 30;
  // Changing the static does not touch the screen; the text follows when setcoin is called.
  m->setcoin();
  EXPECT_EQ(m->_moneytext->text, "70");
}

TEST_F(BattleManager, DefeatOnTheTwentiethLifeOnlyAndLivesStayAtZero) {
  Manager* m = MakeManager();
  // Nineteen of the twenty lives, so the battle is still open with one left.
  for (int i = 0; i < 19; ++i) m->TakeHeart();
  EXPECT_EQ(Manager::life, 1);
  EXPECT_FALSE(m->panel_Over->activeSelf());
  EXPECT_FALSE(Manager::isFinishing);

  m->TakeHeart();
  EXPECT_EQ(m->lifeText->text, "0");
  EXPECT_TRUE(Manager::isFinishing);
  EXPECT_TRUE(m->panel_Over->activeSelf());
  EXPECT_TRUE(m->DeniedClick->activeSelf());
  EXPECT_EQ(Change(m), 3);
  EXPECT_EQ(game::ReadBattleStatus(t.world()).outcome, "lost");
  t.Seconds(0.9f);
  EXPECT_EQ(TimeScale(), 1);  // the defeat animation gets its second
  t.Seconds(0.2f);
  EXPECT_EQ(TimeScale(), 0);

  // Losses after the defeat change nothing: lives stop at 0 and do not go negative.
  m->TakeHeart();
  m->TakeHeart();
  EXPECT_EQ(Manager::life, 0);
  EXPECT_EQ(m->lifeText->text, "0");
}

TEST_F(BattleManager, VictoryStarsFollowTheLivesLeft) {
  struct Case {
    // Each pair of cases sits on a limit: 1 to 4 lives give one star, 5 to 9 two, and 10 or more
    // three.
    int lives, stars;
  } cases[] = {{1, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}, {20, 3}};
  for (auto c : cases) {
    TestWorld w;  // a fresh store: nothing earned before
    // The instance from the previous case belongs to a world that has been destroyed, so it is
    // cleared before a new controller is made.
    Manager::_instance = nullptr;
    battle::SpawnLevel::level = 3;
    Manager* m = w->Instantiate("Battle/Controller", {})->GetComponent<Manager>();
    w.Frame();
    Manager::life = c.lives;
    m->WinGame();
    EXPECT_EQ(w.store().GetInt(progress::StarKey(3)), c.stars) << c.lives << " lives";
    bool shown[] = {m->star1->activeSelf(), m->star2->activeSelf(), m->star3->activeSelf()};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown[i], i < c.stars) << c.lives << " lives, star " << i + 1;
    EXPECT_TRUE(m->panel_win->activeSelf());
    EXPECT_TRUE(m->DeniedClick->activeSelf());
    EXPECT_EQ(m->_anim->GetInteger("Change"), 4);
    // Unlike a pause, a victory leaves time running, and it does not set the finishing flag that a
    // defeat sets.
    EXPECT_EQ(w->time().timeScale, 1);
    EXPECT_FALSE(Manager::isFinishing);
  }
}

TEST_F(BattleManager, AWorseReplayKeepsTheStarsEarned) {
  battle::SpawnLevel::level = 2;
  Manager* m = MakeManager();
  progress::Set(progress::StarKey(2), 3);
  // Four lives are worth one star, less than the three saved, so the saved value must stay.
  // Further down, twelve lives are worth three and raise a saved 1.
  Manager::life = 4;
  m->WinGame();
  EXPECT_EQ(progress::Get(progress::StarKey(2)), 3);
  EXPECT_TRUE(m->star1->activeSelf());
  EXPECT_FALSE(m->star2->activeSelf());  // the panel shows this battle's result

  progress::Set(progress::StarKey(2), 1);
  Manager::life = 12;
  m->WinGame();
  EXPECT_EQ(progress::Get(progress::StarKey(2)), 3);
}

TEST_F(BattleManager, VictoryUnlocksTheNextLevelButNeverLowersLock) {
  // Winning a level opens the one after it unless Lock is already higher. Level 2 with Lock 5
  // would give 3, so 5 stays; level 5 with Lock 5 gives 6.
  struct Case {
    int level, lockBefore, lockAfter;
  } cases[] = {{2, 5, 5}, {5, 5, 6}, {1, 0, 2}, {4, 4, 5}};
  Manager* m = MakeManager();
  for (auto c : cases) {
    battle::SpawnLevel::level = c.level;
    progress::Set(progress::LockKey(), c.lockBefore);
    m->WinGame();
    EXPECT_EQ(progress::Get(progress::LockKey()), c.lockAfter) << "level " << c.level << ", Lock " << c.lockBefore;
  }
}

TEST_F(BattleManager, PauseStopsTimeAtOnceAndContinueRestartsIt) {
  Manager* m = MakeManager();
  // Needs no time to pass: the scale is 0 as soon as the call returns, while the options wait a
  // second for their animation.
  m->PauseGame();
  EXPECT_EQ(TimeScale(), 0);
  EXPECT_TRUE(m->panel_pause->activeSelf());
  EXPECT_TRUE(m->DeniedClick->activeSelf());
  m->ConTinue();
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(m->panel_pause->activeSelf());
  EXPECT_FALSE(m->DeniedClick->activeSelf());
}

TEST_F(BattleManager, OptionsStopTimeAfterASecondAndResumeClosesThem) {
  Manager* m = MakeManager();
  m->Option();
  EXPECT_TRUE(m->panel_option->activeSelf());
  EXPECT_TRUE(m->DeniedClick->activeSelf());
  EXPECT_EQ(Change(m), 1);
  // Just past the one second after which the options freeze the game.
  t.Seconds(1.1f);
  EXPECT_EQ(TimeScale(), 0);

  m->Resume();
  EXPECT_EQ(Change(m), 2);
  // Time runs again at once, though the panel itself stays until its animation ends, between 0.7
  // and 0.9 s later.
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(m->DeniedClick->activeSelf());
  t.Seconds(0.7f);
  EXPECT_TRUE(m->panel_option->activeSelf());  // the closing animation plays first
  t.Seconds(0.2f);
  EXPECT_FALSE(m->panel_option->activeSelf());
}

TEST_F(BattleManager, AQuickResumeIsNotUndoneByTheOptionsFreeze) {
  Manager* m = MakeManager();
  m->Option();
  t.Seconds(0.5f);
  // Half a second in, the freeze is still to come. Resume has to call it off, or time would stop
  // during the 2 s that follow.
  m->Resume();
  t.Seconds(2);
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(m->panel_option->activeSelf());
}

TEST_F(BattleManager, ResumeDoesNotCancelTheDefeatFreeze) {
  Manager* m = MakeManager();
  Manager::life = 1;
  // Two freezes are now waiting, one from the options and one from the defeat. Resume at 0.3 s may
  // call off only the first, so by 1.3 s the defeat has stopped time.
  m->Option();
  m->TakeHeart();
  t.Seconds(0.3f);
  m->Resume();
  t.Seconds(1);
  EXPECT_EQ(TimeScale(), 0);
}

TEST_F(BattleManager, ASpotTapOpensTheMenuAndASecondClosesItWithTheLabel) {
  Manager* m = MakeManager();
  eng::GameObject* spot = t->Instantiate("Battle/Spot", {2, -1, 0});
  auto* labels = t->Instantiate("Battle/LabelCanvas", {})->GetComponent<eng::Canvas>();

  m->ShowInterface(spot);
  eng::GameObject* menu = spot->FindChild("Interface");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->position(), eng::Vec3(2, -1, 0));
  EXPECT_TRUE(labels->enabled());  // opening leaves the label alone

  // Becomes empty when the menu is destroyed, which shows that the second tap removed it and did
  // not merely hide it.
  eng::Ref<eng::GameObject> open(menu);
  m->ShowInterface(spot);
  t.Frame();
  EXPECT_FALSE(open);
  EXPECT_FALSE(labels->enabled());
  EXPECT_EQ(spot->FindChild("Interface"), nullptr);

  m->ShowInterface(spot);  // and a third tap opens it again
  EXPECT_NE(spot->FindChild("Interface"), nullptr);
  // Closes the open menu without being told which spot it belongs to.
  m->HideInterface();
  t.Frame();
  EXPECT_EQ(spot->FindChild("Interface"), nullptr);
}

TEST_F(BattleManager, BuildPutsTheSiteOnTheSpotWithTheMatchingPicture) {
  Manager* m = MakeManager();
  // A name with its own picture gets it, and an unknown name falls back to the general site
  // picture instead of failing.
  struct Case {
    const char* name;
    const char* sprite;
  } cases[] = {{"battle_site_mage", "battle_site_mage"}, {"NoSuchBuild", "battle_site"}};
  for (auto c : cases) {
    eng::GameObject* spot = t->Instantiate("Battle/Spot", {1, 1, 0});
    m->ShowInterface(spot);
    eng::GameObject* button = spot->FindChild("Interface/Archer");
    ASSERT_NE(button, nullptr);
    // Build is handed the button inside the menu, not the spot, yet the site must end up as a
    // child of the spot.
    m->Build(c.name, {1, 1, 0}, button);
    eng::GameObject* site = spot->FindChild("Site");
    ASSERT_NE(site, nullptr) << c.name;
    EXPECT_EQ(site->position(), eng::Vec3(1, 1, 0));
    EXPECT_EQ(site->GetComponent<eng::SpriteRenderer>()->sprite.name, c.sprite) << c.name;
  }
}

TEST_F(BattleManager, ShowTowerPlacesTheTowerByNameAndRemovesTheSpot) {
  Manager* m = MakeManager();
  // The controller used here places nothing for Lightning, so that case shows what a missing tower
  // does: no object appears, but the spot is still removed.
  struct Case {
    const char* name;
    bool placed;
  } cases[] = {{"Mage", true}, {"Archer", true}, {"Lightning", false}};
  for (auto c : cases) {
    eng::Ref<eng::GameObject> spot(t->Instantiate("Battle/Spot", {3, 2, 0}));
    size_t before = t->roots().size();
    m->ShowTower(c.name, {3, 2, 0}, spot.get());
    t.Frame();
    EXPECT_FALSE(spot) << c.name;  // removed whether or not a tower was found
    eng::GameObject* tower = t->Find(c.name);
    EXPECT_EQ(tower != nullptr, c.placed) << c.name;
    if (tower) {
      EXPECT_EQ(tower->position(), eng::Vec3(3, 2, 0));
    }
    // The count taken before includes the spot, so the result is one less, plus one if a tower
    // took its place.
    EXPECT_EQ(t->roots().size(), before - 1 + (c.placed ? 1 : 0)) << c.name;
    // Clears the tower away so that the next case starts from the same world.
    if (tower) eng::Destroy(tower);
    t.Frame();
  }
}

TEST_F(BattleManager, TheStatusCountsStandingTowersByKind) {
  MakeManager();
  t->CreateObject("Archer")->AddComponent<Archer>();
  t->CreateObject("Archer")->AddComponent<Archer>();
  t->CreateObject("Lightning")->AddComponent<Lighting>();
  eng::GameObject* gone = t->CreateObject("Archer");
  gone->AddComponent<Archer>();
  eng::Destroy(gone);  // sold this frame
  eng::GameObject* hidden = t->CreateObject("Archer");
  hidden->AddComponent<Archer>();
  hidden->SetActive(false);
  t->CreateObject("Menu", t->CreateObject("Spot"))->AddComponent<Archer>();  // not a root
  game::BattleStatus st = game::ReadBattleStatus(t.world());
  // Five further-reaching candidates come down to two Archers: the destroyed one, the inactive one
  // and the one under a parent are left out.
  EXPECT_EQ(st.towers, (std::map<std::string, int>{{"Archer", 2}, {"Lightning", 1}}));
  EXPECT_EQ(st.outcome, "running");
  EXPECT_EQ(st.money, 100);
  EXPECT_EQ(st.life, 20);
}

}  // namespace
