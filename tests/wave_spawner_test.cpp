// The wave spawner: the first call, the countdown and its early-call bonus,
// spawning timings, and victory once the last wave's enemies are gone.
#include <gtest/gtest.h>

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle/spawn_level.h"
#include "battle/wave_spawner.h"
#include "game/battle_status.h"
#include "test_world.h"

using battle::Circle_Spawn;
using battle::Manager;
using battle::WaveSpawnManager;
using testing_world::TestWorld;

namespace {

// Exact in binary, so counted time lands on whole and half seconds.
constexpr float kDt = 1.f / 64.f;

// Battle/Level: two waves of one walker each on a long road, one call icon
// per wave (Call1 marks to the right, Call2 upward); spawn pause 1 s, group
// pause 2 s, countdown 20 s.
class Battle {
 public:
  Battle() {
    Manager::_instance = nullptr;
    WaveSpawnManager::_instance = nullptr;
    audio::SoundTower::_instance = nullptr;
    Manager::isFinishing = true;  // a battle left earlier; the spawner clears it
    battle::SpawnLevel::level = 1;
    ui = t->Instantiate("Battle/Ui", {});
    manager = t->Instantiate("Battle/Controller", {})->GetComponent<Manager>();
    level = t->Instantiate("Battle/Level", {});
    spawner = level->GetComponent<WaveSpawnManager>();
  }
  eng::GameObject* Icon(int wave) { return spawner->waves[wave].iconSkull[0]->gameObject(); }
  Circle_Spawn* Call(int wave) { return Icon(wave)->GetComponent<Circle_Spawn>(); }
  void Tap(int wave) { Icon(wave)->GetComponent<eng::Button>()->Click(); }
  std::vector<eng::GameObject*> Enemies() { return t->FindGameObjectsWithTag("Enemy"); }
  std::string WaveText() { return ui->FindChild("WaveText")->GetComponent<eng::Text>()->text; }
  void UntilCountdown() {
    for (int guard = 0; !spawner->finishrespawn && guard < 100000; ++guard) t.Frame(kDt);
  }
  void UntilCounted(float seconds) {
    for (int guard = 0; spawner->_time < seconds && guard < 100000; ++guard) t.Frame(kDt);
  }

