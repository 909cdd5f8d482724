// Holding a wave's call icon shows what the wave brings; a short tap calls it.
#include <gtest/gtest.h>

#include "battle/manager.h"
#include "battle/wave_preview.h"
#include "battle/wave_spawner.h"
#include "game/session.h"
#include "platform/engine.h"

namespace {

class WavePreviewInBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    game::SessionOptions o;
    o.memoryStore = true;
    o.level = 1;
    session_ = std::make_unique<game::Session>(o, backend_);
    std::string error;
    ASSERT_TRUE(session_->Start(&error)) << error;
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Frame();
  }
  eng::World& world() { return session_->world(); }
  battle::WaveSpawnManager& spawner() { return *battle::WaveSpawnManager::_instance.get(); }
  // Taps the first lit call icon where it is drawn.
  void TapIcon() {
    eng::GameObject* icon = nullptr;
    world().ForEachActive([&](eng::GameObject* o) {
      if (!icon && o->GetComponent<battle::Circle_Spawn>()) icon = o;
    });
    ASSERT_TRUE(icon);
    eng::ScreenFrame f = world().screen();
    auto* b = icon->GetComponent<eng::Button>();
    eng::PointerState p;
    p.view = f.PixelToView(eng::PlaceWidget(*b, *b->canvas(), eng::CanvasScale(*b->canvas(), f), f).centre);
    p.pressed = p.held = true;
    backend_.QueuePointer(p);
    session_->Frame();
    p.pressed = p.held = false;
    p.released = true;
    backend_.QueuePointer(p);
    session_->Frame();
  }
  void WaitForIcons() {
    for (int i = 0; i < 200 && !world().FindObjectOfType<battle::Circle_Spawn>(); ++i) Frames(30);
  }
  std::vector<battle::WavePreview*> Shown() { return world().FindObjectsOfType<battle::WavePreview>(); }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (auto& r : Shown().at(0)->rows)
      if (r->activeSelf()) out.push_back(r->FindChild("Count")->GetComponent<eng::Text>()->text);
    return out;
  }

  eng::HeadlessBackend backend_;
  std::unique_ptr<game::Session> session_;
};

TEST_F(WavePreviewInBattle, TheComingWaveShowsBesideItsIconUntilItIsCalled) {
  // Wave 1 waits for its call: six scouts, no bonus line.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Rows(), std::vector<std::string>{"\u00d76"});
  EXPECT_FALSE(Shown()[0]->bonusText->gameObject()->activeSelf());
  TapIcon();
  Frames(1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(spawner().firstTime);

  // Wave 2 comes by two roads, one icon each, one preview: 5 + 4 scouts.
  WaitForIcons();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Rows(), std::vector<std::string>{"\u00d79"});
  TapIcon();
  WaitForIcons();
  ASSERT_EQ(spawner().CurrentWave, 2);
  Frames(60);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"\u00d74", "\u00d72", "\u00d73", "\u00d74  flying"}));
  // The bonus shown is what a call pays at this moment.
  int money = battle::Manager::money;
  std::string shown = Shown()[0]->bonusText->text;
  TapIcon();
  EXPECT_EQ(shown, "Call now: +" + std::to_string(battle::Manager::money - money) + " gold");
  Frames(1);
  EXPECT_TRUE(Shown().empty());
}

TEST(WaveKinds, GroupsOfOneTemplateAddUpInOrderOfFirstAppearance) {
  game::SessionOptions o;
  o.memoryStore = true;
  o.level = 1;
  eng::HeadlessBackend backend;
  game::Session s(o, backend);
  ASSERT_TRUE(s.Start(nullptr));
  battle::Wave w;
  w.enemyType.resize(3);
  w.enemyType[0].EnemyPref = {"Enemy/Bat"};
  w.enemyType[0].number = 2;
  w.enemyType[1].EnemyPref = {"Enemy/Scout"};
  w.enemyType[1].number = 5;
  w.enemyType[2].EnemyPref = {"Enemy/Bat"};
  w.enemyType[2].number = 3;
  auto kinds = battle::KindsOf(w);
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0].count, 5);
  EXPECT_TRUE(kinds[0].flying);
  EXPECT_FALSE(kinds[0].sprite.empty());
  EXPECT_EQ(kinds[1].count, 5);
  EXPECT_FALSE(kinds[1].flying);
}

}  // namespace
