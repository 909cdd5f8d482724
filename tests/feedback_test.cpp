// What the player is told: a life lost flashes the lives counter, a kill's
// gold rises where the enemy fell, a tap that cannot be paid says why.
#include <gtest/gtest.h>

#include <functional>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "platform/engine.h"
#include "session_fixture.h"

namespace {

class FeedbackInBattle : public ::testing::Test {
 protected:
  std::vector<std::string> TextsOf(const char* name) {
    std::vector<std::string> out;
    game_.world().ForEachActive([&](eng::GameObject* o) {
      if (o->name != name) return;
      std::function<void(eng::GameObject*)> walk = [&](eng::GameObject* g) {
        for (auto* t : g->GetComponents<eng::Text>()) out.push_back(t->text);
        for (auto* ch : g->children()) walk(ch);
      };
      walk(o);
    });
    return out;
  }
  testing_world::PlayedSession game_{1};
};

TEST_F(FeedbackInBattle, ALifeLostFlashesTheCounterAndItSettlesBack) {
  eng::Text* lives = game_.world().Find("LifeText")->GetComponent<eng::Text>();
  eng::Color calm = lives->color;
  battle::Manager::_instance->TakeHeart();
  game_.Frames(1);
  EXPECT_EQ(lives->text, "19");
  EXPECT_GT(calm.g - lives->color.g, 0.3f);  // toward red
  EXPECT_GT(lives->gameObject()->localScale().x, 1.1f);
  EXPECT_NE(game_.world().Find("HeartIcon")->GetComponent<eng::Image>()->color, eng::Color::white());
  game_.Frames(60);
  EXPECT_EQ(lives->color, calm);
  EXPECT_EQ(lives->gameObject()->localScale().x, 1.f);
}

TEST_F(FeedbackInBattle, AKillShowsItsGoldWhereTheEnemyFell) {
  eng::GameObject* scout = game_.world().Instantiate("Enemy/Scout", {1, 2, 0});
  ASSERT_TRUE(scout);
  game_.Frames(1);
  auto* enemy = scout->GetComponent<battle::EnemyController>();
  enemy->TakeDamePhysic(100000);
  game_.Frames(1);
  auto* gain = game_.world().Find("GoldGain");
  ASSERT_TRUE(gain);
  EXPECT_EQ(TextsOf("GoldGain"), std::vector<std::string>{"+" + std::to_string(enemy->coin)});
  EXPECT_NEAR(gain->position().x, 1, 0.01f);
  game_.Frames(90);
  EXPECT_FALSE(game_.world().Find("GoldGain"));
}

TEST_F(FeedbackInBattle, AnUnaffordableBuildTapSaysHowMuchGoldIsMissingOnce) {
  battle::Manager::money = 40;
  eng::GameObject* spot = game_.world().Find("Node1");
  ASSERT_TRUE(spot);
  game_.TapWorld(spot->position().xy());
  eng::GameObject* cannon = game_.world().Find("Cannon");  // the build menu's button
  ASSERT_TRUE(cannon);
  game_.TapWorld(cannon->position().xy());
  game_.TapWorld(cannon->position().xy());
  EXPECT_EQ(TextsOf("ShortOfGold"), std::vector<std::string>{"Need 85 more gold"});
  EXPECT_EQ(battle::Manager::money, 40);
}

}  // namespace