  TestWorld t;
  eng::GameObject* ui;
  Manager* manager;
  eng::GameObject* level;
  WaveSpawnManager* spawner;
};

class WaveSpawner : public ::testing::Test, public Battle {};

TEST_F(WaveSpawner, NothingMovesUntilTheFirstCallWhichPaysNothing) {
  t.Frame();
  EXPECT_FALSE(Manager::isFinishing);
  EXPECT_EQ(WaveText(), "Wave 0/2");
  EXPECT_TRUE(Icon(0)->activeSelf());
  EXPECT_FLOAT_EQ(spawner->waves[0].iconSkull[0]->fillAmount, 1);
  EXPECT_FALSE(Icon(1)->activeSelf());
  t.Seconds(30);
  EXPECT_TRUE(Enemies().empty());
  EXPECT_EQ(spawner->_time, 0);

  Tap(0);
  EXPECT_FALSE(Icon(0)->activeSelf());
  EXPECT_EQ(Manager::money, 100);
  EXPECT_FALSE(ui->GetChild(14)->activeSelf());
  t.Seconds(0.25f);
  EXPECT_EQ(WaveText(), "Wave 1/2");
  auto enemies = Enemies();
  ASSERT_EQ(enemies.size(), 1u);
  EXPECT_EQ(enemies[0]->GetComponent<battle::EnemyController>()->Path.get(), level->FindChild("Road"));
  EXPECT_EQ(enemies[0]->GetComponent<battle::EnemyController>()->Paths_Pos.size(), 2u);
}

TEST_F(WaveSpawner, AnEarlyCallPaysFifteenGoldPerSecondLeft) {
  struct Case {
    float counted;  // of the 20 s countdown
    int bonus;
  } cases[] = {{14, 90}, {kDt, 300}, {18.5f, 22}, {19.5f, 8}};  // 22.5 and 7.5 round to even
  for (auto c : cases) {
    Battle b;
    b.t.Frame(kDt);
    b.Tap(0);
    b.UntilCountdown();
    b.UntilCounted(c.counted);
    ASSERT_EQ(b.spawner->_time, c.counted);

    ASSERT_TRUE(b.Icon(1)->activeSelf());
    b.Tap(1);
    EXPECT_EQ(Manager::money, 100 + c.bonus) << c.counted;
    EXPECT_EQ(b.manager->_moneytext->text, std::to_string(100 + c.bonus));
    eng::GameObject* note = b.ui->GetChild(14);
    EXPECT_TRUE(note->activeSelf());
    EXPECT_EQ(note->GetChild(0)->GetComponent<eng::Text>()->text, "+ " + std::to_string(c.bonus));
    EXPECT_EQ(note->position(), eng::Vec3(-4, -1.5f, 0));  // below an upward-marked icon
    EXPECT_FALSE(b.Icon(1)->activeSelf());
    b.t.Seconds(0.25f, kDt);
    EXPECT_EQ(b.WaveText(), "Wave 2/2");
  }
}

TEST_F(WaveSpawner, TheCountdownFillsTheNextIconsAndThenStartsTheWave) {
  t.Frame(kDt);
  Tap(0);
  UntilCountdown();
  UntilCounted(5);
  EXPECT_TRUE(Icon(1)->activeSelf());
  EXPECT_FLOAT_EQ(spawner->waves[1].iconSkull[0]->fillAmount, 0.25f);
  EXPECT_EQ(Call(1)->Direction.get(), ui->GetChild(10));
  EXPECT_TRUE(ui->GetChild(10)->activeSelf());
  EXPECT_EQ(Call(0)->Direction.get(), ui->GetChild(12));

  t.Seconds(15.1f, kDt);
  EXPECT_FALSE(Icon(1)->activeSelf());
  EXPECT_FALSE(ui->GetChild(10)->activeSelf());
  EXPECT_EQ(spawner->CurrentWave, 2);
  EXPECT_EQ(Manager::money, 100);  // no bonus when the countdown runs out
  t.Seconds(0.2f, kDt);
  EXPECT_EQ(Enemies().size(), 2u);
}

TEST_F(WaveSpawner, EveryGroupEndsWithItsPauseEvenAnEmptyOne) {
  battle::EnemyInfo empty = spawner->waves[0].enemyType[0];
  empty.number = 0;
  auto& groups = spawner->waves[0].enemyType;
  groups.insert(groups.begin(), empty);
  t.Frame(kDt);
  Tap(0);
  // 0.2 s start, then the empty group's 2 s pause, then one walker.
  t.Seconds(2.1f, kDt);
  EXPECT_TRUE(Enemies().empty());
  t.Seconds(0.2f, kDt);
  EXPECT_EQ(Enemies().size(), 1u);
  // ... its 1 s spawn pause and the group's 2 s pause: the wave is out at 5.2 s.
  t.Seconds(2.8f, kDt);
  EXPECT_FALSE(spawner->finishrespawn);
  t.Seconds(0.2f, kDt);
  EXPECT_TRUE(spawner->finishrespawn);
}

TEST_F(WaveSpawner, VictoryComesTwoSecondsAfterTheLastWaveIsGoneWhateverIsLeftOfEarlierWaves) {
  t.Frame(kDt);
  Tap(0);
  UntilCountdown();
  eng::Ref<eng::GameObject> survivor(Enemies().at(0));
  Tap(1);
  for (int g = 0; Enemies().size() < 2 && g < 1000; ++g) t.Frame(kDt);
  eng::GameObject* last = Enemies().at(1);
  ASSERT_NE(last, survivor.get());
  ASSERT_EQ(spawner->TotalEnemy.size(), 1u);
  EXPECT_EQ(spawner->TotalEnemy[0].get(), last);
  EXPECT_EQ(game::ReadBattleStatus(t.world()).outcome, "running");

  // The check started with this enemy saw it; the next one, a second
  // later, finds the wave gone, and victory follows two seconds after that.
  eng::Destroy(last);
  t.Seconds(2.9f, kDt);
  EXPECT_FALSE(manager->panel_win->activeSelf());
  t.Seconds(0.2f, kDt);
  EXPECT_TRUE(manager->panel_win->activeSelf());
  EXPECT_TRUE(survivor);  // earlier waves keep walking

  game::BattleStatus st = game::ReadBattleStatus(t.world());
  EXPECT_EQ(st.outcome, "won");
  EXPECT_EQ(st.wave, 2);
  EXPECT_EQ(st.maxWave, 2);
  EXPECT_EQ(st.enemies, 1);
  EXPECT_EQ(st.life, 20);
}

TEST_F(WaveSpawner, AOneWaveLevelIsWonWhileALaterGroupStillWaits) {
  spawner->waves.pop_back();
  spawner->time_to_different_Type_Enemy = 30;
  spawner->waves[0].enemyType.push_back(spawner->waves[0].enemyType[0]);
  t.Frame(kDt);
  Tap(0);
  t.Seconds(0.25f, kDt);
  ASSERT_EQ(Enemies().size(), 1u);
  EXPECT_EQ(spawner->TotalEnemy.size(), 1u);
  eng::Destroy(Enemies()[0]);
  t.Seconds(3.1f, kDt);
  EXPECT_TRUE(manager->panel_win->activeSelf());
  EXPECT_FALSE(spawner->finishrespawn);  // the second group has not come yet
}

}  // namespace
