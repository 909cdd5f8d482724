// What the player is told: a life lost flashes the lives counter, a kill's
// gold rises where the enemy fell, a tap that cannot be paid says why.
#include <gtest/gtest.h>

#include <functional>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "game/session.h"
#include "platform/engine.h"

namespace {

class FeedbackInBattle : public ::testing::Test {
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
  void Tap(eng::Vec2 world) {
    eng::PointerState p;
    p.view = session_->world().mainCamera()->WorldToView(world);
    p.pressed = p.held = true;
    backend_.QueuePointer(p);
    Frames(1);
    p.pressed = p.held = false;
    p.released = true;
    backend_.QueuePointer(p);
    Frames(1);
  }
  std::vector<std::string> TextsOf(const char* name) {
    std::vector<std::string> out;
    session_->world().ForEachActive([&](eng::GameObject* o) {
      if (o->name != name) return;
      std::function<void(eng::GameObject*)> walk = [&](eng::GameObject* g) {
        for (auto* t : g->GetComponents<eng::Text>()) out.push_back(t->text);
        for (auto* ch : g->children()) walk(ch);
      };
      walk(o);
    });
    return out;
  }
  eng::HeadlessBackend backend_;
  std::unique_ptr<game::Session> session_;
};

TEST_F(FeedbackInBattle, ALifeLostFlashesTheCounterAndItSettlesBack) {
  eng::Text* lives = session_->world().Find("LifeText")->GetComponent<eng::Text>();
  eng::Color calm = lives->color;
  battle::Manager::_instance->TakeHeart();
  Frames(1);
  EXPECT_EQ(lives->text, "19");
  EXPECT_GT(calm.g - lives->color.g, 0.3f);  // toward red
  EXPECT_GT(lives->gameObject()->localScale().x, 1.1f);
  EXPECT_NE(session_->world().Find("HeartIcon")->GetComponent<eng::Image>()->color, eng::Color::white());
  Frames(60);
  EXPECT_EQ(lives->color, calm);
  EXPECT_EQ(lives->gameObject()->localScale().x, 1.f);
}

TEST_F(FeedbackInBattle, AKillShowsItsGoldWhereTheEnemyFell) {
  eng::GameObject* scout = session_->world().Instantiate("Enemy/Scout", {1, 2, 0});
  ASSERT_TRUE(scout);
  Frames(1);
  auto* enemy = scout->GetComponent<battle::EnemyController>();
  enemy->TakeDamePhysic(100000);
  Frames(1);
  auto* gain = session_->world().Find("GoldGain");
  ASSERT_TRUE(gain);
  EXPECT_EQ(TextsOf("GoldGain"), std::vector<std::string>{"+" + std::to_string(enemy->coin)});
  EXPECT_NEAR(gain->position().x, 1, 0.01f);
  Frames(90);
  EXPECT_FALSE(session_->world().Find("GoldGain"));
}

TEST_F(FeedbackInBattle, AnUnaffordableBuildTapSaysHowMuchGoldIsMissingOnce) {
  battle::Manager::money = 40;
  eng::GameObject* spot = session_->world().Find("Node1");
  ASSERT_TRUE(spot);
  Tap(spot->position().xy());
  eng::GameObject* cannon = session_->world().Find("Cannon");  // the build menu's button
  ASSERT_TRUE(cannon);
  Tap(cannon->position().xy());
  Tap(cannon->position().xy());
  EXPECT_EQ(TextsOf("ShortOfGold"), std::vector<std::string>{"Need 85 more gold"});
  EXPECT_EQ(battle::Manager::money, 40);
}

}  // namespace
